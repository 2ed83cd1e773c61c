/*
 * Describes the axis page of the SBN2 control as tables for QVXAxisPpgBase: which controls belong
 * to the volume and nitrogen choices, where the extra ones stand and which properties they edit.
 * The constructor then sets the spin limits, and InitPage chooses the axis shown first once the
 * properties are loaded.
 */
#include "QVXSBN2PpgAxis.h"

#include "QVXGraphModel.h"
#include "QVXWrappingSpinBox.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

QVXSBN2PpgAxis::QVXSBN2PpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId, {.timeMax = nullptr, .volumeMaxCheck = VolumeMaxCheck},
          {
              {VolumeRadio,
               "Volume",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, InvertVolumeDataCheck}},
              {N2Radio,
               "N2",
               {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, N2MaxEdit, N2LabelsEdit,
                N2GridCheck}},
          },
          {
              {N2MaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, N2MaxSpin},
              {N2LabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, N2LabelsSpin},
              {N2GridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
              {InvertVolumeDataCheck, Kind::CheckBox, "Invert Volume Data", {110, 62, 100, 10}},
              {Base::DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
          },
          {
              {QVXExchange::SpinValue, "N2Max", {N2MaxEdit}, 0, N2MaxCheck},
              {QVXExchange::SpinValue, "N2LabelsEvery", {N2LabelsEdit}},
              {QVXExchange::Check, "N2Grid", {N2GridCheck}},
              {QVXExchange::Check, "InvertVolumeData", {InvertVolumeDataCheck}},
              {QVXExchange::Text, "DrawMode", {Base::DrawModeEdit}},
          },
          parent)
{
    // The union of the two lists above, with the three shared labels named once: 7 + 6 - 3 = 10
    // controls.
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, InvertVolumeDataCheck, N2MaxEdit, N2LabelsEdit,
                N2GridCheck});
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
    // Narrower than the binding's own check, which accepts 0 to 180.
    SetSpinRange(N2MaxSpin, 0, 100);
    SetSpinRange(N2LabelsSpin, 5, 50);
    // Steps of 5 fit both ranges evenly, 0 to 100 and 5 to 50.
    for (int spin : {N2MaxSpin, N2LabelsSpin})
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setSingleStep(N2Step);
}

// Runs after the bindings are read, so the hidden edit already holds the control's DrawMode.
void QVXSBN2PpgAxis::InitPage()
{
    ChooseAxis(VolumeRadio);
    // The live breath is always drawn as measured.
    EnableControls({InvertVolumeDataCheck}, Text(Base::DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
