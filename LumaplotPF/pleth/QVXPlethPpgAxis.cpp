/*
 * Builds the page from two tables, one of controls and one tying them to settings, and lets three
 * radios decide which axis's settings are visible. The constructor creates the controls first,
 * because the spin set-up and the radio connections look them up by id. InitPage then makes the
 * first choice, and each click on a radio runs ChooseAxis again. The radios are bound to no
 * setting, so the choice affects only the page.
 */
#include "QVXPlethPpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int AXIS_GROUP = 1;

// MaximumLabel is in none of the three lists, so ChooseAxis leaves it alone and it stands beside
// whichever maximum is shown.
const std::initializer_list<int> FLOW_CONTROLS = {
    QVXPlethPpgAxis::FlowShowLabel, QVXPlethPpgAxis::ShowFlowCheck, QVXPlethPpgAxis::FlowMaxEdit};
const std::initializer_list<int> MOUTH_CONTROLS = {QVXPlethPpgAxis::MouthPressureShowLabel,
                                                   QVXPlethPpgAxis::ShowMouthPressureCheck,
                                                   QVXPlethPpgAxis::MouthPressureMaxEdit};
// The box-pressure axis has two maxima, one for the flow data and one for the mouth-pressure data,
// so their labels are switched along with the edits.
const std::initializer_list<int> BOX_CONTROLS = {
    QVXPlethPpgAxis::BoxPressureShowLabel, QVXPlethPpgAxis::ShowBoxPressureCheck,
    QVXPlethPpgAxis::OpenBoxMaxEdit,       QVXPlethPpgAxis::OpenBoxMaxLabel,
    QVXPlethPpgAxis::ClosedBoxMaxEdit,     QVXPlethPpgAxis::ClosedBoxMaxLabel};
} // namespace

QVXPlethPpgAxis::QVXPlethPpgAxis(QWidget* parent) : QVXPropertyPage("Axis", HelpContextId, parent)
{
    // Controls of different axes share places: the flow, mouth-pressure and open-box maxima all
    // lie at 150, 25. A control added to such a place must also go into one of the lists above, or
    // it stays visible over the others. The array size has to match the number of rows, since too
    // few rows would leave empty entries at the end.
    const std::array<QVXPageControl, 17> controls = {{
        {0, Kind::GroupBox, "Axis", {10, 6, 86, 52}},
        {FlowRadio, Kind::RadioButton, "Flow", {18, 17, 74, 10}, AXIS_GROUP},
        {MouthPressureRadio, Kind::RadioButton, "Mouth Pressure", {18, 29, 74, 10}, AXIS_GROUP},
        {BoxPressureRadio, Kind::RadioButton, "Box Pressure", {18, 41, 74, 10}, AXIS_GROUP},
        {FlowShowLabel, Kind::Label, "Show:", {108, 10, 40, 9}},
        {ShowFlowCheck, Kind::CheckBox, nullptr, {150, 9, 12, 10}},
        {MouthPressureShowLabel, Kind::Label, "Show:", {108, 10, 40, 9}},
        {ShowMouthPressureCheck, Kind::CheckBox, nullptr, {150, 9, 12, 10}},
        {BoxPressureShowLabel, Kind::Label, "Show:", {108, 10, 40, 9}},
        {ShowBoxPressureCheck, Kind::CheckBox, nullptr, {150, 9, 12, 10}},
        {MaximumLabel, Kind::Label, "Maximum:", {108, 27, 40, 9}},
        {FlowMaxEdit, Kind::SpinEdit, nullptr, {150, 25, 44, 12}, FlowMaxSpin},
        {MouthPressureMaxEdit, Kind::SpinEdit, nullptr, {150, 25, 44, 12}, MouthPressureMaxSpin},
        {OpenBoxMaxEdit, Kind::SpinEdit, nullptr, {150, 25, 44, 12}, OpenBoxMaxSpin},
        {OpenBoxMaxLabel, Kind::Label, "(For Flow Data)", {198, 27, 51, 9}},
        {ClosedBoxMaxEdit, Kind::SpinEdit, nullptr, {150, 43, 44, 12}, ClosedBoxMaxSpin},
        {ClosedBoxMaxLabel, Kind::Label, "(For Mouth Pressure Data)", {150, 57, 96, 9}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowFlowAxis", {ShowFlowCheck}},
        {QVXExchange::Check, "ShowBoxPressureAxis", {ShowBoxPressureCheck}},
        {QVXExchange::Check, "ShowMouthPressureAxis", {ShowMouthPressureCheck}},
        {QVXExchange::SpinValue, "FlowMax", {FlowMaxEdit}},
        {QVXExchange::SpinValue, "BoxPressureMaxForOpenData", {OpenBoxMaxEdit}},
        {QVXExchange::SpinValue, "MouthPressureMax", {MouthPressureMaxEdit}},
        {QVXExchange::SpinValue, "BoxPressureMaxForClosedData", {ClosedBoxMaxEdit}},
    });
    // These ranges are positive and narrower than what the Sanitize functions of
    // QVXPlethProperties accept, for example 500 to 10000 here against -10000 to 10000 for the
    // flow maximum.
    SetSpin(FlowMaxSpin, 500, 10000, 500);
    SetSpin(OpenBoxMaxSpin, 10, 300, 10);
    SetSpin(MouthPressureMaxSpin, 50, 1000, 50);
    SetSpin(ClosedBoxMaxSpin, 1000, 3000, 500);
    // Qt emits clicked for a click but not for setChecked, and toggled would also fire for the
    // radio that loses its check. The id is captured by value because the loop variable is gone
    // when the click comes.
    for (int radio : {FlowRadio, MouthPressureRadio, BoxPressureRadio})
        if (auto* button = ControlAs<QRadioButton>(radio))
            connect(button, &QRadioButton::clicked, this, [this, radio] { ChooseAxis(radio); });
}

// An id that yields no QVXWrappingSpinBox is skipped without notice.
void QVXPlethPpgAxis::SetSpin(int spinId, int minimum, int maximum, int step)
{
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(spinId))
    {
        spin->setRange(minimum, maximum);
        spin->setSingleStep(step);
    }
}

void QVXPlethPpgAxis::ChooseAxis(int radio)
{
    // Needed for the call from InitPage, where no click has checked the radio yet.
    SetChecked(radio, true);
    // Hidden settings keep taking part in the exchange.
    ShowControls(FLOW_CONTROLS, radio == FlowRadio);
    ShowControls(MOUTH_CONTROLS, radio == MouthPressureRadio);
    ShowControls(BOX_CONTROLS, radio == BoxPressureRadio);
}

// Without this first choice the controls that share a place would stay unsorted until a radio is
// clicked.
void QVXPlethPpgAxis::InitPage()
{
    ChooseAxis(MouthPressureRadio);
}
