#include "QVXStaticPpgGeneral.h"

#include "QVXGraphModel.h"

QVXStaticPpgGeneral::QVXStaticPpgGeneral(QWidget* parent)
    : QVXCompliancePpgGeneral(HelpContextId, true, parent)
{
}

void QVXStaticPpgGeneral::InitPage()
{
    // The live graph draws against time only and has no titles.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, PressureVolumeRadio, PressurePercentTLCRadio},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
