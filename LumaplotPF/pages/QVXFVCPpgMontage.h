#pragma once

#include "QVXPropertyPage.h"

#include <array>

class QVXMontageRatioGroup;

// The FVC control's montage: a target aspect ratio per graph family, the
// sample sub-graph count and what every sub-graph repeats.
class QVXFVCPpgMontage : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 4;
    explicit QVXFVCPpgMontage(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    std::array<QVXMontageRatioGroup*, 3> m_ratios{};
};
