/*
 * Lets the user pick one of three graph types and a font size. The radio buttons are bound to
 * GraphType as one choice, while the font size passes through a hidden edit bound to FontSize.
 * QVXFontSizeList fills the list and ties it to that edit, and InitPage has it show the edit's
 * value.
 */
#include "QVXTrendPpgGeneral.h"

#include "QVXFontSizeList.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;
} // namespace

QVXTrendPpgGeneral::QVXTrendPpgGeneral(QWidget* parent) : QVXPropertyPage("General", 0, parent)
{
    const std::array<QVXPageControl, 8> controls = {{
        {0, Kind::GroupBox, "Graph Type", {8, 4, 234, 48}},
        {AllVisitsRadio, Kind::RadioButton, "Plot all Trended Visits", {16, 14, 224, 10}, GraphTypeGroup},
        {MinMaxRadio,
         Kind::RadioButton,
         "Plot all Trended Visits with Minimums and Maximums (PF Only)",
         {16, 26, 224, 10},
         GraphTypeGroup},
        {MostRecentRadio,
         Kind::RadioButton,
         "Plot Most Recent Visit Only",
         {16, 38, 224, 10},
         GraphTypeGroup},
        {0, Kind::Label, "Font Size:", {8, 60, 40, 10}},
        {FontSizeList, Kind::DropList, nullptr, {50, 58, 40, 60}},
        {FontSizeEdit, Kind::HiddenEdit, nullptr, {}},
        {0, Kind::Label, "The efforts to plot are chosen on the Efforts page.", {8, 80, 234, 10}},
    }};
    Build(controls);
    auto* list = ControlAs<QComboBox>(FontSizeList);
    // Adding items to an empty combo box changes its current index, so the list is filled before
    // Follow ties it to the edit.
    QVXFontSizeList::Fill(*list);
    QVXFontSizeList::Follow(*list, *ControlAs<QLineEdit>(FontSizeEdit));
    // The order of the radio ids matters, not their numbers: QVXTrendPpgAxis takes type 1 as the
    // minimum and maximum graph and 2 as the most recent visit.
    Bind({
        {QVXExchange::Radio, "GraphType", {AllVisitsRadio, MinMaxRadio, MostRecentRadio}},
        {QVXExchange::Text, "FontSize", {FontSizeEdit}},
    });
}

void QVXTrendPpgGeneral::InitPage()
{
    QVXFontSizeList::Show(*ControlAs<QComboBox>(FontSizeList), *ControlAs<QLineEdit>(FontSizeEdit));
}
