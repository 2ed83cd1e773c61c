#include "QVXStrapPpgAxis.h"

#include "QVXWrappingSpinBox.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

QVXStrapPpgAxis::QVXStrapPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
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
              {PressureRadio, "Pressure", {Base::MaximumLabel, PressureMaxEdit}},
          },
          {
              {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
              {PressureMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PressureMaxSpin},
          },
          {
              {QVXExchange::SpinValue, "PressureMax", {PressureMaxEdit}},
          },
          parent)
{
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, StartVolumeAutoLabel, PressureMaxEdit});
    SetSpinRange(Base::TimeMaxSpin, 0, 180);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(PressureMaxSpin, 30, 100);
    if (auto* pressure = ControlAs<QVXWrappingSpinBox>(PressureMaxEdit))
        pressure->setSingleStep(PressureStep);
}

void QVXStrapPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
