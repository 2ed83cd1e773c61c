/*
 * Offers three effort check boxes and three drop-down lists of summary points. The check boxes are
 * bound to their properties directly, but the lists are not: each has a hidden edit that is bound
 * in its place. InitPage selects the list entry matching the edit, and BeforeApply writes the
 * chosen type back to the edit. A choice therefore reaches its property only if BeforeApply runs
 * before the edits are read.
 */
#include "QVXTrendPpgEfforts.h"

#include <QComboBox>

#include <array>
#include <utility>

namespace
{
using Kind = QVXPageControlKind;
// The summary points offered, each with its summary type.
const std::array<std::pair<const char*, int>, 10> SummaryPoints = {{
    {"", 10200},
    {"AT", 10203},
    {"RC", 10204},
    {"VO2 Max", 10205},
    {"Work Max", 10206},
    {"Rest", 10202},
    {"Max", 10207},
    {"Min", 10216},
    {"SD", 10217},
    {"Mean", 10218},
}};
// Each list and the hidden edit that carries its summary type.
const std::array<std::pair<int, int>, 3> ListsAndEdits = {{
    {QVXTrendPpgEfforts::FirstGXList, QVXTrendPpgEfforts::FirstGXEdit},
    {QVXTrendPpgEfforts::SecondGXList, QVXTrendPpgEfforts::SecondGXEdit},
    {QVXTrendPpgEfforts::ThirdGXList, QVXTrendPpgEfforts::ThirdGXEdit},
}};
// Means that a list has no current entry. The blank entry is different: it is a real choice with
// type 10200.
constexpr int NoSelection = -1;
} // namespace

QVXTrendPpgEfforts::QVXTrendPpgEfforts(QWidget* parent) : QVXPropertyPage("Efforts", HelpContextId, parent)
{
    const std::array<QVXPageControl, 13> controls = {{
        {0, Kind::GroupBox, "PF Effort Types to Plot", {8, 4, 100, 60}},
        {PreCheck, Kind::CheckBox, "Pre", {16, 18, 80, 10}},
        {ChlgCheck, Kind::CheckBox, "Chlg", {16, 32, 80, 10}},
        {PostCheck, Kind::CheckBox, "Post", {16, 46, 80, 10}},
        {0, Kind::GroupBox, "GX Summary Types to Plot", {116, 4, 126, 60}},
        {FirstGXList, Kind::DropList, nullptr, {124, 16, 110, 60}},
        {SecondGXList, Kind::DropList, nullptr, {124, 30, 110, 60}},
        {ThirdGXList, Kind::DropList, nullptr, {124, 44, 110, 60}},
        {FirstGXEdit, Kind::HiddenEdit, nullptr, {}},
        {SecondGXEdit, Kind::HiddenEdit, nullptr, {}},
        {ThirdGXEdit, Kind::HiddenEdit, nullptr, {}},
        {NotAvailableLabel,
         Kind::Label,
         "These properties are not available in this context.",
         {8, 70, 234, 10}},
        {NotAvailableEdit, Kind::HiddenEdit, nullptr, {}},
    }};
    Build(controls);
    ShowControls({NotAvailableLabel}, false);
    for (const auto& [list, edit] : ListsAndEdits)
    {
        // The type is stored as item data, so what is saved depends neither on the entry's
        // position nor on its caption.
        auto* box = ControlAs<QComboBox>(list);
        for (const auto& [text, type] : SummaryPoints)
            box->addItem(QString::fromLatin1(text), type);
    }
    Bind({
        {QVXExchange::Check, "PreFilter", {PreCheck}},
        {QVXExchange::Check, "ChlgFilter", {ChlgCheck}},
        {QVXExchange::Check, "PostFilter", {PostCheck}},
        {QVXExchange::Text, "FirstGXFilter", {FirstGXEdit}},
        {QVXExchange::Text, "SecondGXFilter", {SecondGXEdit}},
        {QVXExchange::Text, "ThirdGXFilter", {ThirdGXEdit}},
    });
}

void QVXTrendPpgEfforts::InitPage()
{
    for (const auto& [list, edit] : ListsAndEdits)
    {
        auto* box = ControlAs<QComboBox>(list);
        // An edit holding 10205 selects index 3, VO2 Max. For a type that is not offered, or text
        // that is not a number (read as 0), findData gives -1 and the list shows no selection.
        box->setCurrentIndex(box->findData(Text(edit).toInt()));
    }
}

void QVXTrendPpgEfforts::BeforeApply()
{
    for (const auto& [list, edit] : ListsAndEdits)
    {
        auto* box = ControlAs<QComboBox>(list);
        // The index is tested first because a list without a current entry has no item data, and
        // toInt would turn that into 0 instead of -1.
        SetText(edit, QString::number(box->currentIndex() < 0 ? NoSelection : box->currentData().toInt()));
    }
}
