/*
 * Edits the display options of a trend graph, with check boxes bound straight to their properties
 * and a font size that takes a detour. The size is exchanged as text through a hidden edit, while
 * the user picks it from a drop-down list tied to that edit.
 */
#include "QVXBRPTrendPpgGeneral.h"

#include "QVXFontSizeList.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXBRPTrendPpgGeneral::QVXBRPTrendPpgGeneral(QWidget* parent)
    : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 8> controls = {{
        {ShowPointSymbolsCheck, Kind::CheckBox, "Show Point Symbols", {10, 8, 110, 10}},
        {ShowStageMarkersCheck, Kind::CheckBox, "Show Stage Markers", {10, 22, 110, 10}},
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {10, 36, 110, 10}},
        {ConnectThePointsCheck, Kind::CheckBox, "Connect the Points", {10, 50, 110, 10}},
        {ShowLegendCheck, Kind::CheckBox, "Show Legend", {10, 64, 110, 10}},
        {FontSizeEdit, Kind::HiddenEdit, nullptr, {}},
        {0, Kind::Label, "Font Size:", {130, 10, 40, 10}},
        {FontSizeList, Kind::DropList, nullptr, {172, 8, 40, 60}},
    }};
    Build(controls);
    auto* list = ControlAs<QComboBox>(FontSizeList);
    QVXFontSizeList::Fill(*list);
    // The list has no binding of its own, so a choice can reach FontSize only by way of the hidden
    // edit.
    QVXFontSizeList::Follow(*list, *ControlAs<QLineEdit>(FontSizeEdit));
    Bind({
        {QVXExchange::Check, "ShowPointSymbols", {ShowPointSymbolsCheck}},
        {QVXExchange::Check, "ShowStageMarkers", {ShowStageMarkersCheck}},
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "ConnectThePoints", {ConnectThePointsCheck}},
        {QVXExchange::Check, "ShowLegend", {ShowLegendCheck}},
        {QVXExchange::Text, "FontSize", {FontSizeEdit}},
    });
}

// Brings the list in line with the size held in the hidden edit, so the edit must already be
// filled when this runs.
void QVXBRPTrendPpgGeneral::InitPage()
{
    QVXFontSizeList::Show(*ControlAs<QComboBox>(FontSizeList), *ControlAs<QLineEdit>(FontSizeEdit));
}
