/*
 * Lays out the general settings page, binds its controls to the graph's properties by name, and
 * keeps Show Normals visible only while the overlay is chosen. The constructor does the building
 * and binding; InitPage then sets the starting state from the control values.
 */
#include "QVXMIPMEPPpgGeneral.h"

#include "QVXGraphModel.h"

#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;
} // namespace

QVXMIPMEPPpgGeneral::QVXMIPMEPPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    // The size must match the number of entries. Only the group boxes have id 0, as nothing refers
    // to them later.
    const std::array<QVXPageControl, 9> controls = {{
        {0, Kind::GroupBox, "Graph Type", {10, 6, 110, 38}},
        {TimeGraphRadio, Kind::RadioButton, "Time - Pressure - Volume", {18, 17, 100, 10}, GraphTypeGroup},
        {OverlayRadio, Kind::RadioButton, "Pressure - Percent TLC", {18, 29, 100, 10}, GraphTypeGroup},
        {0, Kind::GroupBox, "Options", {128, 6, 116, 56}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {136, 17, 104, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {136, 28, 104, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {136, 39, 104, 10}},
        {ShowNormalsCheck, Kind::CheckBox, "Show Normals", {136, 50, 104, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    // The radio ids stand in the order of the GraphType values: time graph 0, overlay 1. DrawMode
    // is bound to a hidden edit so that InitPage can read it.
    Bind({
        {QVXExchange::Radio, "GraphType", {TimeGraphRadio, OverlayRadio}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Check, "ShowNormals", {ShowNormalsCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
    // Qt emits clicked for user clicks but not for setChecked, so InitPage must set the first
    // visibility itself.
    connect(ControlAs<QRadioButton>(TimeGraphRadio), &QRadioButton::clicked, this,
            [this] { ShowControls({ShowNormalsCheck}, false); });
    connect(ControlAs<QRadioButton>(OverlayRadio), &QRadioButton::clicked, this,
            [this] { ShowControls({ShowNormalsCheck}, true); });
}

void QVXMIPMEPPpgGeneral::InitPage()
{
    ShowControls({ShowNormalsCheck}, IsChecked(OverlayRadio));
    // A live graph is the time graph, without title lines.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, OverlayRadio},
                   Text(DrawModeEdit).toInt() == QVX_DRAW_NORMAL);
}
