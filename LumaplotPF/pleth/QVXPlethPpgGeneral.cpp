/*
 * Builds four option boxes tied to settings by name, plus a hidden edit that carries the draw
 * mode. InitPage reads the mode from that edit, so the edit has to be filled before InitPage runs.
 */
#include "QVXPlethPpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXPlethPpgGeneral::QVXPlethPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 6> controls = {{
        {0, Kind::GroupBox, "Options", {10, 6, 150, 60}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {18, 17, 136, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {18, 29, 136, 10}},
        {ShowLegendCheck, Kind::CheckBox, "Show Legend", {18, 41, 136, 10}},
        {AspectRatioCheck, Kind::CheckBox, "Maintain 1:1 Axis Aspect Ratio", {18, 53, 136, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowLegend", {ShowLegendCheck}},
        {QVXExchange::Check, "MaintainAxisAspectRatio", {AspectRatioCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

void QVXPlethPpgGeneral::InitPage()
{
    // In real-time mode all four boxes are disabled, though they stay bound. An empty or
    // non-numeric text converts to 0 and is compared as mode 0.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, ShowLegendCheck, AspectRatioCheck},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
