/*
 * Builds a page with a graph type choice and title options, and binds them to properties. The draw
 * mode travels through a hidden edit: it is bound like the visible controls, and InitPage reads it
 * back to decide which title boxes can be used.
 */
#include "QVXDLCOPpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
// Ties the two graph type radios together so that choosing one clears the other.
constexpr int GraphTypeGroup = 1;
} // namespace

QVXDLCOPpgGeneral::QVXDLCOPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 8> controls = {{
        {0, Kind::GroupBox, "Graph Type", {10, 6, 110, 38}},
        {VolumeTimeRadio, Kind::RadioButton, "Volume - Time", {18, 17, 96, 10}, GraphTypeGroup},
        {VoltageTimeRadio, Kind::RadioButton, "Voltage - Time", {18, 29, 96, 10}, GraphTypeGroup},
        {0, Kind::GroupBox, "Options", {128, 6, 110, 44}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {136, 17, 96, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {136, 28, 96, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {136, 39, 96, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Radio, "GraphType", {VolumeTimeRadio, VoltageTimeRadio}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

// Needs the DrawMode text to be loaded already. The condition is passed as the enable flag, so a
// later run outside real-time mode enables both boxes again. Show Axis Titles is left as it is.
void QVXDLCOPpgGeneral::InitPage()
{
    // The live graph has no titles.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck}, Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
