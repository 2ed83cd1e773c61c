/*
 * Builds a page with a graph type choice and display options, where the aspect ratio box depends
 * on the graph type. InitPage sets the first state from the loaded values, and the radio click
 * handlers keep the box in step afterwards. Visibility follows the graph type, while enabling
 * follows the draw mode held in a hidden edit.
 */
#include "QVXDeltaCO2PpgGeneral.h"

#include "QVXGraphModel.h"

#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;
} // namespace

QVXDeltaCO2PpgGeneral::QVXDeltaCO2PpgGeneral(QWidget* parent)
    : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 9> controls = {{
        {0, Kind::GroupBox, "Graph Type", {10, 6, 110, 38}},
        {VolumeCO2TimeRadio, Kind::RadioButton, "Volume - CO2 - Time", {18, 17, 96, 10}, GraphTypeGroup},
        {CO2VolumeRadio, Kind::RadioButton, "CO2 - Volume", {18, 29, 96, 10}, GraphTypeGroup},
        {0, Kind::GroupBox, "Options", {122, 6, 126, 56}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {128, 17, 118, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {128, 28, 118, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {128, 39, 118, 10}},
        {AspectRatioCheck, Kind::CheckBox, "Maintain 1:1 Data Aspect Ratio", {128, 50, 118, 10}},
        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Radio, "GraphType", {VolumeCO2TimeRadio, CO2VolumeRadio}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Check, "MaintainDataAspectRatio", {AspectRatioCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
    // The buttons must exist before they are looked up, so this follows Build. Qt emits clicked
    // for user actions but not for setChecked, which is why InitPage also sets the visibility
    // itself.
    connect(ControlAs<QRadioButton>(CO2VolumeRadio), &QRadioButton::clicked, this,
            [this] { HideDependentControl(); });
    connect(ControlAs<QRadioButton>(VolumeCO2TimeRadio), &QRadioButton::clicked, this,
            [this] { ShowDependentControl(); });
}

void QVXDeltaCO2PpgGeneral::ShowDependentControl()
{
    ShowControls({AspectRatioCheck}, true);
}

void QVXDeltaCO2PpgGeneral::HideDependentControl()
{
    ShowControls({AspectRatioCheck}, false);
}

void QVXDeltaCO2PpgGeneral::InitPage()
{
    // In real-time mode the CO2 - Volume radio is locked too, so the user cannot switch to that
    // graph.
    EnableControls({ShowTitleCheck, ShowSubtitleCheck, AspectRatioCheck, CO2VolumeRadio},
                   Text(DrawModeEdit).toInt() != QVX_DRAW_REALTIME);
    // Tests only the CO2 - Volume radio, so the box also shows when neither radio is checked. In
    // real-time mode it can be visible yet disabled.
    ShowControls({AspectRatioCheck}, !IsChecked(CO2VolumeRadio));
}
