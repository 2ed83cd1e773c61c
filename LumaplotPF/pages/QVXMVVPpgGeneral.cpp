/*
 * Hands the base page one option of its own, tied to ShowTotalVolume.
 */
#include "QVXMVVPpgGeneral.h"

QVXMVVPpgGeneral::QVXMVVPpgGeneral(QWidget* parent)
    : QVXVolumeTimePpgGeneral(HelpContextId, {273, "Show Total Volume", "ShowTotalVolume"}, parent)
{
}
