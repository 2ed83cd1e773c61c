/*
 * Shows either the date controls or the value controls beside two radio buttons. A click on a
 * radio button calls ShowDateGroup or ShowValueGroup, and InitPage picks the group to start with.
 * The graph type is read from a hidden edit each time it is needed, so the edit must be filled
 * before InitPage runs.
 */
#include "QVXTrendPpgAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int AxisGroup = 1;
// These two match positions, counted from 0, in the radio list that QVXTrendPpgGeneral binds to
// GraphType; reordering that list means changing them too.
constexpr int MostRecentVisit = 2;
constexpr int MinMaxBars = 1;
constexpr int MaximumLimits = 3;
} // namespace

QVXTrendPpgAxis::QVXTrendPpgAxis(QWidget* parent) : QVXPropertyPage("Axis", HelpContextId, parent)
{
    // ProportionalCheck and PercentCheck share one rectangle, so they must not be visible
    // together; the two Show...Group methods see to that.
    const std::array<QVXPageControl, 11> controls = {{
        {0, Kind::GroupBox, "Axis", {8, 4, 70, 40}},
        {DateRadio, Kind::RadioButton, "Date", {16, 16, 56, 10}, AxisGroup},
        {ValueRadio, Kind::RadioButton, "Value", {16, 28, 56, 10}, AxisGroup},
        {ProportionalCheck, Kind::CheckBox, "Use Proportional Spacing:", {90, 10, 150, 10}},
        {PercentCheck, Kind::CheckBox, "Plot as % Predicted:", {90, 10, 150, 10}},
        {SuppressCheck, Kind::CheckBox, "Suppress Scale:", {90, 24, 150, 10}},
        {LimitsLabel, Kind::Label, "Limits:", {90, 42, 30, 10}},
        {LimitsEdit, Kind::SpinEdit, nullptr, {122, 40, 30, 12}, LimitsSpin},
        {SDLabel, Kind::Label, "SD's", {156, 42, 24, 10}},
        {ZeroNoteLabel, Kind::Label, "(0 = don't show)", {182, 42, 64, 10}},
        {GraphTypeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(LimitsEdit))
        spin->setRange(0, MaximumLimits);
    Bind({
        {QVXExchange::Check, "ProportionalDateSpacing", {ProportionalCheck}},
        {QVXExchange::Check, "PlotAsPercentPredicted", {PercentCheck}},
        {QVXExchange::Check, "SuppressScale", {SuppressCheck}},
        {QVXExchange::SpinValue, "Limits", {LimitsEdit}},
        {QVXExchange::Text, "GraphType", {GraphTypeEdit}},
    });
    // The clicked signal comes from the user and not from checking a button in code, which is why
    // InitPage calls the group method itself.
    connect(ControlAs<QRadioButton>(DateRadio), &QRadioButton::clicked, this,
            &QVXTrendPpgAxis::ShowDateGroup);
    connect(ControlAs<QRadioButton>(ValueRadio), &QRadioButton::clicked, this,
            &QVXTrendPpgAxis::ShowValueGroup);
}

int QVXTrendPpgAxis::GraphType() const
{
    return Text(GraphTypeEdit).toInt();
}

void QVXTrendPpgAxis::ShowDateGroup()
{
    ShowControls({PercentCheck, SuppressCheck, LimitsLabel, LimitsEdit, SDLabel, ZeroNoteLabel}, false);
    ShowControls({ProportionalCheck}, true);
}

void QVXTrendPpgAxis::ShowValueGroup()
{
    const int type = GraphType();
    ShowControls({ProportionalCheck}, false);
    // Type 0 shows both sets of controls, type 1 hides the limits, and type 2 hides the per cent
    // and suppress boxes but keeps the limits.
    ShowControls({PercentCheck, SuppressCheck}, type != MostRecentVisit);
    ShowControls({LimitsLabel, LimitsEdit, SDLabel, ZeroNoteLabel}, type != MinMaxBars);
}

void QVXTrendPpgAxis::InitPage()
{
    const bool recentOnly = GraphType() == MostRecentVisit;
    // For the most recent visit alone the date group cannot be reached, so the page has to open on
    // the value group.
    EnableControls({DateRadio}, !recentOnly);
    SetChecked(recentOnly ? ValueRadio : DateRadio, true);
    if (recentOnly)
        ShowValueGroup();
    else
        ShowDateGroup();
}
