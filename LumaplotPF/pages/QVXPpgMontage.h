#pragma once

#include "QVXPropertyPage.h"

class QVXMontageRatioGroup;

// The montage page shared by most controls: sub-graph count and the target
// aspect ratio of the cells.
class QVXPpgMontage : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 19;
    explicit QVXPpgMontage(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    QVXMontageRatioGroup* m_ratio = nullptr;
};
