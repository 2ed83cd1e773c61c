/*
 * Keeps a table of test efforts and a graph in step with a visit. LoadVariables and SetGrid come
 * first, SetupEffortGrid then lays out the header, and LoadEfforts fills the rows through
 * RefillEffortGrid. The hidden last column ties the grid to the efforts collection: it holds a
 * row's effort index, "-1" on a stage row and nothing on the header, and the row methods find
 * their effort through it. The grid's signals come back as ticks that select efforts, list choices
 * that change a column's variable, and clicks that fold a stage, change the display mode or go on
 * to OnEffortCellClick.
 */
#include "QVXEffortGridPage.h"

#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXGlobalHelpers.h"
#include "QVXGraphControl.h"
#include "QVXPFEffort.h"
#include "QVXPFEffortsCollection.h"
#include "QVXUIHooks.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{
constexpr float HEADER_FONT_POINTS = 12.0f;
// Both stage prefixes must have this length, since OnGridClick cuts a stage row's text here to
// tell prefix from name.
constexpr size_t STAGE_PREFIX_LENGTH = 4;
// Room for a cell's own margins beside its text.
constexpr int CELL_PADDING_PIXELS = 12;

// Used for stage names and prefixes, so a stage finds its fold state even where the log spells its
// name in another case.
bool SameTextIgnoringCase(const std::string& left, const std::string& right)
{
    return strcasecmp(left.c_str(), right.c_str()) == 0;
}
} // namespace

QVXEffortGridPage::QVXEffortGridPage(const QVXTestScreenContext& context, QWidget* parent)
    : QVXTouchPage(parent), m_context(context)
{
}

QVXEffortGridPage::~QVXEffortGridPage() = default;

// The first variable column reads entry 0 of the stored list. Gives -1, meaning no variable,
// without settings, for a column outside the variable range or for one beyond the stored list.
int QVXEffortGridPage::ColumnVariableId(int column) const
{
    const QVXStravoRegistry::TestDlgSettings* section = ScreenSettings();
    const int position = column - FIRST_VARIABLE_COLUMN;
    if (section == nullptr || position < 0 || column > LastVariableColumn() ||
        size_t(position) >= section->nColVarID.size())
        return -1;
    return section->nColVarID[size_t(position)];
}

// The counterpart of ColumnVariableId with the same bounds; a column that has no stored place is
// ignored and the list does not grow.
void QVXEffortGridPage::StoreColumnVariableId(int column, int variableId)
{
    QVXStravoRegistry::TestDlgSettings* section = ScreenSettings();
    const int position = column - FIRST_VARIABLE_COLUMN;
    if (section != nullptr && position >= 0 && column <= LastVariableColumn() &&
        size_t(position) < section->nColVarID.size())
        section->nColVarID[size_t(position)] = variableId;
}

// Without settings the mode counts as 1, the one in which OnGridComboChanged stores a column's
// choice.
int QVXEffortGridPage::OperatingMode() const
{
    return m_context.settings != nullptr ? m_context.settings->General.nOperatingMode : 1;
}

// Must run before SetupEffortGrid, which offers these variables in the header lists. Without a
// data store the count is taken from the cleared collection, and FillEffortGrid leaves cells alone
// while it is 0.
void QVXEffortGridPage::LoadVariables(PF_TEST_TYPE testType)
{
    m_variables.Clear();
    m_variables.SetTestType(testType);
    if (m_context.dataStore != nullptr)
        m_context.dataStore->Load(&m_variables, 0);
    m_variableCount = m_variables.GetCount();
}

// Meant to be called once for a grid: a second call would connect the handlers again, and each
// tick or click would be handled twice.
void QVXEffortGridPage::SetGrid(QVXEffortGrid* grid)
{
    m_grid = grid;
    connect(grid, &QVXEffortGrid::ButtonClicked, this, &QVXEffortGridPage::OnGridButtonClicked);
    connect(grid, &QVXEffortGrid::ComboChanged, this, &QVXEffortGridPage::OnGridComboChanged);
    connect(grid, &QVXEffortGrid::CellClicked, this, &QVXEffortGridPage::OnGridClick);
}

