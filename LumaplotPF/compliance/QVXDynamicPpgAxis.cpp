/*
 * Lays out the axis property page of the dynamic graph, where four radio buttons choose between
 * the time, volume, pressure and flow settings. The constructor hands the base class tables of
 * control groups, extra controls and property links, then sets the spin ranges. InitPage opens the
 * page on the time axis and prepares the start volume.
 */
#include "QVXDynamicPpgAxis.h"

#include "QVXWrappingSpinBox.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
constexpr int PRESSURE_STEP = 5;
} // namespace

// The pressure and flow controls have the same coordinates, for example both maximum edits at 150,
// 10, because only the chosen axis shows its group. A control added here needs an entry in its
// radio's group, and in the exchange table if it edits a property.
QVXDynamicPpgAxis::QVXDynamicPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId,
          {.startVolume = true, .expiratoryDown = true, .volumeInvertedCaption = "Inverted:"},
          {
              {TimeRadio,
               "Time",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck}},
              {VolumeRadio,
               "Volume",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, Base::ExpiratoryDownCheck,
                Base::StartVolumeEdit, Base::StartVolumeLabel, StartVolumeAutoLabel}},
              {PressureRadio,
               "Pressure",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, PressureMaxEdit,
                PressureLabelsEdit, PressureGridCheck}},
              {FlowRadio,
               "Flow",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, FlowMaxEdit,
                Base::FlowLabelsEdit, Base::FlowGridCheck}},
          },
          {
              {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
              {PressureMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PressureMaxSpin},
              {PressureLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PressureLabelsSpin},
              {PressureGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              {FlowMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, FlowMaxSpin},
              {Base::FlowLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, Base::FlowLabelsSpin},
              {Base::FlowGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
          },
          {
              {QVXExchange::SpinValue, "PressureMax", {PressureMaxEdit}},
              {QVXExchange::SpinValue, "PressureLabelsEvery", {PressureLabelsEdit}},
              {QVXExchange::Check, "PressureGrid", {PressureGridCheck}},
              {QVXExchange::SpinValue, "FlowMax", {FlowMaxEdit}},
              {QVXExchange::SpinValue, "FlowLabelsEvery", {Base::FlowLabelsEdit}},
              {QVXExchange::Check, "FlowGrid", {Base::FlowGridCheck}},
          },
          parent)
{
    // This list is the union of the four radio groups above, so a control added to a group belongs
    // here too.
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, StartVolumeAutoLabel, PressureMaxEdit, PressureLabelsEdit,
                PressureGridCheck, FlowMaxEdit, Base::FlowLabelsEdit, Base::FlowGridCheck});
    // The maxima may go down to 0, which stands for autoscale, while label spacings start at 1 or
    // more so that they cannot be 0.
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    // The upper ends of 50 for pressure and 20 for flow equal the limits the renderer puts on its
    // automatic axes.
    SetSpinRange(PressureMaxSpin, 0, 50);
    SetSpinRange(PressureLabelsSpin, 5, 25);
    SetSpinRange(FlowMaxSpin, 0, 20);
    SetSpinRange(Base::FlowLabelsSpin, 1, 10);
    // Pressure moves in fives, so the label spacing steps through 5, 10, 15, 20 and 25.
    for (int spin : {int(PressureMaxSpin), int(PressureLabelsSpin)})
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setSingleStep(PRESSURE_STEP);
}

void QVXDynamicPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
