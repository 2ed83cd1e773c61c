/*
 * Puts the General page together from a list of controls and ties them to the graph's properties
 * by name. The control list and the list of graph type buttons grow side by side, so an optional
 * button has to join both. Build then takes the first list, and Bind uses the second for
 * GraphType.
 */
#include "QVXCompliancePpgGeneral.h"

#include <vector>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GRAPH_TYPE_GROUP = 1;
} // namespace

QVXCompliancePpgGeneral::QVXCompliancePpgGeneral(int helpContextId, bool percentTLC, QWidget* parent)
    : QVXPropertyPage("General", helpContextId, parent)
{
    // The fourth button ends at 53 + 10 = 63, so the box needs height 62 (ending at 68); without
    // it, height 50 (ending at 56) holds the third, which ends at 51.
    std::vector<QVXPageControl> controls = {
        {0, Kind::GroupBox, "Graph Type", {10, 6, 116, percentTLC ? 62 : 50}},
        {TimePressureVolumeRadio,
         Kind::RadioButton,
         "Time - Pressure - Volume",
         {18, 17, 104, 10},
         GRAPH_TYPE_GROUP},
        {TimePressureFlowRadio,
         Kind::RadioButton,
         "Time - Pressure - Flow",
         {18, 29, 104, 10},
         GRAPH_TYPE_GROUP},
        {PressureVolumeRadio, Kind::RadioButton, "Pressure - Volume", {18, 41, 104, 10}, GRAPH_TYPE_GROUP},
    };
    // Keep this in the order of the graph type values 0, 1 and 2; the control numbers play no part
    // in it.
    std::vector<int> graphTypes = {TimePressureVolumeRadio, TimePressureFlowRadio, PressureVolumeRadio};
    if (percentTLC)
    {
        controls.push_back({PressurePercentTLCRadio,
                            Kind::RadioButton,
                            "Pressure - % TLC",
                            {18, 53, 104, 10},
                            GRAPH_TYPE_GROUP});
        // Goes last, at index 3, the value of PressurePercentTLC.
        graphTypes.push_back(PressurePercentTLCRadio);
    }
    controls.insert(controls.end(),
                    {
                        {0, Kind::GroupBox, "Options", {134, 6, 110, 50}},
                        {ShowTitleCheck, Kind::CheckBox, "Show Title", {142, 17, 98, 10}},
                        {ShowSubtitleCheck, Kind::CheckBox, "Show Subtitle", {142, 29, 98, 10}},
                        {ShowAxisTitlesCheck, Kind::CheckBox, "Show Axis Titles", {142, 41, 98, 10}},
                        {DrawModeEdit, Kind::HiddenEdit, nullptr, {}},
                    });
    Build(controls);
    Bind({
        {QVXExchange::Radio, "GraphType", graphTypes},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitleCheck}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitlesCheck}},
        {QVXExchange::Text, "DrawMode", {DrawModeEdit}},
    });
}
