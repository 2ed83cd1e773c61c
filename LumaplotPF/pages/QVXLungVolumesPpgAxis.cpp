/*
 * Builds a labelled number field with its spin and a grid check box, then binds both to properties
 * by id.
 */
#include "QVXLungVolumesPpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXLungVolumesPpgAxis::QVXLungVolumesPpgAxis(QWidget* parent) : QVXPropertyPage("Axis", HelpContextId, parent)
{
    const std::array<QVXPageControl, 3> controls = {{
        {0, Kind::Label, "Volume Labels Every:", {10, 12, 80, 9}},
        {VolumeLabelsEdit, Kind::SpinEdit, nullptr, {92, 10, 34, 12}, VolumeLabelsSpin},
        {VolumeGridCheck, Kind::CheckBox, "Volume Grid:", {10, 30, 80, 10}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::SpinValue, "VolumeLabelsEvery", {VolumeLabelsEdit}},
        {QVXExchange::Check, "VolumeGrid", {VolumeGridCheck}},
    });
    // The spin is looked up after Build, which makes it from the id in the table; label steps run
    // from 1 to 5.
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(VolumeLabelsSpin))
        spin->setRange(1, 5);
}
