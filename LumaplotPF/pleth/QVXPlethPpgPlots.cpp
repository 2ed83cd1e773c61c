/*
 * Builds the boxes that choose which loops and fitted lines are drawn, and binds each to the
 * QVXPlethProperties field of the same name. The renderer passes those properties to the chart
 * data whenever it shows a cell. A hidden edit brings in the draw mode, which InitPage needs to
 * decide whether the boxes can be used.
 */
#include "QVXPlethPpgPlots.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXPlethPpgPlots::QVXPlethPpgPlots(QWidget* parent) : QVXPropertyPage("Plots", HelpContextId, parent)
{
    // The open effort has three fitted lines, one overall and one each for E and I, while the
    // closed effort has a single one, hence four line boxes.
    const std::array<QVXPageControl, 8> controls = {{
        {0, Kind::GroupBox, "Show", {10, 6, 230, 72}},
        {ShowOpenEffortCheck, Kind::CheckBox, "Show Open Effort", {18, 17, 100, 10}},
        {ShowClosedEffortCheck, Kind::CheckBox, "Show Closed Effort", {124, 17, 100, 10}},
        {ShowOpenLineCheck, Kind::CheckBox, "Show Open Fitted Line", {18, 33, 100, 10}},
        {ShowClosedLineCheck, Kind::CheckBox, "Show Closed Fitted Line", {124, 33, 100, 10}},
        {ShowOpenELineCheck, Kind::CheckBox, "Show Open-E Fitted Line", {18, 49, 100, 10}},
        {ShowOpenILineCheck, Kind::CheckBox, "Show Open-I Fitted Line", {18, 63, 100, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowOpenEffortData", {ShowOpenEffortCheck}},
        {QVXExchange::Check, "ShowClosedEffortData", {ShowClosedEffortCheck}},
        {QVXExchange::Check, "ShowOpenFittedLine", {ShowOpenLineCheck}},
        {QVXExchange::Check, "ShowClosedFittedLine", {ShowClosedLineCheck}},
        {QVXExchange::Check, "ShowOpenEFittedLine", {ShowOpenELineCheck}},
        {QVXExchange::Check, "ShowOpenIFittedLine", {ShowOpenILineCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

void QVXPlethPpgPlots::InitPage()
{
    // All six boxes are disabled together in real-time mode. A text that is not a number counts as
    // mode 0.
    EnableControls({ShowOpenEffortCheck, ShowClosedEffortCheck, ShowOpenLineCheck, ShowClosedLineCheck,
                    ShowOpenELineCheck, ShowOpenILineCheck},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
