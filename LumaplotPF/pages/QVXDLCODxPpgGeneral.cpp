/*
 * Lays out a page of check boxes and two radio pairs from one table and ties them to named
 * properties. The constructor does all the work: Build gets the control table, then Bind pairs
 * each property with ids from that table. The page connects no signals and has no set-up step of
 * its own.
 */
#include "QVXDLCODxPpgGeneral.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
// Separate group numbers keep the two radio pairs independent, so choosing Corrected does not
// clear Predicted or Absolute.
constexpr int DLDataGroup = 1;
constexpr int PlotAsGroup = 2;
} // namespace

QVXDLCODxPpgGeneral::QVXDLCODxPpgGeneral(QWidget* parent) : QVXPropertyPage("General", 0, parent)
{
    const std::array<QVXPageControl, 9> controls = {{
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {10, 8, 100, 10}},
        {ShowLegendCheck, Kind::CheckBox, "Show Legend", {10, 20, 100, 10}},
        {0, Kind::GroupBox, "DL Data", {10, 36, 100, 36}},
        {UncorrectedRadio, Kind::RadioButton, "Uncorrected", {18, 47, 86, 10}, DLDataGroup},
        {CorrectedRadio, Kind::RadioButton, "Corrected", {18, 58, 86, 10}, DLDataGroup},
        {0, Kind::GroupBox, "Plot As", {120, 36, 100, 36}},
        {PredictedRadio, Kind::RadioButton, "Predicted", {128, 47, 86, 10}, PlotAsGroup},
        {AbsoluteRadio, Kind::RadioButton, "Absolute", {128, 58, 86, 10}, PlotAsGroup},
        {ShadeLimitRangeCheck, Kind::CheckBox, "Shade Limit Range", {10, 80, 100, 10}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowLegend", {ShowLegendCheck}},
        {QVXExchange::Radio, "DLDataSelection", {UncorrectedRadio, CorrectedRadio}},
        {QVXExchange::Radio, "PlotAs", {PredictedRadio, AbsoluteRadio}},
        {QVXExchange::Check, "ShadeLimitRange", {ShadeLimitRangeCheck}},
    });
}
