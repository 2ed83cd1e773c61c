#pragma once

#include "QVXPropertyPage.h"

// The SVC control's display options.
class QVXSVCPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 9;
    explicit QVXSVCPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
