#include "QVXCompliancePpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <utility>

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
constexpr int PRESSURE_STEP = 5;

template <class Item> std::vector<Item> Joined(std::vector<Item> shared, std::vector<Item> own)
{
    shared.insert(shared.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return shared;
}
} // namespace

QVXCompliancePpgAxis::QVXCompliancePpgAxis(int helpContext, OwnAxes own, QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", helpContext,
          {.startVolume = true, .expiratoryDown = true, .volumeInvertedCaption = "Inverted:"},
          Joined<AxisChoice>(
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
              std::move(own.choices)),
          Joined<QVXPageControl>(
              {
                  {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
                  {PressureMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PressureMaxSpin},
                  {PressureLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PressureLabelsSpin},
                  {PressureGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                  {FlowMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, FlowMaxSpin},
                  {Base::FlowLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, Base::FlowLabelsSpin},
                  {Base::FlowGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              },
              std::move(own.controls)),
          Joined<QVXPageBinding>(
              {
                  {QVXExchange::SpinValue, "PressureMax", {PressureMaxEdit}},
                  {QVXExchange::SpinValue, "PressureLabelsEvery", {PressureLabelsEdit}},
                  {QVXExchange::Check, "PressureGrid", {PressureGridCheck}},
                  {QVXExchange::SpinValue, "FlowMax", {FlowMaxEdit}},
                  {QVXExchange::SpinValue, "FlowLabelsEvery", {Base::FlowLabelsEdit}},
                  {QVXExchange::Check, "FlowGrid", {Base::FlowGridCheck}},
              },
              std::move(own.bindings)),
          parent)
{
    SetToggled(
        Joined<int>({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                     Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                     Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                     Base::StartVolumeLabel, StartVolumeAutoLabel, PressureMaxEdit, PressureLabelsEdit,
                     PressureGridCheck, FlowMaxEdit, Base::FlowLabelsEdit, Base::FlowGridCheck},
                    std::move(own.toggled)));
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(PressureMaxSpin, 0, 50);
    SetSpinRange(PressureLabelsSpin, 5, 25);
    SetSpinRange(FlowMaxSpin, 0, 20);
    SetSpinRange(Base::FlowLabelsSpin, 1, 10);
    for (int spin : {int(PressureMaxSpin), int(PressureLabelsSpin)})
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setSingleStep(PRESSURE_STEP);
}

void QVXCompliancePpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
