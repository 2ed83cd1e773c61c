#pragma once

#include "QVXPropertyPage.h"

// The DLCO diagnostic control's options: titles, legend, which DL and how
// it is plotted, and the shaded normal ranges. No help topic.
class QVXDLCODxPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    enum : int
    {
        ShowTitleCheck = 290,
        ShowLegendCheck = 217,
        UncorrectedRadio = 299,
        CorrectedRadio = 300,
        PredictedRadio = 301,
        AbsoluteRadio = 302,
        ShadeLimitRangeCheck = 303,
    };
    explicit QVXDLCODxPpgGeneral(QWidget* parent = nullptr);
};
