/*
 * Builds the general property page from a table of controls and binds them to the graph's
 * properties by name. The draw mode travels in a hidden edit field, which InitPage reads to decide
 * which options can be changed.
 */
#include "QVXP100PpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;
} // namespace

QVXP100PpgGeneral::QVXP100PpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    // The array size has to follow the rows: with fewer than eight, an empty entry would be left
    // at the end.
    const std::array<QVXPageControl, 8> controls = {{
        {0, Kind::GroupBox, "Graph Type", {6, 6, 138, 38}},
        {MontageRadio,
         Kind::RadioButton,
         "Time - Pressure - Volume Montage",
         {12, 17, 131, 10},
         GraphTypeGroup},
        {OverlayRadio, Kind::RadioButton, "CO2 - Pocc Overlay", {12, 29, 131, 10}, GraphTypeGroup},
        {0, Kind::GroupBox, "Options", {148, 6, 96, 45}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {156, 17, 84, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {156, 28, 84, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {156, 39, 84, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Radio, "GraphType", {MontageRadio, OverlayRadio}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

void QVXP100PpgGeneral::InitPage()
{
    // A live graph is the montage, without title lines.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, OverlayRadio},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
