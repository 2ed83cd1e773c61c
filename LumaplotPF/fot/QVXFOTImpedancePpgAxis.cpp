/*
 * Builds the property page on which one of three radio buttons picks the axis to edit. Controls
 * for the three axes are created together, several in the same place, and ChooseAxis shows the
 * ones for the chosen axis while hiding the rest. Each editing control is bound by name to a
 * property of the impedance graph, so switching axes changes visibility and not values. InitPage
 * puts the page into its starting state, with frequency chosen.
 */
#include "QVXFOTImpedancePpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QRadioButton>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace
{
using Kind = QVXPageControlKind;
// The three radio buttons carry the same group number.
constexpr int AxisRadioGroup = 1;
using Page = QVXFOTImpedancePpgAxis;

// The widgets each radio shows; every other widget of the list is hidden.
const std::array<int, 14> TOGGLED = {
    Page::FreqLabelsEdit,
    Page::FreqGridCheck,
    Page::ResistanceMaxEdit,
    Page::ResistanceMinEdit,
    Page::ResistanceLabelsEdit,
    Page::ResistanceGridCheck,
    Page::AutoScaleResistanceCheck,
    Page::ReactanceMaxEdit,
    Page::ReactanceMinEdit,
    Page::ReactanceLabelsEdit,
    Page::AutoScaleReactanceCheck,
    Page::MaxLabel,
    Page::MinLabel,
    Page::LabelsEveryLabel,
};

// An id listed here must also stand in TOGGLED, because ChooseAxis walks that list and would
// otherwise never show or hide it.
std::vector<int> ShownBy(int radio)
{
    switch (radio)
    {
    case Page::ResistanceRadio:
        return {Page::MaxLabel,
                Page::MinLabel,
                Page::LabelsEveryLabel,
                Page::ResistanceMaxEdit,
                Page::ResistanceMinEdit,
                Page::ResistanceLabelsEdit,
                Page::ResistanceGridCheck,
                Page::AutoScaleResistanceCheck};
    // One entry fewer than for resistance: there is no grid box, as the graph has no reactance
    // grid property.
    case Page::ReactanceRadio:
        return {Page::MaxLabel,
                Page::MinLabel,
                Page::LabelsEveryLabel,
                Page::ReactanceMaxEdit,
                Page::ReactanceMinEdit,
                Page::ReactanceLabelsEdit,
                Page::AutoScaleReactanceCheck};
    // Frequency lands here, as would an unknown id. It has no Min, Max or auto-scale controls, so
    // their labels stay hidden too.
    default:
        return {Page::LabelsEveryLabel, Page::FreqLabelsEdit, Page::FreqGridCheck};
    }
}
} // namespace

