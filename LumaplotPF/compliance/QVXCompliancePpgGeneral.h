#pragma once

#include "QVXPropertyPage.h"

// The compliance graphs' General page: the graph type (the static graph
// also offers pressure against % TLC) and the title options, with the draw
// mode hidden beside them.
class QVXCompliancePpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    enum : int
    {
        TimePressureVolumeRadio = 323,
        TimePressureFlowRadio = 324,
        PressureVolumeRadio = 330,
        PressurePercentTLCRadio = 331,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 314,
    };

protected:
    QVXCompliancePpgGeneral(int helpContextId, bool percentTLC, QWidget* parent);
};
