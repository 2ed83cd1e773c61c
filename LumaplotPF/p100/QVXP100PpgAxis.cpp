#include "QVXP100PpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QRadioButton>

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

QVXP100PpgAxis::QVXP100PpgAxis(QWidget* parent)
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
              {PressureRadio,
               "Pressure",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, PressureMinEdit,
                PressureLabelsEdit, PressureGridCheck}},
              {CO2Radio,
               "CO2",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, CO2MaxEdit, CO2LabelsEdit,
                CO2GridCheck}},
          },
          {
              {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
              {PressureMinEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PressureMinSpin},
              {PressureLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PressureLabelsSpin},
              {PressureGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              {CO2MaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, CO2MaxSpin},
              {CO2LabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, CO2LabelsSpin},
              {CO2GridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
          },
          {
              {QVXExchange::SpinValue, "PressureMin", {PressureMinEdit}},
              {QVXExchange::SpinValue, "PressureLabelsEvery", {PressureLabelsEdit}},
              {QVXExchange::Check, "PressureGrid", {PressureGridCheck}},
              {QVXExchange::SpinValue, "CO2Max", {CO2MaxEdit}},
              {QVXExchange::SpinValue, "CO2LabelsEvery", {CO2LabelsEdit}},
              {QVXExchange::Check, "CO2Grid", {CO2GridCheck}},
          },
          parent)
{
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, StartVolumeAutoLabel, PressureMinEdit, PressureLabelsEdit,
                PressureGridCheck, CO2MaxEdit, CO2LabelsEdit, CO2GridCheck});
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(PressureMinSpin, -10, 0);
    SetSpinRange(PressureLabelsSpin, 1, 5);
    SetSpinRange(CO2MaxSpin, 0, 10);
    SetSpinRange(CO2LabelsSpin, 1, 5);
    for (int radio : {int(TimeRadio), int(VolumeRadio), int(PressureRadio), int(CO2Radio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this, radio] { ChooseLimitLabel(radio); });
}

void QVXP100PpgAxis::ChooseLimitLabel(int radio)
{
    // The pressure axis is limited from below.
    SetText(Base::MaximumLabel,
            radio == PressureRadio ? QStringLiteral("Minimum:") : QStringLiteral("Maximum:"));
}

void QVXP100PpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    ChooseLimitLabel(TimeRadio);
    InitStartVolume();
}
