/*
 * Sets up an axis page with six choices and adds volume inversion and isovolume alignment to the
 * base class's controls. The two additions affect each other: alignment decides whether the volume
 * maximum is shown, and inversion forces alignment to None and hides its controls. InitPage
 * applies both rules to the loaded values, and click handlers apply them again when the user
 * changes something.
 */
#include "QVXFVCPpgAxis.h"

#include <QCheckBox>
#include <QRadioButton>

namespace
{
using Kind = QVXPageControlKind;
using Base = QVXAxisPpgBase;
// Groups the three alignment radios so that choosing one clears the other two.
constexpr int IsovolumeRadioGroup = 2;
} // namespace

// Several axes share controls. The flow-volume and volume-time entries use the same volume
// maximum, spacing and grid, and the % TLC entries reuse the volume and flow grid boxes, so a
// change made under one axis also shows under the other. The hidden DrawMode edit is added here
// because InitPage reads it.
QVXFVCPpgAxis::QVXFVCPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId,
          {.timeMaxAsText = true, .startVolume = true, .expiratoryDown = true, .flow = true},
          {
              {VolumeFlowVolumeRadio,
               "Volume (Flow-Volume)",
               {Base::MaximumLabel, Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck,
                Base::AutoscaleLabel, IsovolumeGroup, IsovolumeNoneRadio, IsovolumeRVRadio, IsovolumeFRCRadio,
                Base::StartVolumeEdit, Base::StartVolumeLabel, InvertVolumeDataCheck,
                Base::LabelsEveryLabel}},
              {VolumeVolumeTimeRadio,
               "Volume (Volume-Time)",
               {Base::MaximumLabel, Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck,
                Base::AutoscaleLabel, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, Base::LabelsEveryLabel}},
              {FlowRadio,
               "Flow (Flow-Volume)",
               {Base::FlowLabelsEdit, Base::FlowGridCheck, Base::ExpiratoryOnlyCheck,
                Base::LabelsEveryLabel}},
              {TimeRadio,
               "Time",
               {Base::MaximumLabel, Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck,
                Base::AutoscaleLabel, Base::LabelsEveryLabel}},
              {VolumeTLCRadio, "Volume (% TLC)", {Base::VolumeGridCheck}},
              {FlowTLCRadio, "Flow (% TLC)", {Base::FlowGridCheck, Base::ExpiratoryOnlyCheck}},
          },
          {
              {InvertVolumeDataCheck, Kind::CheckBox, "Invert Volume Data", {110, 96, 120, 10}},
              {IsovolumeGroup, Kind::GroupBox, "Isovolume Alignment", {178, 52, 70, 42}},
              {IsovolumeNoneRadio, Kind::RadioButton, "None", {184, 62, 50, 9}, IsovolumeRadioGroup},
              {IsovolumeRVRadio, Kind::RadioButton, "RV", {184, 72, 50, 9}, IsovolumeRadioGroup},
              {IsovolumeFRCRadio, Kind::RadioButton, "FRC", {184, 82, 50, 9}, IsovolumeRadioGroup},
              {Base::DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
          },
          {
              {QVXExchange::Check, "InvertVolumeData", {InvertVolumeDataCheck}},
              {QVXExchange::Radio,
               "IsovolumeAlignment",
               {IsovolumeNoneRadio, IsovolumeRVRadio, IsovolumeFRCRadio}},
              {QVXExchange::Text, "DrawMode", {Base::DrawModeEdit}},
          },
          parent)
{
    // The union of the six axis lists, including the group box and radios for alignment. Extend it
    // whenever an axis gains a control.
    SetToggled({Base::MaximumLabel,    Base::TimeMaxEdit,      Base::TimeLabelsEdit,
                Base::TimeGridCheck,   Base::VolumeMaxEdit,    Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::AutoscaleLabel,   Base::ExpiratoryDownCheck,
                Base::StartVolumeEdit, Base::StartVolumeLabel, Base::LabelsEveryLabel,
                Base::FlowLabelsEdit,  Base::FlowGridCheck,    Base::ExpiratoryOnlyCheck,
                InvertVolumeDataCheck, IsovolumeGroup,         IsovolumeNoneRadio,
                IsovolumeRVRadio,      IsovolumeFRCRadio});
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    SetSpinRange(Base::FlowLabelsSpin, 1, 10);
    // All three radios run the same handler, which looks up the checked one itself, so no index is
    // passed.
    for (int radio : {IsovolumeNoneRadio, IsovolumeRVRadio, IsovolumeFRCRadio})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this] { ApplyIsovolumeChoice(); });
    connect(ControlAs<QCheckBox>(InvertVolumeDataCheck), &QCheckBox::clicked, this,
            [this] { ApplyInvertVolumeData(); });
}

// The order matters. The alignment step adjusts controls listed for the flow-volume axis, so it
// comes after that axis is chosen, and the inversion step comes last because it may hide the
// alignment controls.
void QVXFVCPpgAxis::InitPage()
{
    ChooseAxis(VolumeFlowVolumeRadio);
    ApplyIsovolumeChoice();
    // Any nonzero mode counts as drawing. Empty or non-numeric text converts to 0, which leaves
    // the alignment radios enabled.
    const bool drawing = Text(Base::DrawModeEdit).toInt() != 0;
    EnableControls({IsovolumeNoneRadio, IsovolumeRVRadio, IsovolumeFRCRadio}, !drawing);
    InitStartVolume();
    ApplyInvertVolumeData();
}

void QVXFVCPpgAxis::ApplyIsovolumeChoice()
{
    // Aligned loops share one volume scale, so their maximum is not set here.
    const bool none = IsChecked(IsovolumeNoneRadio);
    // With no radio checked, none is false and would hide the maximum, so the test leaves
    // visibility alone in that case. With RV checked the three controls are hidden; with None they
    // are shown.
    if (none || IsChecked(IsovolumeRVRadio) || IsChecked(IsovolumeFRCRadio))
        ShowControls({Base::VolumeMaxEdit, Base::MaximumLabel, Base::AutoscaleLabel}, none);
}

void QVXFVCPpgAxis::ApplyInvertVolumeData()
{
    const bool inverted = IsChecked(InvertVolumeDataCheck);
    // None is selected before the choices disappear, so no hidden alignment stays active. Clearing
    // the inversion box shows the radios again with None selected, not the earlier choice.
    if (inverted)
        SetChecked(IsovolumeNoneRadio, true);
    ShowControls({IsovolumeGroup, IsovolumeNoneRadio, IsovolumeRVRadio, IsovolumeFRCRadio}, !inverted);
}
