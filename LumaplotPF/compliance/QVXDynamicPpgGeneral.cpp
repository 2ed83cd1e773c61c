/*
 * Builds the dynamic graph's general property page and enables its title checks only in draw mode
 * 0.
 */
#include "QVXDynamicPpgGeneral.h"

QVXDynamicPpgGeneral::QVXDynamicPpgGeneral(QWidget* parent)
    : QVXCompliancePpgGeneral(HelpContextId, false, parent)
{
}

void QVXDynamicPpgGeneral::InitPage()
{
    // Only the montage shows titles.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck}, Text(DrawModeEdit).toInt() == 0);
}
