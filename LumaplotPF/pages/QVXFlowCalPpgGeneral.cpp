/*
 * Puts three check boxes in a group and ties each to a named property. The ids in the layout table
 * and in the bindings must agree, or a box no longer reaches its property.
 */
#include "QVXFlowCalPpgGeneral.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;

const std::array<QVXPageControl, 4> Controls = {{
    {0, Kind::GroupBox, "Options", {10, 6, 150, 44}},
    {290, Kind::CheckBox, "Show Title", {18, 16, 136, 10}},
    {291, Kind::CheckBox, "Show Subtitle", {18, 27, 136, 10}},
    {224, Kind::CheckBox, "Show Axis Titles", {18, 38, 136, 10}},
}};
} // namespace

QVXFlowCalPpgGeneral::QVXFlowCalPpgGeneral(QWidget* parent)
    : QVXPropertyPage("General", HelpContextId, parent)
{
    Build(Controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {290}},
        {QVXExchange::Check, "ShowSubtitle", {291}},
        {QVXExchange::Check, "ShowAxisTitles", {224}},
    });
}
