/*
 * Adds one check box of its own, id 217 bound to ShowLegend, to the shared volume-time page.
 */
#include "QVXSVCPpgGeneral.h"

QVXSVCPpgGeneral::QVXSVCPpgGeneral(QWidget* parent)
    : QVXVolumeTimePpgGeneral(HelpContextId, {217, "Show Legend", "ShowLegend"}, parent)
{
}
