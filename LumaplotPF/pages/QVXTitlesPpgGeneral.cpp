/*
 * Builds a General page of three title check boxes and a hidden edit that carries the draw mode.
 * The constructor creates the controls and then binds them to their properties by id. InitPage
 * reads the mode back from the hidden edit, so the edit must already hold the property's value
 * when it runs.
 */
#include "QVXTitlesPpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXTitlesPpgGeneral::QVXTitlesPpgGeneral(int helpContextId, int drawModeEdit, int boxWidth, int boxHeight,
                                         QWidget* parent)
    : QVXPropertyPage("General", helpContextId, parent), m_drawModeEdit(drawModeEdit)
{
    // The boxes start 8 units inside the group box: a width of 110 gives 96, so they end at 114, 6
    // units short of the frame's right edge at 120.
    const int checkWidth = boxWidth - 14;
    const std::array<QVXPageControl, 5> controls = {{
        {0, Kind::GroupBox, "Options", {10, 6, boxWidth, boxHeight}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {18, 17, checkWidth, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {18, 28, checkWidth, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {18, 39, checkWidth, 10}},
        {drawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Text, "DrawMode", {drawModeEdit}},
    });
}

void QVXTitlesPpgGeneral::InitPage()
{
    // The axis titles box is left out of the list, so the draw mode does not affect it.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck}, Text(m_drawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
