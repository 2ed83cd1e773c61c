/*
 * Sets up an axis page with four choices, each a radio button paired with the controls that belong
 * to it. The constructor hands the base class its options, the axis lists, the extra voltage
 * controls and their property bindings, then sets the toggled controls and spin limits. InitPage
 * picks the starting axis and prepares the start volume.
 */
#include "QVXDLCOPpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

// The two time axes keep separate limits: the volume-time one uses the base class's time controls,
// bound here to the TimeVolume properties, while the voltage-time one has its own edits. Both
// voltage grid boxes sit at {110, 46, 50, 10}, which works because they belong to different axes
// and are not meant to show together.
QVXDLCOPpgAxis::QVXDLCOPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId,
          {.startVolume = true,
           .expiratoryDown = true,
           .timeMax = "TimeVolumeMax",
           .timeLabelsEvery = "TimeVolumeLabelsEvery",
           .timeGrid = "TimeVolumeGrid",
           .volumeInvertedCaption = "Inverted:",
           .volumeMaxCheck = 20},
          {
              {TimeVolumeRadio,
               "Time (Volume - Time)",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck}},
              {VolumeRadio,
               "Volume",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, Base::ExpiratoryDownCheck,
                Base::StartVolumeEdit, Base::StartVolumeLabel}},
              {TimeVoltageRadio,
               "Time (Voltage - Time)",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, TimeVoltageMaxEdit,
                TimeVoltageLabelsEdit, TimeVoltageGridCheck}},
              {VoltageRadio, "Voltage", {VoltageGridCheck}},
          },
          {
              {TimeVoltageMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, TimeVoltageMaxSpin},
              {TimeVoltageLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, TimeVoltageLabelsSpin},
              {TimeVoltageGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              {VoltageGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
          },
          {
              {QVXExchange::SpinValue, "TimeVoltageMax", {TimeVoltageMaxEdit}},
              {QVXExchange::SpinValue, "TimeVoltageLabelsEvery", {TimeVoltageLabelsEdit}},
              {QVXExchange::Check, "TimeVoltageGrid", {TimeVoltageGridCheck}},
              {QVXExchange::Check, "VoltageGrid", {VoltageGridCheck}},
          },
          parent)
{
    // This is the union of the four axis lists above. A control added to an axis has to be added
    // here as well.
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, TimeVoltageMaxEdit, TimeVoltageLabelsEdit, TimeVoltageGridCheck,
                VoltageGridCheck});
    // Maximums may go down to 0, but label spacings start at 1 or more, so a spinner cannot offer
    // a zero spacing.
    SetSpinRange(Base::TimeMaxSpin, 0, 180);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(TimeVoltageMaxSpin, 0, 180);
    SetSpinRange(TimeVoltageLabelsSpin, 5, 20);
}

void QVXDLCOPpgAxis::InitPage()
{
    // The starting axis has to be one of the radios passed to the base class.
    ChooseAxis(TimeVolumeRadio);
    InitStartVolume();
}
