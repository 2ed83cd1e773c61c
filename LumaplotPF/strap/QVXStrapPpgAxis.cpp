/*
 * Describes the axis page by its control ids, adding a pressure row without autoscale to the time
 * and volume rows.
 */
#include "QVXStrapPpgAxis.h"

QVXStrapPpgAxis::QVXStrapPpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
                     LiveVolumeAxes(TimeRadio, VolumeRadio, StartVolumeAutoLabel,
                                    {{.radio = PressureRadio,
                                      .caption = "Pressure",
                                      .limitEdit = PressureMaxEdit,
                                      .limitSpin = PressureMaxSpin,
                                      .limitProperty = "PressureMax",
                                      .autoscale = false}}),
                     parent)
{
    SetTimeAndVolumeRanges(180);
    // Narrower than SanitizePressureMax, which accepts -100 to 100: the page offers 30 to 100
    // cmH2O.
    SetSpinRange(PressureMaxSpin, 30, 100);
    SetSpinStep(PressureMaxEdit, PressureStep);
}

void QVXStrapPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
