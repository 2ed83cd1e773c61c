/*
 * Lays out five check boxes and ties each to one filter property of the edited control. The base
 * page does the loading, change tracking and saving from the two tables given here.
 */
#include "QVXPpgEfforts.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;

// Entries with id 0 cannot be looked up again, so they serve for display only; the other ids have
// to match those passed to Bind.
const std::array<QVXPageControl, 7> Controls = {{
    {0,
     Kind::Label,
     "These properties determine which efforts are plotted by the graph when printing reports.",
     {10, 6, 230, 18}},
    {0, Kind::GroupBox, "Efforts", {10, 26, 120, 78}},
    {298, Kind::CheckBox, "Pre", {20, 38, 90, 10}},
    {299, Kind::CheckBox, "Chlg", {20, 50, 90, 10}},
    {216, Kind::CheckBox, "Post", {20, 62, 90, 10}},
    {301, Kind::CheckBox, "Stage", {20, 74, 90, 10}},
    {302, Kind::CheckBox, "All Selected", {20, 86, 90, 10}},
}};
} // namespace

QVXPpgEfforts::QVXPpgEfforts(QWidget* parent) : QVXPropertyPage("Efforts", HelpContextId, parent)
{
    Build(Controls);
    Bind({
        {QVXExchange::Check, "PreFilter", {298}},
        {QVXExchange::Check, "ChlgFilter", {299}},
        {QVXExchange::Check, "PostFilter", {216}},
        {QVXExchange::Check, "StageFilter", {301}},
        {QVXExchange::Check, "AllSelectedFilter", {302}},
    });
}
