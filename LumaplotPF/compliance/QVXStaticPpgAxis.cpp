/*
 * Builds the axis page's % TLC part: one more axis entry with its edits, spins and grid box, a
 * check box for the predicted TLC bound to its property, and the spin ranges.
 */
#include "QVXStaticPpgAxis.h"

namespace
{
constexpr int PERCENT_STEP = 5;

// The % TLC axis, and its choice of the predicted TLC.
QVXAxisPpgBase::Axes PercentTLCAxis()
{
    using Axis = QVXStaticPpgAxis;
    QVXAxisPpgBase::Axes axes = QVXAxisPpgBase::AxesOf(
        {{Axis::PercentTLCRadio, "% TLC", Axis::PercentTLCMaxEdit, Axis::PercentTLCMaxSpin, "PercentTLCMax",
          Axis::PercentTLCLabelsEdit, Axis::PercentTLCLabelsSpin, "PercentTLCLabelsEvery",
          Axis::PercentTLCGridCheck, "PercentTLCGrid", false}});
    // Lists the check box with the controls of the % TLC choice, the only one in this table and
    // hence the front.
    axes.choices.front().shown.push_back(Axis::UsePredictedTLCCheck);
    axes.controls.push_back({Axis::UsePredictedTLCCheck,
                             QVXPageControlKind::CheckBox,
                             "Use Predicted Instead of Actual TLC:",
                             {110, 60, 138, 10}});
    // Ties the box to the property by name, so the string must match the one in the control's
    // property table.
    axes.bindings.push_back({QVXExchange::Check, "UsePredictedTLC", {Axis::UsePredictedTLCCheck}});
    return axes;
}
} // namespace

QVXStaticPpgAxis::QVXStaticPpgAxis(QWidget* parent)
    : QVXCompliancePpgAxis(HelpContextId, PercentTLCAxis(), parent)
{
    SetSpinRange(PercentTLCMaxSpin, 100, 200);
    // With steps of 5 the labels can be 10, 15, 20 or 25 % apart.
    SetSpinRange(PercentTLCLabelsSpin, 10, 25);
    SetSpinStep(PercentTLCMaxSpin, PERCENT_STEP);
    SetSpinStep(PercentTLCLabelsSpin, PERCENT_STEP);
}
