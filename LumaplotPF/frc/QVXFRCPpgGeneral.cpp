/*
 * Lays out the general property page of the washout graph and binds its controls by name to the
 * control's properties, so that no value is copied by hand here.
 */
#include "QVXFRCPpgGeneral.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;
} // namespace

QVXFRCPpgGeneral::QVXFRCPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 7> controls = {{
        {0, Kind::GroupBox, "Graph Type", {10, 6, 110, 38}},
        {N2TimeRadio, Kind::RadioButton, "N2 - Time", {18, 17, 96, 10}, GraphTypeGroup},
        {N2VolumeRadio, Kind::RadioButton, "N2 - Volume", {18, 29, 96, 10}, GraphTypeGroup},
        {0, Kind::GroupBox, "Options", {128, 6, 110, 44}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {136, 17, 96, 10}},
        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {136, 28, 96, 10}},
        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {136, 39, 96, 10}},
    }};
    Build(controls);
    // The order of the radio buttons matters: N2TimeRadio comes first to match GraphType 0 and
    // N2VolumeRadio second to match 1.
    Bind({
        {QVXExchange::Radio, "GraphType", {N2TimeRadio, N2VolumeRadio}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
    });
}
