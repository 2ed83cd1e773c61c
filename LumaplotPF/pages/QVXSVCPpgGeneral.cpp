#include "QVXSVCPpgGeneral.h"

#include "QVXGraphModel.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;

const std::array<QVXPageControl, 7> Controls = {{
    {0, Kind::GroupBox, "Options", {10, 6, 150, 66}},
    {290, Kind::CheckBox, "Show Title", {18, 16, 136, 10}},
    {291, Kind::CheckBox, "Show Subtitle", {18, 27, 136, 10}},
    {224, Kind::CheckBox, "Show Axis Titles", {18, 38, 136, 10}},
    {217, Kind::CheckBox, "Show Legend", {18, 49, 136, 10}},
    {218, Kind::CheckBox, "Maintain 1:1 Data Aspect Ratio", {18, 60, 136, 10}},
    {312, Kind::HiddenEdit, nullptr, {}},
}};
} // namespace

QVXSVCPpgGeneral::QVXSVCPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    Build(Controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {290}},
        {QVXExchange::Check, "ShowSubtitle", {291}},
        {QVXExchange::Check, "ShowAxisTitles", {224}},
        {QVXExchange::Check, "ShowLegend", {217}},
        {QVXExchange::Check, "MaintainDataAspectRatio", {218}},
        {QVXExchange::Text, "DrawMode", {312}},
    });
}

void QVXSVCPpgGeneral::InitPage()
{
    EnableControls({290, 291, 217, 218}, Text(312).toInt() != QVX_DRAW_REALTIME);
}
