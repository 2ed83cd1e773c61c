/*
 * Lets the user copy entries from a list of available variables to a list of at most four plotted
 * ones. InitPage fills the first list from the collection the control hands over and replays the
 * saved choice through AddSelected. Between load and apply the two lists hold the user's choice;
 * BeforeApply turns the plotted rows into ids in four hidden edits, which the base class then
 * saves through the text bindings.
 */
#include "QVXPpgVariables.h"

#include "QVXVariablesCollection.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace
{
using Kind = QVXPageControlKind;
// Gas-exchange variables show their unit after the name.
constexpr int GasExchangeTestType = 17;

const std::array<QVXPageControl, 10> Controls = {{
    {0, Kind::Label, "Available Variables", {8, 4, 100, 9}},
    {301, Kind::ListBox, nullptr, {8, 14, 104, 90}},
    {302, Kind::Button, ">", {116, 40, 18, 14}},
    {303, Kind::Button, "<", {116, 60, 18, 14}},
    {0, Kind::Label, "Variables to Plot", {138, 4, 100, 9}},
    {304, Kind::ListBox, nullptr, {138, 14, 104, 90}},
    {306, Kind::HiddenEdit, nullptr, {}},
    {307, Kind::HiddenEdit, nullptr, {}},
    {308, Kind::HiddenEdit, nullptr, {}},
    {309, Kind::HiddenEdit, nullptr, {}},
}};
} // namespace

QString QVXPpgVariables::TestTypeName(int testType)
{
    switch (testType)
    {
    case 1:
        return "FVC";
    case 2:
        return "MVV";
    case 3:
        return "SVC";
    case 4:
        return "DLCO";
    case 5:
        return "FRC";
    case 8:
        return "ABG";
    case 9:
        return "MIP/MEP";
    case 10:
        return "Static";
    case 11:
        return "Dynamic";
    case 12:
        return "SBN2";
    case 16:
        return "Pleth";
    case 17:
        return "GX";
    case 20:
        return "P100";
    case 21:
        return "DeltaCO2";
    case 26:
        return "Kinora";
    default:
        return QString();
    }
}

QVXPpgVariables::QVXPpgVariables(QWidget* parent) : QVXPropertyPage("Variables", HelpContextId, parent)
{
    Build(Controls);
    connect(ControlAs<QPushButton>(AddButton), &QPushButton::clicked, this, &QVXPpgVariables::AddSelected);
    connect(ControlAs<QPushButton>(RemoveButton), &QPushButton::clicked, this,
            &QVXPpgVariables::RemoveSelected);
    connect(Available(), &QListWidget::itemDoubleClicked, this, &QVXPpgVariables::AddSelected);
    connect(Plotted(), &QListWidget::itemDoubleClicked, this, &QVXPpgVariables::RemoveSelected);
    Bind({
        {QVXExchange::Text, "Variable1", {306}},
        {QVXExchange::Text, "Variable2", {307}},
        {QVXExchange::Text, "Variable3", {308}},
        {QVXExchange::Text, "Variable4", {309}},
    });
}

QListWidget* QVXPpgVariables::Available() const
{
    return ControlAs<QListWidget>(AvailableList);
}

QListWidget* QVXPpgVariables::Plotted() const
{
    return ControlAs<QListWidget>(PlottedList);
}

void QVXPpgVariables::InitPage()
{
    Available()->clear();
    Plotted()->clear();
    EnableControls({AddButton}, true);
    EnableControls({RemoveButton}, false);
    const auto* variables = ReadProperty("AllVariablesCollection").value<const QVXVariablesCollection*>();
    if (variables == nullptr)
        return;
    // The bindings have filled the hidden edits by the time InitPage runs. Blank or non-numeric
    // text becomes 0, which stands for an empty slot.
    std::vector<int> chosen;
    for (int edit = FirstVariableEdit; edit < FirstVariableEdit + MaximumPlotted; ++edit)
        chosen.push_back(Text(edit).trimmed().toInt());
    for (const QVXVariable& variable : variables->GetItems())
    {
        // The empty name doubles as a filter: a variable of test type 6, for instance, gets no
        // row.
        const QString testName = TestTypeName(variable.GetTestType());
        if (testName.isEmpty())
            continue;
        QString text = testName + " - " + QString::fromStdString(variable.GetUserName());
        if (variable.GetTestType() == GasExchangeTestType && !variable.GetUnit().empty())
            text += " (" + QString::fromStdString(variable.GetUnit()) + ")";
        auto* item = new QListWidgetItem(text, Available());
        item->setData(Qt::UserRole, static_cast<int>(variable.GetVariableId()));
        // Id 0 is not matched, or a variable with that id would be chosen for every empty slot.
        // Rows are replayed in the order of the collection: with 7 and 3 saved and 3 listed first,
        // 3 is plotted first.
        if (variable.GetVariableId() != 0 &&
            std::find(chosen.begin(), chosen.end(), variable.GetVariableId()) != chosen.end())
        {
            // AddSelected copies the current row, so the new item has to become current before the
            // call.
            Available()->setCurrentItem(item);
            AddSelected();
        }
    }
}

void QVXPpgVariables::AddSelected()
{
    if (Plotted()->count() >= MaximumPlotted)
        return;
    EnableControls({RemoveButton}, true);
    const QListWidgetItem* selected = Available()->currentItem();
    if (selected == nullptr)
        return;
    // Duplicates are recognised by the whole displayed text, not by the id.
    if (Plotted()->findItems(selected->text(), Qt::MatchExactly).isEmpty())
    {
        auto* item = new QListWidgetItem(selected->text(), Plotted());
        item->setData(Qt::UserRole, selected->data(Qt::UserRole));
        Plotted()->setCurrentItem(item);
        // InitPage also comes through here while the page loads, and that must not count as a
        // change by the user.
        if (!IsExchanging())
            SetModified(true);
    }
    if (Plotted()->count() >= MaximumPlotted)
        EnableControls({AddButton}, false);
}

void QVXPpgVariables::RemoveSelected()
{
    if (Plotted()->count() == 0)
        return;
    EnableControls({AddButton}, true);
    const int row = Plotted()->currentRow();
    if (row >= 0)
    {
        // takeItem gives up the list's ownership of the item, so it has to be deleted here.
        delete Plotted()->takeItem(row);
        SetModified(true);
        // The selection stays on the same row, or moves to the new last one: after removing row 3
        // of four, row 2 is current.
        if (Plotted()->count() > 0)
            Plotted()->setCurrentRow(std::min(row, Plotted()->count() - 1));
    }
    if (Plotted()->count() == 0)
        EnableControls({RemoveButton}, false);
}

void QVXPpgVariables::BeforeApply()
{
    // All slots are cleared first so that unused ones are saved as 0. Two plotted rows with ids 7
    // and 3 give 7, 3, 0, 0.
    for (int edit = FirstVariableEdit; edit < FirstVariableEdit + MaximumPlotted; ++edit)
        SetText(edit, "0");
    for (int row = 0; row < Plotted()->count() && row < MaximumPlotted; ++row)
        SetText(FirstVariableEdit + row,
                QString::asprintf("%d", Plotted()->item(row)->data(Qt::UserRole).toInt()));
}