QVXFOTImpedancePpgAxis::QVXFOTImpedancePpgAxis(QWidget* parent)
    : QVXPropertyPage("Axis", HelpContextId, parent)
{
    // The last value is the group for a radio button and the id of the spin box for a spin edit.
    // Rectangles repeat on purpose: ResistanceMaxEdit and ReactanceMaxEdit both lie at 150, 10,
    // which works because they are never shown together.
    const std::array<QVXPageControl, 19> controls = {{
        {0, Kind::GroupBox, "Axis", {6, 4, 100, 47}},
        {FrequencyRadio, Kind::RadioButton, "Frequency", {12, 15, 90, 10}, AxisRadioGroup},
        {ResistanceRadio, Kind::RadioButton, "Resistance", {12, 26, 90, 10}, AxisRadioGroup},
        {ReactanceRadio, Kind::RadioButton, "Reactance", {12, 37, 90, 10}, AxisRadioGroup},
        {MaxLabel, Kind::Label, "Max:", {112, 12, 36, 9}},
        {ResistanceMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, ResistanceMaxSpin},
        {ReactanceMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, ReactanceMaxSpin},
        {MinLabel, Kind::Label, "Min:", {112, 28, 36, 9}},
        {ResistanceMinEdit, Kind::SpinEdit, nullptr, {150, 26, 34, 12}, ResistanceMinSpin},
        {ReactanceMinEdit, Kind::SpinEdit, nullptr, {150, 26, 34, 12}, ReactanceMinSpin},
        {LabelsEveryLabel, Kind::Label, "Labels\nEvery:", {112, 42, 36, 17}},
        {FreqLabelsEdit, Kind::SpinEdit, nullptr, {150, 44, 34, 12}, FreqLabelsSpin},
        {ResistanceLabelsEdit, Kind::SpinEdit, nullptr, {150, 44, 34, 12}, ResistanceLabelsSpin},
        {ReactanceLabelsEdit, Kind::SpinEdit, nullptr, {150, 44, 34, 12}, ReactanceLabelsSpin},
        {FreqGridCheck, Kind::CheckBox, "Grid:", {112, 62, 60, 10}},
        {ResistanceGridCheck, Kind::CheckBox, "Grid:", {112, 62, 60, 10}},
        {AutoScaleResistanceCheck, Kind::CheckBox, "Auto Scale:", {112, 74, 80, 10}},
        {AutoScaleReactanceCheck, Kind::CheckBox, "Auto Scale:", {112, 74, 80, 10}},
        {NoPropertiesLabel, Kind::Label, "No properties available.", {112, 12, 100, 9}},
    }};
    // Controls must exist before the lookups by id further down can find them.
    Build(controls);
    // The names are plain strings that have to match the impedance control's properties; the
    // compiler will not notice a mismatch after a rename.
    Bind({
        {QVXExchange::SpinValue, "FreqLabelsEvery", {FreqLabelsEdit}},
        {QVXExchange::Check, "FreqGrid", {FreqGridCheck}},
        {QVXExchange::SpinValue, "ResistanceMax", {ResistanceMaxEdit}},
        {QVXExchange::SpinValue, "ResistanceMin", {ResistanceMinEdit}},
        {QVXExchange::SpinValue, "ResistanceLabelsEvery", {ResistanceLabelsEdit}},
        {QVXExchange::Check, "ResistanceGrid", {ResistanceGridCheck}},
        {QVXExchange::Check, "AutoScaleResistance", {AutoScaleResistanceCheck}},
        {QVXExchange::SpinValue, "ReactanceMax", {ReactanceMaxEdit}},
        {QVXExchange::SpinValue, "ReactanceMin", {ReactanceMinEdit}},
        {QVXExchange::SpinValue, "ReactanceLabelsEvery", {ReactanceLabelsEdit}},
        {QVXExchange::Check, "AutoScaleReactance", {AutoScaleReactanceCheck}},
    });
    // Keyed by the ids of the spin boxes, not of the edits used in the bindings above. Both ends
    // of an axis get the full span from -20 to 20, so the page does not keep Min below Max.
    const std::pair<int, std::pair<int, int>> ranges[] = {
        {FreqLabelsSpin, {1, 10}},      {ResistanceMaxSpin, {-20, 20}}, {ResistanceMinSpin, {-20, 20}},
        {ResistanceLabelsSpin, {1, 5}}, {ReactanceMaxSpin, {-20, 20}},  {ReactanceMinSpin, {-20, 20}},
        {ReactanceLabelsSpin, {1, 5}},
    };
    for (const auto& [spin, range] : ranges)
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setRange(range.first, range.second);
    // The lambda captures radio by value, so each button keeps its own id after the loop ends. Qt
    // emits clicked for a user's click but not for setChecked.
    for (int radio : {int(FrequencyRadio), int(ResistanceRadio), int(ReactanceRadio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this, radio] { ChooseAxis(radio); });
}

void QVXFOTImpedancePpgAxis::ChooseAxis(int radio)
{
    // Needed for the call from InitPage, where no click has checked the button yet.
    SetChecked(radio, true);
    const std::vector<int> shown = ShownBy(radio);
    // Every listed control is set one way or the other, so the result does not depend on the axis
    // shown before. For frequency, 3 of the 14 are shown and 11 hidden; for resistance, 8 and 6.
    for (int id : TOGGLED)
        if (QWidget* control = Control(id))
            control->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
}

void QVXFOTImpedancePpgAxis::InitPage()
{
    // This label is not in TOGGLED, so ChooseAxis would leave it visible on top of the Max row.
    ShowControls({NoPropertiesLabel}, false);
    ChooseAxis(FrequencyRadio);
}
