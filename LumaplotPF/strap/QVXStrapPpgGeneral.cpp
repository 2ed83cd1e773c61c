/*
 * Builds the general page with the legend switch as its own option.
 */
#include "QVXStrapPpgGeneral.h"

QVXStrapPpgGeneral::QVXStrapPpgGeneral(QWidget* parent)
    : QVXVolumeTimePpgGeneral(HelpContextId, {217, "Show Legend", "ShowLegend"}, parent)
{
}
