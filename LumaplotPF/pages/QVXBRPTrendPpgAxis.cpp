/*
 * Edits the X and Y axis settings of a trend graph in one dialog by switching between two views
 * that share the same area. Each view first hides the other's widgets and shows its own type
 * radios, then calls its type method, which shows the settings that fit the checked radio.
 * Clicking a radio repeats only that second step. Hidden widgets keep their state, so switching
 * views loses no choice.
 */
#include "QVXBRPTrendPpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
// Separate groups keep the two choices independent: picking Absolute for Y must not uncheck Time
// for X.
constexpr int XTypeGroup = 1;
constexpr int YTypeGroup = 2;
constexpr int YLabelStep = 5;
constexpr int YLabelMaximum = 100;
constexpr int XLabelMinimum = 1;
constexpr int XLabelMaximum = 20;
} // namespace

QVXBRPTrendPpgAxis::QVXBRPTrendPpgAxis(QWidget* parent) : QVXPropertyPage("Axis", HelpContextId, parent)
{
    // Several rows share a position on purpose, such as the five grid boxes at 130, 36. The Show
    // methods must leave at most one of them visible.
    const std::array<QVXPageControl, 18> controls = {{
        {XButton, Kind::Button, "X", {8, 8, 20, 14}},
        {YButton, Kind::Button, "Y", {8, 26, 20, 14}},
        {TimeRadio, Kind::RadioButton, "Time", {40, 8, 80, 10}, XTypeGroup},
        {CDURadio, Kind::RadioButton, "CDU", {40, 20, 80, 10}, XTypeGroup},
        {DosageRadio, Kind::RadioButton, "Dosage (Challenge)", {40, 32, 84, 10}, XTypeGroup},
        {AbsoluteRadio, Kind::RadioButton, "Absolute", {40, 8, 80, 10}, YTypeGroup},
        {PercentRadio, Kind::RadioButton, "% Baseline", {40, 20, 80, 10}, YTypeGroup},
        {LabelsEveryLabel, Kind::Label, "Labels Every:", {130, 10, 50, 10}},
        {XLabelsEdit, Kind::SpinEdit, nullptr, {182, 8, 34, 12}, XLabelsSpin},
        {YLabelsEdit, Kind::SpinEdit, nullptr, {182, 8, 34, 12}, YLabelsSpin},
        {AutoLabelNote, Kind::Label, "(O = autolabel)", {130, 22, 80, 10}},
        {XTimeGridCheck, Kind::CheckBox, "Grid:", {130, 36, 60, 10}},
        {XCDUGridCheck, Kind::CheckBox, "Grid:", {130, 36, 60, 10}},
        {XDosageGridCheck, Kind::CheckBox, "Grid:", {130, 36, 60, 10}},
        {YAbsoluteGridCheck, Kind::CheckBox, "Grid:", {130, 36, 60, 10}},
        {YPercentGridCheck, Kind::CheckBox, "Grid:", {130, 36, 60, 10}},
        {LogCheck, Kind::CheckBox, "Log", {130, 50, 60, 10}},
        {SuppressScaleCheck, Kind::CheckBox, "Suppress Scale", {40, 50, 80, 10}},
    }};
    Build(controls);
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(YLabelsEdit))
    {
        // The Y interval may be 0, which the note beside it explains as autolabel; the X interval
        // starts at 1 and has no such setting.
        spin->setRange(0, YLabelMaximum);
        spin->setSingleStep(YLabelStep);
        // Without wrapping, stepping up from 100 stays there instead of jumping to 0, which would
        // mean autolabel.
        spin->setWrapping(false);
    }
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(XLabelsEdit))
    {
        spin->setRange(XLabelMinimum, XLabelMaximum);
        spin->setWrapping(false);
    }
    // The label intervals are bound for time and % baseline only, matching the types for which the
    // Show methods reveal an interval edit.
    Bind({
        {QVXExchange::Radio, "XAxisType", {TimeRadio, CDURadio, DosageRadio}},
        {QVXExchange::Radio, "YAxisType", {AbsoluteRadio, PercentRadio}},
        {QVXExchange::SpinValue, "XTimeLabelsEvery", {XLabelsEdit}},
        {QVXExchange::SpinValue, "YPercentLabelsEvery", {YLabelsEdit}},
        {QVXExchange::Check, "XTimeGrid", {XTimeGridCheck}},
        {QVXExchange::Check, "YAbsoluteGrid", {YAbsoluteGridCheck}},
        {QVXExchange::Check, "YPercentGrid", {YPercentGridCheck}},
        {QVXExchange::Check, "XCDUGrid", {XCDUGridCheck}},
        {QVXExchange::Check, "XDosageGrid", {XDosageGridCheck}},
        {QVXExchange::Check, "SuppressScale", {SuppressScaleCheck}},
        {QVXExchange::Check, "DosageIsLog", {LogCheck}},
    });
    connect(ControlAs<QPushButton>(XButton), &QPushButton::clicked, this, &QVXBRPTrendPpgAxis::ShowXView);
    connect(ControlAs<QPushButton>(YButton), &QPushButton::clicked, this, &QVXBRPTrendPpgAxis::ShowYView);
    for (int radio : {int(TimeRadio), int(CDURadio), int(DosageRadio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                &QVXBRPTrendPpgAxis::ShowXTypeControls);
    for (int radio : {int(AbsoluteRadio), int(PercentRadio)})
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                &QVXBRPTrendPpgAxis::ShowYTypeControls);
}

void QVXBRPTrendPpgAxis::InitPage()
{
    // The page starts in the X view; until this runs, the widgets of both views have not been
    // sorted apart.
    ShowXView();
}

// LabelsEveryLabel is missing from the hidden list because both views use it; ShowXTypeControls
// decides whether it is seen.
void QVXBRPTrendPpgAxis::ShowXView()
{
    ShowControls({AbsoluteRadio, PercentRadio, YLabelsEdit, YAbsoluteGridCheck, YPercentGridCheck,
                  AutoLabelNote, SuppressScaleCheck},
                 false);
    ShowControls({TimeRadio, CDURadio, DosageRadio}, true);
    ShowXTypeControls();
}

void QVXBRPTrendPpgAxis::ShowXTypeControls()
{
    const bool time = IsChecked(TimeRadio);
    const bool dosage = IsChecked(DosageRadio);
    // CDU is what remains when neither other radio is checked, so its grid box also appears if no
    // type is set.
    const bool cdu = !time && !dosage;
    ShowControls({LabelsEveryLabel, XLabelsEdit, XTimeGridCheck}, time);
    ShowControls({XCDUGridCheck}, cdu);
    ShowControls({XDosageGridCheck, LogCheck}, dosage);
}

// Log is hidden here along with the X radios, since it belongs to the dosage type and
// ShowYTypeControls doesn't touch it.
void QVXBRPTrendPpgAxis::ShowYView()
{
    ShowControls({AbsoluteRadio, PercentRadio, SuppressScaleCheck}, true);
    ShowControls({LogCheck, TimeRadio, CDURadio, DosageRadio, XLabelsEdit, XTimeGridCheck, XCDUGridCheck,
                  XDosageGridCheck},
                 false);
    ShowYTypeControls();
}

// Only % baseline has a label interval; any other state counts as absolute and shows just that
// type's grid box.
void QVXBRPTrendPpgAxis::ShowYTypeControls()
{
    const bool percent = IsChecked(PercentRadio);
    ShowControls({LabelsEveryLabel, YLabelsEdit, YPercentGridCheck, AutoLabelNote}, percent);
    ShowControls({YAbsoluteGridCheck}, !percent);
}
