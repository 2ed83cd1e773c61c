/*
 * Sets up the axis property page by describing the pressure and CO2 axes as rows of control ids
 * and property names, which the base page combines with time and volume. A click on an axis radio
 * button also rewords the shared limit label.
 */
#include "QVXP100PpgAxis.h"

#include <QRadioButton>

QVXP100PpgAxis::QVXP100PpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
                     LiveVolumeAxes(TimeRadio, VolumeRadio, StartVolumeAutoLabel,
                                    {
                                        {PressureRadio, "Pressure", PressureMinEdit, PressureMinSpin,
                                         "PressureMin", PressureLabelsEdit, PressureLabelsSpin,
                                         "PressureLabelsEvery", PressureGridCheck, "PressureGrid"},
                                        {CO2Radio, "CO2", CO2MaxEdit, CO2MaxSpin, "CO2Max", CO2LabelsEdit,
                                         CO2LabelsSpin, "CO2LabelsEvery", CO2GridCheck, "CO2Grid"},
                                    }),
                     parent)
{
    SetTimeAndVolumeRanges(60);
    // The ranges match the Sanitize functions of the properties; 0 as a limit stands for
    // automatic.
    SetSpinRange(PressureMinSpin, -10, 0);
    SetSpinRange(PressureLabelsSpin, 1, 5);
    SetSpinRange(CO2MaxSpin, 0, 10);
    SetSpinRange(CO2LabelsSpin, 1, 5);
    // The id is captured by value because each handler outlives its loop iteration.
    for (int radio : {int(TimeRadio), int(VolumeRadio), int(PressureRadio), int(CO2Radio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this, radio] { ChooseLimitLabel(radio); });
}

void QVXP100PpgAxis::ChooseLimitLabel(int radio)
{
    // The pressure axis is limited from below.
    SetText(MaximumLabel, radio == PressureRadio ? QStringLiteral("Minimum:") : QStringLiteral("Maximum:"));
}

void QVXP100PpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    // Qt does not emit clicked for a button checked from code, so the label is set here
    // explicitly.
    ChooseLimitLabel(TimeRadio);
    InitStartVolume();
}
