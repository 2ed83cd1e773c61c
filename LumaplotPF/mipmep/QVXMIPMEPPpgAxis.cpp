/*
 * Builds the axis settings page by passing the base class a table that ties each axis's controls
 * to property names, then setting spin ranges and steps. The base does the rest when the page
 * opens.
 */
#include "QVXMIPMEPPpgAxis.h"

QVXMIPMEPPpgAxis::QVXMIPMEPPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId,
          {.startVolume = true, .expiratoryDown = true, .volumeInvertedCaption = "Inverted:"},
          LiveVolumeAxes(TimeRadio, VolumeRadio, StartVolumeAutoLabel,
                         {
                             {PressureRadio, "Mouth Pressure", PressureMaxEdit, PressureMaxSpin,
                              "PressureMax", PressureLabelsEdit, PressureLabelsSpin, "PressureLabelsEvery",
                              PressureGridCheck, "PressureGrid"},
                             {PercentTLCRadio, "Percent TLC", PercentTLCMaxEdit, PercentTLCMaxSpin,
                              "PercentTLCMax", PercentTLCLabelsEdit, PercentTLCLabelsSpin,
                              "PercentTLCLabelsEvery", PercentTLCGridCheck, "PercentTLCGrid", false},
                         }),
          parent)
{
    SetTimeAndVolumeRanges(60);
    // Zero is the automatic maximum. The property also takes negative values, which give the same
    // symmetric axis, so the spin offers only 0 to 250.
    SetSpinRange(PressureMaxSpin, 0, 250);
    SetSpinRange(PressureLabelsSpin, 25, 125);
    SetSpinRange(PercentTLCMaxSpin, 10, 100);
    // Same limits as SanitizePercentTLCLabelsEvery, which turns a value outside them into 50.
    SetSpinRange(PercentTLCLabelsSpin, 10, 50);
    SetSpinStep(PressureMaxEdit, PressureStep);
    SetSpinStep(PressureLabelsEdit, PressureStep);
    SetSpinStep(PercentTLCMaxEdit, PercentTLCStep);
    SetSpinStep(PercentTLCLabelsEdit, PercentTLCStep);
}

void QVXMIPMEPPpgAxis::InitPage()
{
    // The page opens with the time axis chosen.
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
