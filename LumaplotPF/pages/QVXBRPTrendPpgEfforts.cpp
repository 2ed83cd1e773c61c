/*
 * Offers one check box per effort filter and binds each to its own boolean property, leaving the
 * exchange of values to the base class.
 */
#include "QVXBRPTrendPpgEfforts.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXBRPTrendPpgEfforts::QVXBRPTrendPpgEfforts(QWidget* parent)
    : QVXPropertyPage("Efforts", HelpContextId, parent)
{
    // The boxes have no radio group and no handlers, so filters can be combined freely: ticking
    // All leaves the others as they are.
    const std::array<QVXPageControl, 7> controls = {{
        {0, Kind::GroupBox, "Efforts to Plot", {8, 4, 150, 96}},
        {AllCheck, Kind::CheckBox, "All", {16, 16, 120, 10}},
        {AllSelectedCheck, Kind::CheckBox, "All Selected", {16, 30, 120, 10}},
        {ChlgCheck, Kind::CheckBox, "Chlg", {16, 44, 120, 10}},
        {PostCheck, Kind::CheckBox, "Post", {16, 58, 120, 10}},
        {PreCheck, Kind::CheckBox, "Pre", {16, 72, 120, 10}},
        {StageCheck, Kind::CheckBox, "Stage", {16, 86, 120, 10}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "AllFilter", {AllCheck}},
        {QVXExchange::Check, "AllSelectedFilter", {AllSelectedCheck}},
        {QVXExchange::Check, "ChlgFilter", {ChlgCheck}},
        {QVXExchange::Check, "PostFilter", {PostCheck}},
        {QVXExchange::Check, "PreFilter", {PreCheck}},
        {QVXExchange::Check, "StageFilter", {StageCheck}},
    });
}
