/*
 * Builds an options page from four fixed check boxes, one box described by the derived page and a
 * hidden draw-mode edit. The constructor uses the caption and property of that extra box at once,
 * but keeps its id in m_ownId for InitPage. InitPage reads the draw mode from the edit, so the
 * edit must be filled first.
 */
#include "QVXVolumeTimePpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
// Controls are looked up by id, so a derived page's own option must use none of these numbers;
// QVXSVCPpgGeneral takes 217.
enum : int
{
    ShowTitleCheck = 290,
    ShowSubtitleCheck = 291,
    ShowAxisTitlesCheck = 224,
    AspectRatioCheck = 218,
    DrawModeEdit = 312,
};
} // namespace

QVXVolumeTimePpgGeneral::QVXVolumeTimePpgGeneral(int helpContextId, OwnOption own, QWidget* parent)
    : QVXPropertyPage("General", helpContextId, parent), m_ownId(own.id)
{
    const std::array<QVXPageControl, 7> controls = {{
        {0, Kind::GroupBox, "Options", {10, 6, 150, 66}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {18, 16, 136, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {18, 27, 136, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {18, 38, 136, 10}},
        {own.id, Kind::CheckBox, own.caption, {18, 49, 136, 10}},
        {AspectRatioCheck, Kind::CheckBox, "Maintain 1:1 Data Aspect Ratio", {18, 60, 136, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Check, own.property, {own.id}},
        {QVXExchange::Check, "MaintainDataAspectRatio", {AspectRatioCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

void QVXVolumeTimePpgGeneral::InitPage()
{
    // The extra box is locked together with the title, sub-title and aspect boxes. The same call
    // enables all four again in any other draw mode.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, m_ownId, AspectRatioCheck},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
