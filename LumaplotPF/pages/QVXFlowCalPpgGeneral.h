#pragma once

#include "QVXPropertyPage.h"

// The flow-calibration control's display options.
class QVXFlowCalPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 21;
    explicit QVXFlowCalPpgGeneral(QWidget* parent = nullptr);
};
