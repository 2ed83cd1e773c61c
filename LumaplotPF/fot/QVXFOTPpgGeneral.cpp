#include "QVXFOTPpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXFOTPpgGeneral::QVXFOTPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 5> controls = {{
        {0, Kind::GroupBox, "Options", {10, 6, 150, 45}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {18, 17, 136, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {18, 28, 136, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {18, 39, 136, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}

void QVXFOTPpgGeneral::InitPage()
{
    EnableControls({ShowTitleCheck, ShowSubtitleCheck}, Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
}
