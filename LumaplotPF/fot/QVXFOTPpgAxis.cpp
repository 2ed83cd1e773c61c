/*
 * Builds the page from a table of controls, ties four of them to graph properties and shows the
 * settings of one axis at a time. The frequency and coherence controls lie on the same spots, so
 * one group must be hidden while the other shows. ChooseAxis does this by going through TOGGLED
 * and keeping visible what ShownBy lists for the radio. InitPage starts with the frequency axis,
 * and a click on a radio leads to ChooseAxis as well.
 */
#include "QVXFOTPpgAxis.h"

#include "QVXStartVolumeSpin.h"
#include "QVXWrappingSpinBox.h"

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace
{
using Kind = QVXPageControlKind;
constexpr int AxisRadioGroup = 1;
using Page = QVXFOTPpgAxis;

// An id that ShownBy returns has to stand here too, or ChooseAxis would leave that control as it
// is. StartVolumeMilliliters is in none of the ShownBy lists, so ChooseAxis hides it for each
// axis.
const std::array<int, 15> TOGGLED = {
    Page::MaximumLabel,         Page::AutoscaleLabel,      Page::LabelsEveryLabel,
    Page::FrequencyMaxEdit,     Page::FrequencyLabelsEdit, Page::FrequencyGridCheck,
    Page::CoherenceMaxEdit,     Page::CoherenceLabelsEdit, Page::CoherenceGridCheck,
    Page::ExpiratoryDownCheck,  Page::StartVolumeEdit,     Page::StartVolumeLabel,
    Page::StartVolumeAutoLabel, Page::NoPropertiesLabel,   Page::StartVolumeMilliliters,
};

std::vector<int> ShownBy(int radio)
{
    switch (radio)
    {
    case Page::CoherenceRadio:
        return {Page::MaximumLabel,        Page::AutoscaleLabel,      Page::LabelsEveryLabel,
                Page::CoherenceMaxEdit,    Page::CoherenceLabelsEdit, Page::CoherenceGridCheck,
                Page::ExpiratoryDownCheck, Page::StartVolumeEdit,     Page::StartVolumeLabel,
                Page::StartVolumeAutoLabel};
    case Page::TotalVolumeRadio:
        return {Page::NoPropertiesLabel};
    // Covers more than FrequencyRadio: an id that is neither of the other two also gets the
    // frequency settings.
    default:
        return {Page::MaximumLabel,     Page::AutoscaleLabel,      Page::LabelsEveryLabel,
                Page::FrequencyMaxEdit, Page::FrequencyLabelsEdit, Page::FrequencyGridCheck};
    }
}
} // namespace

QVXFOTPpgAxis::QVXFOTPpgAxis(QWidget* parent) : QVXPropertyPage("Axis", HelpContextId, parent)
{
    // The meaning of the last number depends on the kind: for a radio button it is the group, for
    // a SpinEdit the id of its spin.
    const std::array<QVXPageControl, 19> controls = {{
        {0, Kind::GroupBox, "Axis", {6, 4, 100, 47}},
        {FrequencyRadio, Kind::RadioButton, "Frequency", {12, 15, 90, 10}, AxisRadioGroup},
        {CoherenceRadio, Kind::RadioButton, "Coherance", {12, 26, 90, 10}, AxisRadioGroup},
        {TotalVolumeRadio, Kind::RadioButton, "Total Volume", {12, 37, 90, 10}, AxisRadioGroup},
        {MaximumLabel, Kind::Label, "Maximum:", {110, 12, 40, 9}},
        {FrequencyMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, FrequencyMaxSpin},
        {CoherenceMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, CoherenceMaxSpin},
        {AutoscaleLabel, Kind::Label, "(0 = autoscale)", {188, 12, 60, 9}},
        {LabelsEveryLabel, Kind::Label, "Labels\nEvery:", {110, 26, 40, 17}},
        {FrequencyLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, FrequencyLabelsSpin},
        {CoherenceLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, CoherenceLabelsSpin},
        {FrequencyGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
        {CoherenceGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
        {ExpiratoryDownCheck, Kind::CheckBox, "Expiratory Down:", {166, 46, 82, 10}},
        {StartVolumeLabel, Kind::Label, "Start\nVolume:", {110, 60, 40, 17}},
        {StartVolumeEdit, Kind::SpinEdit, nullptr, {150, 62, 26, 12}, StartVolumeSpin},
        {StartVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}},
        {StartVolumeMilliliters, Kind::HiddenEdit, nullptr, {}},
        {NoPropertiesLabel, Kind::Label, "No properties available.", {110, 12, 100, 9}},
    }};
    // Comes first, as the code below looks the controls up by id.
    Build(controls);
    // The graph keeps these four; the other settings reach no property.
    Bind({
        {QVXExchange::SpinValue, "TimeLabelsEvery", {FrequencyLabelsEdit}},
        {QVXExchange::Check, "TimeGrid", {FrequencyGridCheck}},
        {QVXExchange::SpinValue, "VolumeLabelsEvery", {CoherenceLabelsEdit}},
        {QVXExchange::Check, "VolumeGrid", {CoherenceGridCheck}},
    });
    // The label step ranges match the Sanitize rules in QVXFOTProperties, 1 .. 10 for time and 1
    // .. 5 for volume, so a step chosen here is not replaced by the fallback. The maxima start at
    // 0, which the label beside them calls autoscale.
    const std::pair<int, std::pair<int, int>> ranges[] = {
        {FrequencyMaxSpin, {0, 40}},
        {FrequencyLabelsSpin, {1, 10}},
        {CoherenceMaxSpin, {0, 10}},
        {CoherenceLabelsSpin, {1, 5}},
    };
    for (const auto& [spin, range] : ranges)
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setRange(range.first, range.second);
    m_startVolume = new QVXStartVolumeSpin(ControlAs<QVXWrappingSpinBox>(StartVolumeEdit),
                                           ControlAs<QLineEdit>(StartVolumeMilliliters), this);
    // Qt emits clicked for a user's click but not for setChecked, so checking a radio from code
    // does not come back through this connection. The lambda holds the id by value because the
    // loop variable is gone when the click comes.
    for (int radio : {int(FrequencyRadio), int(CoherenceRadio), int(TotalVolumeRadio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this, radio] { ChooseAxis(radio); });
}

void QVXFOTPpgAxis::ChooseAxis(int radio)
{
    // Needed for calls from code such as InitPage; after a click the radio is already checked.
    SetChecked(radio, true);
    const std::vector<int> shown = ShownBy(radio);
    for (int id : TOGGLED)
        if (QWidget* control = Control(id))
            control->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
}

// Returns the page to the frequency axis whenever it runs, whichever axis was shown before.
void QVXFOTPpgAxis::InitPage()
{
    ChooseAxis(FrequencyRadio);
    m_startVolume->Init();
}
