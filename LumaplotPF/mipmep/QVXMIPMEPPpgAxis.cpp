#include "QVXMIPMEPPpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <utility>

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

QVXMIPMEPPpgAxis::QVXMIPMEPPpgAxis(QWidget* parent)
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
               "Mouth Pressure",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, PressureMaxEdit,
                PressureLabelsEdit, PressureGridCheck}},
              {PercentTLCRadio,
               "Percent TLC",
               {Base::MaximumLabel, Base::LabelsEveryLabel, PercentTLCMaxEdit, PercentTLCLabelsEdit,
                PercentTLCGridCheck}},
          },
          {
              {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
              {PressureMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PressureMaxSpin},
              {PressureLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PressureLabelsSpin},
              {PressureGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              {PercentTLCMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PercentTLCMaxSpin},
              {PercentTLCLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PercentTLCLabelsSpin},
              {PercentTLCGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
          },
          {
              {QVXExchange::SpinValue, "PressureMax", {PressureMaxEdit}},
              {QVXExchange::SpinValue, "PressureLabelsEvery", {PressureLabelsEdit}},
              {QVXExchange::Check, "PressureGrid", {PressureGridCheck}},
              {QVXExchange::SpinValue, "PercentTLCMax", {PercentTLCMaxEdit}},
              {QVXExchange::SpinValue, "PercentTLCLabelsEvery", {PercentTLCLabelsEdit}},
              {QVXExchange::Check, "PercentTLCGrid", {PercentTLCGridCheck}},
          },
          parent)
{
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, StartVolumeAutoLabel, PressureMaxEdit, PressureLabelsEdit,
                PressureGridCheck, PercentTLCMaxEdit, PercentTLCLabelsEdit, PercentTLCGridCheck});
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(PressureMaxSpin, 0, 250);
    SetSpinRange(PressureLabelsSpin, 25, 125);
    SetSpinRange(PercentTLCMaxSpin, 10, 100);
    SetSpinRange(PercentTLCLabelsSpin, 10, 50);
    for (auto [edit, step] :
         {std::pair{int(PressureMaxEdit), PressureStep}, std::pair{int(PressureLabelsEdit), PressureStep},
          std::pair{int(PercentTLCMaxEdit), PercentTLCStep},
          std::pair{int(PercentTLCLabelsEdit), PercentTLCStep}})
        if (auto* spin = ControlAs<QVXWrappingSpinBox>(edit))
            spin->setSingleStep(step);
}

void QVXMIPMEPPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