// Writes one variable cell: first the colours, from the kind of row and whether the effort is on
// the graph, then the text, from the display mode. The early returns below therefore leave a cell
// that is already coloured.
void QVXEffortGridPage::FillEffortGrid(QVXEffortGrid* grid, int column, int row, QVXPFEffort* effort,
                                       QVXPFEffortsCollection* efforts, PF_TEST_TYPE testType)
{
    if (m_variableCount == 0 || grid == nullptr || effort == nullptr || efforts == nullptr)
        return;
    const int chosen = grid->GetDropDownSelection(column, HEADER_ROW);
    // Entry 0 of the header list is the blank one, so entry 3 stands for variable 2 of the
    // collection. A blank or unmatched choice leaves no variable and the cell is emptied.
    const QVXVariable* variable =
        chosen >= 1 && chosen <= m_variables.GetCount() ? m_variables.GetItemAs(chosen - 1) : nullptr;
    QVXVTKSpreadModel& sheet = grid->Sheet();
    sheet.SetBlockMode(false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetFontBold(false);
    sheet.SetForeColor(BLACK);
    // An artificial effort keeps black text even while plotted, and grey is its colour off the
    // graph. An ordinary effort turns to white text on its graph colour.
    if (effort->GetEffortArtificial() != 0)
        sheet.SetBackColor(effort->GetGraphColorIndex() >= 1 ? effort->GetGraphColor() : LIGHT_GREY);
    else if (row == PREDICTED_ROW)
        sheet.SetBackColor(YELLOW);
    else if (effort->GetGraphColorIndex() >= 1)
    {
        sheet.SetBackColor(effort->GetGraphColor());
        sheet.SetForeColor(WHITE);
    }
    else
        sheet.SetBackColor(WHITE);
    if (variable == nullptr)
    {
        sheet.SetText(" ");
        return;
    }
    const int variableId = variable->GetVariableId();
    // Operating mode 0 shows one decimal, except for ratios, which keep the variable's own number.
    const int decimals = OperatingMode() == 0 && !variable->GetRatio() ? 1 : variable->GetDecimals();
    const int stageIndex = effort->GetProtocolStage().GetIndex();
    // The mixed mode depends on the stage: stage 1 is compared with the predicted value, later
    // stages with the reference effort.
    const bool percentPredicted = m_displayMode == MODE_PERCENT_PREDICTED ||
                                  (m_displayMode == MODE_PREDICTED_THEN_CHANGE && stageIndex == 1);
    const bool percentChange = m_displayMode == MODE_PERCENT_CHANGE ||
                               (m_displayMode == MODE_PREDICTED_THEN_CHANGE && stageIndex > 1);
    // A ratio has no percent of predicted, so the cell stays blank; the predicted row still shows
    // its value.
    if (variable->GetRatio() && percentPredicted && row != PREDICTED_ROW)
    {
        sheet.SetText(" ");
        return;
    }
    QVXPFEffort* predicted = efforts->GetPredEffort();
    const double value = effort->GetVariable(variableId);
    char text[64] = " ";
    // The predicted row shows absolute values in every display mode.
    if (m_displayMode == MODE_ABSOLUTE || row == PREDICTED_ROW)
    {
        const double shown = variable->ToDisplayUnits(value);
        // Zero counts as no value. In the predicted row a recorded reason for the missing value
        // puts a mark in the cell instead of a blank.
        if (shown == 0.0)
        {
            const bool marked =
                row == PREDICTED_ROW && !m_predictedReasons.Reason(testType, variableId).empty();
            sheet.SetText(marked ? QVXPFPredictedReasons::Mark : " ");
            return;
        }
        std::string formatted = FormatLocaleDecimal(decimals, shown, false);
        // A star marks a value outside the normal range. The test needs a predicted value other
        // than zero, and it takes the value as stored, not the one converted for display.
        if (row != PREDICTED_ROW && predicted != nullptr && predicted->GetVariable(variableId) != 0.0 &&
            m_context.visit != nullptr &&
            !m_context.visit->IsWithinNormalRange(testType, variableId, variable->Get95Percent(), value))
            formatted += "*";
        sheet.SetText(formatted);
        return;
    }
    if (percentPredicted)
    {
        const double predictedValue = predicted != nullptr ? predicted->GetVariable(variableId) : 0.0;
        // Checked before the division below. The mark appears when the effort has a value but a
        // recorded reason explains the missing prediction; otherwise the cell gets the blank text.
        if (predictedValue == 0.0)
            sheet.SetText(predicted != nullptr && value != 0.0 &&
                                  !m_predictedReasons.Reason(testType, variableId).empty()
                              ? std::string(QVXPFPredictedReasons::Mark)
                              : QVXPFLoadString(IDS_PF_BLANK));
        else if (value == 0.0)
            sheet.SetText(" ");
        else
        {
            // A value of 3.2 against a predicted 4.0 gives " 80", padded to three places.
            std::snprintf(text, sizeof text, "%3.0f", value / predictedValue * 100.0);
            sheet.SetText(text);
        }
        return;
    }
    if (percentChange)
    {
        QVXPFEffort* reference = efforts->GetKind2Effort();
        const double referenceValue = reference != nullptr ? reference->GetVariable(variableId) : 0.0;
        // Without a reference value there is nothing to divide by, so the blank text is shown.
        if (referenceValue == 0.0)
            sheet.SetText(QVXPFLoadString(IDS_PF_BLANK));
        else if (value == 0.0)
            sheet.SetText(" ");
        else
        {
            // The sign is always written: 4.4 against a reference of 4.0 gives "+10", 3.6 gives
            // "-10".
            std::snprintf(text, sizeof text, "%+3.0f", (value / referenceValue - 1.0) * 100.0);
            sheet.SetText(text);
        }
    }
    // Mode 3 in stage 0 keeps what the cell showed.
}

// Null for the header, for stage rows and for an index the collection no longer reaches; the
// refresh methods rely on this to pass over such rows.
QVXPFEffort* QVXEffortGridPage::RowEffort(int row)
{
    QVXPFEffortsCollection* efforts = Efforts();
    const int index = GetRowEffortIndex(row);
    if (efforts == nullptr || index < 0 || index >= efforts->GetCount())
        return nullptr;
    return efforts->GetItem(index);
}

void QVXEffortGridPage::SetupEffortGrid()
{
    QVXEffortGrid* grid = m_grid;
    if (grid == nullptr)
        return;
    const int lastVariable = LastVariableColumn();
    const int indexColumn = EffortIndexColumn();
    grid->SetColumnCount(indexColumn);
    // Cuts the grid back to the header; the effort rows come later from RefillEffortGrid.
    grid->SetRowCount(HEADER_ROW);
    QVXVTKSpreadModel& sheet = grid->Sheet();
    // The columns after the last variable carry data for the code, such as the effort index, and
    // are not shown.
    for (int column = lastVariable + 1; column <= indexColumn; ++column)
    {
        sheet.SetCol(column);
        sheet.SetColHidden(true);
    }
    grid->SetCellColors(LABEL_COLUMN, HEADER_ROW, LIGHT_GREY, BLACK);
    grid->SetCellText(0, HEADER_ROW, " ");

    // The blank entry comes first so that a column can be left without a variable. FillEffortGrid
    // and OnGridComboChanged subtract 1 from the chosen entry because of it.
    std::vector<std::string> entries{" "};
    for (int index = 0; index < m_variables.GetCount(); ++index)
        entries.push_back(m_variables.GetItemAs(index)->GetUserName());
    for (int column = FIRST_VARIABLE_COLUMN; column <= lastVariable; ++column)
    {
        grid->SetCellColors(column, HEADER_ROW, LIGHT_GREY, BLACK);
        grid->SetCellKind(column, HEADER_ROW, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(column, HEADER_ROW, entries);
        sheet.SetCol(column);
        sheet.SetRow(HEADER_ROW);
        sheet.SetFontSize(HEADER_FONT_POINTS);
        sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
        std::string header;
        const int variableId = ColumnVariableId(column);
        // A stored variable that this test does not offer leaves the header text empty. That text
        // matches no entry, so the column's cells stay blank.
        const int found = variableId >= 0 ? m_variables.FindVariable(variableId) : -1;
        if (found >= 0)
            header = m_variables.GetItemAs(found)->GetUserName();
        grid->SetCellText(column, HEADER_ROW, header);
    }
    sheet.SetColWidth(0, 1);
    sheet.SetColWidth(LABEL_COLUMN, FIRST_COLUMN_TWIPS);

    int stored = m_context.settings != nullptr ? m_context.settings->General.nDataDisplayMode : 0;
    // CycleDisplayMode below moves on by one mode, so the mode before the wanted one is set here.
    // A stored 0 becomes MODE_PREDICTED_THEN_CHANGE and ends as MODE_ABSOLUTE, 1 ends as
    // MODE_PERCENT_PREDICTED, and 2 and 3 both end as MODE_PREDICTED_THEN_CHANGE.
    switch (stored)
    {
    case 0:
        m_displayMode = MODE_PREDICTED_THEN_CHANGE;
        break;
    case 1:
        m_displayMode = MODE_ABSOLUTE;
        break;
    case 2:
    case 3:
        m_displayMode = MODE_PERCENT_PREDICTED;
        break;
    default:
        m_displayMode = stored;
        break;
    }
    // No refresh is asked for, since there are no effort rows yet; the call is for the mode, its
    // label and the header cell's look.
    CycleDisplayMode(false);
}

void QVXEffortGridPage::LoadEfforts()
{
    if (m_context.patient == nullptr || m_context.visit == nullptr || Efforts() == nullptr)
        return;
    // The reasons must be there before the rows are filled, because FillEffortGrid asks for them
    // when a predicted value is missing.
    m_predictedReasons.Compute(m_context.dataStore, m_context.settings, m_context.patient, m_context.visit);
    RefreshAllEfforts();
}

// Starts the table and graph afresh, so curves that were plotted are taken off. To rebuild the
// rows and keep the curves, use RefillEffortGrid followed by ReplotEfforts.
void QVXEffortGridPage::RefreshAllEfforts()
{
    if (Efforts() == nullptr)
        return;
    // Every effort starts off the graph; efforts enter it through TogglePlot.
    QVXPFEffortsCollection* efforts = Efforts();
    for (int index = 0; index < efforts->GetCount(); ++index)
        efforts->GetItem(index)->SetGraphColorIndex(-1);
    RefillEffortGrid();
    ReplotEfforts();
}

// Rebuilds the rows below the header from the efforts collection. The order matters: the index
// column is written first, the cells are then filled through it, and the stage rows go in last
// between finished rows.
void QVXEffortGridPage::RefillEffortGrid()
{
    QVXEffortGrid* grid = m_grid;
    QVXPFEffortsCollection* efforts = Efforts();
    if (grid == nullptr || efforts == nullptr)
        return;
    // Drawing stays off while the rows are rebuilt; both ways out below switch it on again.
    grid->Sheet().SetReDraw(false);
    // The graph is emptied here but not filled again; a caller that wants the curves back calls
    // ReplotEfforts.
    GraphClearEfforts();
    const int firstEvaluated = efforts->GetFirstEvaluatedEffortIndex();
    if (efforts->GetCount() == 0)
        m_effortRowCount = 0;
    else if (firstEvaluated < 0)
        m_effortRowCount = 1;
    else
        m_effortRowCount = 1 + efforts->GetCount() - firstEvaluated;
    const int rows = m_effortRowCount + 1;
    grid->SetRowCount(rows);
    // Rows that were stage rows or other efforts before start afresh.
    grid->ClearRows(PREDICTED_ROW);
    if (m_effortRowCount == 0)
    {
        grid->Sheet().SetReDraw(true);
        return;
    }
    const int lastVariable = LastVariableColumn();
    const int indexColumn = EffortIndexColumn();
    // Everything is locked first, then the exceptions are opened: the header lists, and the label
    // cells of effort rows when the collection's state flag is set.
    for (int row = 1; row <= rows; ++row)
        for (int column = 0; column <= indexColumn; ++column)
            grid->SetLocked(column, row, true);
    for (int column = FIRST_VARIABLE_COLUMN; column <= lastVariable; ++column)
        grid->SetLocked(column, HEADER_ROW, false);
    if (efforts->GetStateFlag() != 0 && rows >= FIRST_EFFORT_ROW)
        for (int row = FIRST_EFFORT_ROW; row <= rows; ++row)
            grid->SetLocked(LABEL_COLUMN, row, false);
    // Until the visit's predicted values are computed the row stays empty.
    int predictedIndex = -1;
    // The predicted effort is found by its type rather than by a fixed position.
    for (int index = 0; index < efforts->GetCount() && predictedIndex < 0; ++index)
        if (efforts->GetItem(index)->GetEffortTypeID() == QVXPFEffort::KindPredicted)
            predictedIndex = index;
    grid->SetCellText(indexColumn, PREDICTED_ROW, predictedIndex >= 0 ? std::to_string(predictedIndex) : "");
    // With its index cell empty the row leads to no effort, so RefreshEffortCell passes over it.
    // Label and colours are therefore set here.
    if (predictedIndex < 0)
    {
        grid->SetCellText(LABEL_COLUMN, PREDICTED_ROW, QVXPFLoadString(IDS_PF_PRED));
        for (int column = LABEL_COLUMN; column <= lastVariable; ++column)
            grid->SetCellColors(column, PREDICTED_ROW, YELLOW, BLACK);
    }
    // The first effort row gets the index of the first evaluated effort, and the following rows
    // count on from it. RefreshEffortColumn below finds the efforts through these numbers.
    for (int row = FIRST_EFFORT_ROW; row <= rows; ++row)
    {
        grid->SetRowHidden(row, false);
        grid->SetCellText(indexColumn, row, std::to_string(firstEvaluated + row - FIRST_EFFORT_ROW));
    }
    // The hidden columns too: a screen reads its messages back from them.
    for (int column = 0; column < indexColumn; ++column)
        RefreshEffortColumn(column);
    // Runs on the filled rows because it recognises artificial efforts through the index column.
    // Each insertion moves the rows below down together with their indexes.
    InsertStageRows();
    grid->Sheet().SetReDraw(true);
}

// Puts the efforts marked as plotted back on an emptied graph, in the collection's order. The
// colours of the grid's rows are not touched here.
void QVXEffortGridPage::ReplotEfforts()
{
    QVXPFEffortsCollection* efforts = Efforts();
    if (efforts == nullptr)
        return;
    GraphClearEfforts();
    for (int index = 0; index < efforts->GetCount(); ++index)
    {
        QVXPFEffort* effort = efforts->GetItem(index);
        if (effort->GetGraphColorIndex() < 0)
            continue;
        // The old mark is removed first so that the effort is added as one not yet on the graph.
        // One that is refused stays marked as not plotted.
        effort->SetGraphColorIndex(-1);
        if (GraphAddEffort(effort) < 0)
            effort->SetGraphColorIndex(-1);
    }
    GraphDraw();
}

// Redraws one cell from its effort. The label column becomes a check box for an ordinary effort
// and static text for the others. Columns beyond the last variable match no case and keep their
// text, which protects the index column.
void QVXEffortGridPage::RefreshEffortCell(int row, int column)
{
    QVXEffortGrid* grid = m_grid;
    QVXPFEffort* effort = RowEffort(row);
    if (grid == nullptr || effort == nullptr)
        return;
    grid->Sheet().SetCol(column);
    grid->Sheet().SetRow(row);
    grid->Sheet().SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
    if (column == 0)
    {
        grid->SetCellText(0, row, " ");
        return;
    }
    if (column == LABEL_COLUMN)
    {
        if (row == PREDICTED_ROW)
        {
            grid->SetCellKind(column, row, QVXEffortGrid::StaticCell);
            grid->SetCellText(column, row, QVXPFLoadString(IDS_PF_PRED));
            grid->SetCellColors(column, row, YELLOW, BLACK);
            grid->SetLocked(column, row, true);
        }
        else if (effort->GetEffortArtificial() != 0)
        {
            grid->SetCellKind(column, row, QVXEffortGrid::StaticCell);
            grid->SetCellText(column, row, "");
            grid->SetCellColors(column, row, LIGHT_GREY, BLACK);
            grid->SetLocked(column, row, true);
        }
        else
        {
            grid->SetCellKind(column, row, QVXEffortGrid::CheckBoxCell);
            grid->SetCellColors(column, row, WHITE, BLACK);
            grid->SetLocked(column, row, Efforts()->GetStateFlag() == 0);
            // OnGridButtonClicked ignores ticks while this flag is set. The former value is put
            // back rather than false, because AddNewEffortRows raises the flag around a whole row.
            const bool writing = m_gridWriting;
            m_gridWriting = true;
            grid->SetCellText(column, row, effort->IsSelected(0) ? "1" : "0");
            m_gridWriting = writing;
        }
        return;
    }
    if (column <= LastVariableColumn())
        FillEffortGrid(grid, column, row, effort, Efforts(), TestType());
}

void QVXEffortGridPage::RefreshEffortRow(int row)
{
    // Stops before the index column, which tells which effort the row shows.
    for (int column = 0; column < EffortIndexColumn(); ++column)
        RefreshEffortCell(row, column);
}

// Starts at the predicted row, so the header keeps its list. Stage rows lead to no effort and are
// passed over.
void QVXEffortGridPage::RefreshEffortColumn(int column)
{
    if (m_grid == nullptr)
        return;
    for (int row = PREDICTED_ROW; row <= m_grid->GetRowCount(); ++row)
        RefreshEffortCell(row, column);
}

// Reads the row's identity from the hidden index column: 0 or more is a place in the efforts
// collection, -1 a stage row (or no grid), and -2 a row without an index.
int QVXEffortGridPage::GetRowEffortIndex(int row) const
{
    if (m_grid == nullptr)
        return -1;
    const std::string text = m_grid->GetCellText(EffortIndexColumn(), row);
    // The header row holds no number: neither an effort nor a stage.
    if (text.empty())
        return -2;
    return std::atoi(text.c_str());
}

// The inverse of GetRowEffortIndex. It searches the rows, since inserted stage rows leave no fixed
// distance between row and index. A negative index is refused at the start because -1 would match
// a stage row.
int QVXEffortGridPage::GetEffortRow(int effortIndex) const
{
    if (m_grid == nullptr || effortIndex < 0 || m_grid->GetRowCount() < 2)
        return -1;
    for (int row = PREDICTED_ROW; row <= m_grid->GetRowCount(); ++row)
        if (GetRowEffortIndex(row) == effortIndex)
            return row;
    return -1;
}

// Walks the visit's log in order with a cursor on the next unmatched row. An entry for an effort
// of this test uses up one row, and a stage start inserts its row at the cursor. For a log of
// stage A, two efforts and stage B, row A goes above the two efforts, the cursor steps over A's
// best-of row, and B lands below it.
void QVXEffortGridPage::InsertStageRows()
{
    QVXEffortGrid* grid = m_grid;
    QVXPFEffortsCollection* efforts = Efforts();
    if (grid == nullptr || efforts == nullptr || m_context.visit == nullptr)
        return;
    int row = FIRST_EFFORT_ROW;
    int lastRow = grid->GetRowCount();
    std::string prefix = STAGE_OPEN;
    bool folded = false;
    std::string stageName;
    const auto advance = [&]
    {
        ++row;
        if (row > lastRow)
            return;
        // An effort row is followed by its stage's best-of row, which has no
        // entry of its own in the log.
        const QVXPFEffort* effort = RowEffort(row);
        if (effort != nullptr && effort->GetEffortArtificial() != 0 &&
            effort->GetProtocolStage().GetLabel() == stageName)
            ++row;
    };
    const QVXVisitLogEntriesCollection& log = m_context.visit->GetVisitLog();
    for (int index = 0; index < log.GetCount(); ++index)
    {
        const QVXVisitLogEntry* entry = log.GetItemAs(index);
        const int type = entry->GetType();
        // These entry types take up no row, so the cursor stays where it is.
        if (type == 2 || type == 4 || type == 5)
            continue;
        if (type == QVXVisitLogEntry::TestEffortMade)
        {
            // An effort of another test has no row in this grid and must not move the cursor.
            if (entry->GetText() != LogName())
                continue;
            // Folding hides the single efforts; the stage's best-of row is not hidden, so its
            // result can still be read.
            if (row <= lastRow)
                grid->SetRowHidden(row, folded);
        }
        else if (type == QVXVisitLogEntry::ProtocolStageStarted)
        {
            stageName = entry->GetText();
            // The operator's folding is kept by stage name in m_hiddenStages, so it outlasts a
            // rebuild of the rows.
            for (const HIDDEN_STAGE& hidden : m_hiddenStages)
                if (SameTextIgnoringCase(hidden.name, stageName))
                {
                    folded = hidden.hidden;
                    prefix = folded ? STAGE_FOLDED : STAGE_OPEN;
                }
            // The cursor can stand further down than the grid reaches; the limit puts the stage
            // directly below the last row without a gap. The grid has then grown by one row, so
            // lastRow follows.
            InsertStageRow(prefix + stageName, std::min(row, lastRow + 1));
            ++lastRow;
        }
        advance();
    }
}

void QVXEffortGridPage::InsertStageRow(const std::string& text, int row)
{
    QVXEffortGrid* grid = m_grid;
    if (grid == nullptr)
        return;
    // InsertRow refuses a place below the last row, so there the grid is lengthened instead.
    if (row > grid->GetRowCount())
        grid->SetRowCount(row);
    else
        grid->InsertRow(row);
    const int indexColumn = EffortIndexColumn();
    for (int column = LABEL_COLUMN; column <= indexColumn; ++column)
    {
        grid->SetCellKind(column, row, QVXEffortGrid::StaticCell);
        grid->SetCellColors(column, row, CYAN, BLACK);
        grid->SetLocked(column, row, true);
    }
    grid->SetCellText(LABEL_COLUMN, row, text);
    grid->Sheet().SetCol(LABEL_COLUMN);
    grid->Sheet().SetRow(row);
    grid->Sheet().SetTypeHAlign(QVXVTKSpreadModel::HALIGN_LEFT);
    grid->SetCellText(0, row, " ");
    // This text makes GetRowEffortIndex report a stage row, by which OnGridClick recognises a
    // click that folds.
    grid->SetCellText(indexColumn, row, "-1");
    FitLabelColumn(row);
}

void QVXEffortGridPage::FitLabelColumn(int row)
{
    // A stage's name is never cut: the label column widens to it in the
    // cell's own font.
    QVXEffortGrid* grid = m_grid;
    const QVXVTKSpreadModel::Cell* cell = grid->Sheet().CellAt(LABEL_COLUMN, row);
    if (cell == nullptr)
        return;
    const QFontMetrics metrics(
        grid->model()->data(grid->model()->index(row, LABEL_COLUMN), Qt::FontRole).value<QFont>());
    const int neededTwips =
        (metrics.horizontalAdvance(QString::fromStdString(cell->text)) + CELL_PADDING_PIXELS) *
        QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    // A column that is wide enough stays as it is, so after several stages the width fits the
    // longest name.
    if (neededTwips > grid->Sheet().ColumnWidthTwips(LABEL_COLUMN))
        grid->Sheet().SetColWidth(LABEL_COLUMN, neededTwips);
}

// Gives a row the colours it has off the graph. The choice must agree with the one in
// FillEffortGrid, or the row would change colour at its next refresh.
void QVXEffortGridPage::ResetGridColors(int row, int firstColumn, int lastColumn)
{
    const QVXPFEffort* effort = RowEffort(row);
    const QVXColorRef back = row == PREDICTED_ROW                                 ? YELLOW
                             : effort != nullptr && effort->GetEffortArtificial() ? LIGHT_GREY
                                                                                  : WHITE;
    for (int column = firstColumn; column <= lastColumn; ++column)
        m_grid->SetCellColors(column, row, back, BLACK);
}

// The effort must be on the graph already, since its colour there is the background.
void QVXEffortGridPage::ColorPlottedRow(int row, QVXPFEffort* effort)
{
    for (int column = FIRST_VARIABLE_COLUMN; column <= LastVariableColumn(); ++column)
        m_grid->SetCellColors(column, row, effort->GetGraphColor(), WHITE);
}

// Takes a plotted effort off the graph or puts one on it. Clicks outside the variable columns, on
// the header or on a stage row do nothing.
void QVXEffortGridPage::TogglePlot(int column, int row)
{
    if (m_grid == nullptr || column < FIRST_VARIABLE_COLUMN || column > LastVariableColumn() ||
        row < PREDICTED_ROW || GetRowEffortIndex(row) < 0)
        return;
    QVXPFEffort* effort = RowEffort(row);
    if (effort == nullptr)
        return;
    const int lastVariable = LastVariableColumn();
    if (effort->GetGraphColorIndex() >= 0)
    {
        // The graph is told by colour index which curve to remove, so the index must not be reset
        // before this call.
        GraphRemoveEffort(effort->GetGraphColorIndex());
        GraphDraw();
        effort->SetGraphColorIndex(-1);
        ResetGridColors(row, FIRST_VARIABLE_COLUMN, lastVariable);
        return;
    }
    BeforePlot(row);
    // A negative result says why the effort was not added: -3 already plotted, -2 its data are
    // missing, -1 no room left. The first two end with a message and leave the row as it is.
    const int result = GraphAddEffort(effort);
    if (result == -3)
    {
        QVXMessageBox(QVXPFLoadString(IDS_PF_ALREADY_PLOTTED), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    if (result == -2)
    {
        QVXMessageBox(QVXPFLoadString(IDS_PF_GRAPH_DATA_MISSING), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    if (result == -1)
    {
        // The graph is full: the first plotted effort makes room.
        for (int other = FIRST_EFFORT_ROW; other < m_grid->GetRowCount(); ++other)
        {
            QVXPFEffort* plotted = RowEffort(other);
            if (plotted == nullptr || plotted->GetGraphColorIndex() < 0)
                continue;
            GraphRemoveEffort(plotted->GetGraphColorIndex());
            plotted->SetGraphColorIndex(-1);
            ResetGridColors(other, FIRST_VARIABLE_COLUMN, lastVariable);
            break;
        }
        GraphAddEffort(effort);
    }
    GraphDraw();
    // The effort's own mark decides, not the result above, so the row is coloured after a second
    // attempt as well.
    if (effort->GetGraphColorIndex() >= 0)
        ColorPlottedRow(row, effort);
}

// Passes a tick on to the visit and redraws what it changed. The tick is read from the cell, which
// the grid updates before it signals.
void QVXEffortGridPage::OnGridButtonClicked(int column, int row, int /*state*/)
{
    if (m_gridWriting || m_grid == nullptr || m_context.visit == nullptr)
        return;
    if (column != LABEL_COLUMN || row < FIRST_EFFORT_ROW)
        return;
    const bool ticked = m_grid->GetCellText(column, row) == "1";
    // Stays -1 unless the selection also changed another effort, whose index then comes back and
    // whose row is redrawn too.
    int changed = -1;
    m_context.visit->SelectEffort(TestType(), GetRowEffortIndex(row), changed, ticked, 0);
    // The box is drawn again from the effort's own selection, so it shows what the visit accepted
    // rather than what was clicked.
    RefreshEffortRow(row);
    if (changed >= 0)
    {
        RefreshEffortRow(GetEffortRow(changed));
        const QVXPFEffort* other = Efforts()->GetItem(changed);
        // A change to an effort of this type redraws the variable columns in all rows, not just in
        // its own.
        if (other != nullptr && other->GetEffortTypeID() == QVXPFEffort::KindPre)
            for (int valueColumn = FIRST_VARIABLE_COLUMN; valueColumn <= LastVariableColumn(); ++valueColumn)
                RefreshEffortColumn(valueColumn);
    }
    LayoutGridAndGraph(m_grid, ReviewGraph(), FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LastVariableColumn());
}

void QVXEffortGridPage::OnGridComboChanged(int column, int row)
{
    if (m_grid == nullptr || row != HEADER_ROW || column < FIRST_VARIABLE_COLUMN ||
        column > LastVariableColumn())
        return;
    // The grid has already stored the new choice, and FillEffortGrid reads it from the header for
    // each cell of the column.
    RefreshEffortColumn(column);
    LayoutGridAndGraph(m_grid, ReviewGraph(), FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                       LastVariableColumn());
    if (OperatingMode() == 1)
    {
        const int entry = m_grid->GetDropDownSelection(column, row);
        // The entry is shifted by the blank one, so entry 1 stores the id of variable 0. A blank
        // choice is stored as -1, which SetupEffortGrid turns into an empty column.
        StoreColumnVariableId(column, entry >= 1 ? m_variables.GetVariableId(entry - 1) : -1);
    }
}

// Sorts the click by place: a stage row folds or unfolds, the header's label cell moves to the
// next display mode, and the rest goes to OnEffortCellClick.
void QVXEffortGridPage::OnGridClick(int column, int row)
{
    if (m_grid == nullptr)
        return;
    if (GetRowEffortIndex(row) == -1)
    {
        const std::string text = m_grid->GetCellText(LABEL_COLUMN, row);
        const std::string prefix = text.substr(0, STAGE_PREFIX_LENGTH);
        // The text is the prefix followed by the stage name; a text no longer than the prefix
        // gives an empty name.
        const std::string name = text.size() > STAGE_PREFIX_LENGTH ? text.substr(STAGE_PREFIX_LENGTH) : "";
        // The prefix shows the present state, so a stage marked as folded is opened and any other
        // is folded.
        const bool fold = !SameTextIgnoringCase(prefix, STAGE_FOLDED);
        for (HIDDEN_STAGE& stage : m_hiddenStages)
            if (SameTextIgnoringCase(stage.name, name))
                stage.hidden = fold;
        m_grid->SetCellText(LABEL_COLUMN, row, (fold ? STAGE_FOLDED : STAGE_OPEN) + name);
        // The grid's last row keeps its state.
        for (int below = row + 1; below < m_grid->GetRowCount(); ++below)
        {
            // The next stage row ends this stage's rows.
            if (GetRowEffortIndex(below) == -1)
                break;
            const QVXPFEffort* effort = RowEffort(below);
            // The best-of row stays in sight when its stage is folded, as in InsertStageRows.
            if (effort != nullptr && effort->GetEffortArtificial() == 0)
                m_grid->SetRowHidden(below, fold);
        }
        return;
    }
    if (column == LABEL_COLUMN && row == HEADER_ROW)
    {
        CycleDisplayMode(true);
        // A mode the technician turned to stays theirs, whatever a later
        // version's default.
        if (m_context.settings != nullptr)
            m_context.settings->MarkChosen("Stravo\\General", "nDataDisplayMode");
        LayoutGridAndGraph(m_grid, ReviewGraph(), FIRST_COLUMN_TWIPS, FIRST_VARIABLE_COLUMN,
                           LastVariableColumn());
        return;
    }
    OnEffortCellClick(column, row);
}

// Moves to the next mode and writes its label: absolute, percent predicted, predicted then change,
// and back to absolute. Percent change is left for absolute and is not entered from here. A mode
// the switch does not know stays and is labelled "?".
void QVXEffortGridPage::CycleDisplayMode(bool refresh)
{
    if (m_grid == nullptr)
        return;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetCol(LABEL_COLUMN);
    sheet.SetRow(HEADER_ROW);
    sheet.SetFontSize(HEADER_FONT_POINTS);
    sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
    m_grid->SetCellColors(LABEL_COLUMN, HEADER_ROW, LIGHT_GREY, RED);
    std::string label = "?";
    switch (m_displayMode)
    {
    case MODE_ABSOLUTE:
        m_displayMode = MODE_PERCENT_PREDICTED;
        label = QVXPFLoadString(IDS_PF_MODE_PERCENT_PREDICTED);
        break;
    case MODE_PERCENT_PREDICTED:
        m_displayMode = MODE_PREDICTED_THEN_CHANGE;
        label = QVXPFLoadString(IDS_PF_MODE_PREDICTED_CHANGE);
        break;
    case MODE_PERCENT_CHANGE:
    case MODE_PREDICTED_THEN_CHANGE:
        m_displayMode = MODE_ABSOLUTE;
        label = QVXPFLoadString(IDS_PF_MODE_ABSOLUTE);
        break;
    default:
        break;
    }
    m_grid->SetCellText(LABEL_COLUMN, HEADER_ROW, label);
    // The new mode goes into the settings at once, also when SetupEffortGrid calls this.
    if (m_context.settings != nullptr)
        m_context.settings->General.nDataDisplayMode = m_displayMode;
    // The predicted row is left out because its values do not depend on the mode.
    if (refresh)
        for (int row = FIRST_EFFORT_ROW; row <= m_grid->GetRowCount(); ++row)
            RefreshEffortRow(row);
}

// Redraws the values just for the mode in which an effort's stage decides how its cells are worked
// out.
void QVXEffortGridPage::RefreshModeColumns()
{
    if (m_displayMode != MODE_PREDICTED_THEN_CHANGE)
        return;
    for (int column = FIRST_VARIABLE_COLUMN; column <= LastVariableColumn(); ++column)
        RefreshEffortColumn(column);
}

// Adds the rows for a new effort and the best-of effort behind it, and returns the new effort's
// row, or -1 without a grid or efforts. Both must already be the last two entries of the
// collection, since their indexes are taken from its count.
int QVXEffortGridPage::AddNewEffortRows()
{
    QVXEffortGrid* grid = m_grid;
    QVXPFEffortsCollection* efforts = Efforts();
    if (grid == nullptr || efforts == nullptr)
        return -1;
    int row = grid->GetRowCount();
    bool newRow = false;
    // A grid without effort rows, or one that ends in a stage row, needs two new rows. Otherwise
    // the last row, until now the best-of row, is reused for the effort and the best-of effort
    // moves to the row below.
    if (row < FIRST_EFFORT_ROW)
    {
        row = FIRST_EFFORT_ROW;
        newRow = true;
    }
    else if (GetRowEffortIndex(row) == -1)
    {
        ++row;
        newRow = true;
    }
    grid->SetRowCount(row + 1);
    const int indexColumn = EffortIndexColumn();
    // A reused row already has the right index: with 7 efforts it held 6, and with 8 the new
    // effort is 8 - 2 = 6 while the row below gets 7.
    if (newRow)
        grid->SetCellText(indexColumn, row, std::to_string(efforts->GetCount() - 2));
    grid->SetCellText(indexColumn, row + 1, std::to_string(efforts->GetCount() - 1));
    const bool writing = m_gridWriting;
    // Raised for both rows so that no check box written here is taken for a tick by the operator.
    m_gridWriting = true;
    RefreshEffortRow(row);
    RefreshEffortRow(row + 1);
    m_gridWriting = writing;
    ScrollGridToEnd(grid);
    return row;
}
