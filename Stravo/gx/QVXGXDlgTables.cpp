// The breath-by-breath and summary tables of the gas-exchange test screen
// and its reactions to the graph's edits.
#include "QVXGXDlg.h"

#include "QVXEffortGrid.h"
#include "QVXGXStrings.h"

#include "QVXAssert.h"
#include "QVXGXCtrl.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"
#include "QVXVariable.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr QVXColorRef GREY = QVXRGB(220, 220, 220);
constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
constexpr QVXColorRef BLACK = 0;
constexpr QVXColorRef ORANGE = QVXRGB(255, 165, 0);
constexpr float SUMMARY_POINTS = 12.0F;
// The derived data's empty value is a float: widened, it is not the
// decimal literal 3.4028235e38.
constexpr double EMPTY_VALUE = QVXGXDerivedData::EMPTY;
// Row 1 holds the type choosers, so the other 40 rows match m_layout.nSummaryRowVarID[row - 2]. In
// the same way column 1 holds the row choosers and the other seven match
// nSummaryColDataTypeID[column - 2].
constexpr int SUMMARY_ROWS = 41;
constexpr int SUMMARY_COLUMNS = 8;

// An entry's position is its meaning: FillSummaryCell adds it to SUMMARY_TYPE_BASE to get the type
// it asks the derived data for, and the layout stores the same position. Inserting or reordering
// entries would therefore shift the types of stored columns and the ids tested in
// IsPercentSummaryType.
const char* const SUMMARY_TYPES[] = {"",
                                     "Pred",
                                     "Rest",
                                     "AT",
                                     "RC",
                                     "V02Max",
                                     "Work Max",
                                     "Max Value",
                                     "VO2Max/Pred",
                                     "WorkMax/Pred",
                                     "AT/ VO2Max",
                                     "AT/Pred",
                                     "AT/Work Max",
                                     "RC/VO2 Max",
                                     "RC/Pred",
                                     "RC/WorkMax",
                                     "Min Value",
                                     "Std Dev Value",
                                     "Mean Value",
                                     "Mean/Pred",
                                     "Mean in Fat Zone",
                                     "RER = 1",
                                     "Fat Max",
                                     "VO2maxE"};
// Headings follow the variables in the row list, so heading n is selection m_variableCount + n.
// The order has to agree with the numbers SummaryHeadingOf returns; the assertion below guards the
// count only.
const char* const SECTION_HEADINGS[] = {"---WORK---",    "---VENTILATION---", "---O2 CONSUMPTION---",
                                        "---CARDIAC---", "---V/Q---",         "---PERCEIVED EXERTION---"};
static_assert(std::size(SECTION_HEADINGS) == QVXGXDlgSettings::SummaryHeadingCount);
// Same order as the breaths array in InsertMarkerRows. The shared index also picks the slot in
// m_nMarkRow and m_bMarkShown.
const int MARKER_LABELS[] = {IDS_GX_MARK_START_EXERCISE, IDS_GX_MARK_START_RECOVERY, IDS_GX_MARK_AT,
                             IDS_GX_MARK_RC, IDS_GX_MARK_VO2_MAX};

// Ratio types are printed without decimals and without unit conversion, and they leave the time
// variables blank.
bool IsPercentSummaryType(int type)
{
    return (type >= 10208 && type <= 10215) || type == 10219;
}

// The width (twips) a drop-down cell needs to show its chosen entry whole:
// the entry in the list's own font, with the list's frame and arrow.
int DropDownWidthTwips(const QVXEffortGrid& grid, int column, int row)
{
    // indexWidget gives null for a cell without a widget of its own; the grid's font and style
    // then stand in. The 1-based cell numbers go to the model unchanged, as they do in setSpan.
    const QWidget* list = grid.indexWidget(grid.model()->index(row, column));
    const QWidget& owner = list != nullptr ? *list : static_cast<const QWidget&>(grid);
    const QFontMetrics metrics(owner.font());
    const QSize text(metrics.horizontalAdvance(QString::fromStdString(grid.GetCellText(column, row))),
                     metrics.height());
    // The style works out the frame and arrow from this option, so a change of platform style or
    // font needs no change here.
    QStyleOptionComboBox option;
    option.initFrom(&owner);
    option.editable = false;
    option.frame = true;
    const QSize needed = owner.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &owner);
    // Qt measures in pixels, while the sheet stores its column widths in twips.
    return needed.width() * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
}

// Widens the column to the widest chosen entry of its drop-down cells in
// the rows given; a wider stored width stays.
void FitDropDownColumn(QVXEffortGrid& grid, int column, int firstRow, int lastRow)
{
    // Stays 0 when no drop-down in the rows has a visible choice, and the column then keeps its
    // width. The column is never narrowed here, so choosing a shorter entry leaves it as wide as
    // before.
    int needed = 0;
    for (int row = firstRow; row <= lastRow; ++row)
        if (grid.GetCellKind(column, row) == QVXEffortGrid::DropDownCell &&
            !grid.GetCellText(column, row).empty())
            needed = std::max(needed, DropDownWidthTwips(grid, column, row));
    if (needed > grid.Sheet().ColumnWidthTwips(column))
        grid.Sheet().SetColWidth(column, needed);
}

// A variable as its lists show it: its name, then its units in parentheses.
std::string VariableEntry(const QVXVariable& variable)
{
    const std::string units = variable.GetUnitsText();
    return variable.GetUserName() + (units.empty() ? "" : " (" + units + ")");
}

// The format must take exactly one int. snprintf cuts a message that would not fit the 80 bytes.
void Report(const char* format, int value)
{
    char message[80];
    std::snprintf(message, sizeof message, format, value);
    ReportAssertFailure(0, __FILE__, __LINE__, message);
}
} // namespace

// Turns decimal minutes into m:ss, so 2.5 becomes 2:30.
std::string QVXGXDlg::MinutesText(double minutes)
{
    int whole = int(minutes);
    int seconds = int(std::lround((minutes - whole) * 60.0));
    // Rounding can reach a full minute: 1.9999 gives whole 1 and lround(59.994) = 60, which has to
    // carry to 2:00 instead of printing 1:60.
    if (seconds >= 60)
    {
        seconds = 0;
        ++whole;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole, seconds);
    return text;
}

// The raw value decides whether the cell is blank, and displayValue is only what gets printed.
// Times are formatted from the raw minutes, so a unit conversion does not touch them.
std::string QVXGXDlg::BreathCellText(int variableId, double value, int decimals, double displayValue)
{
    // For these variables 0 is a real reading and is printed; for the others 0 counts as nothing
    // measured. The empty value blanks the cell for both groups.
    const bool alwaysShown = variableId == VAR_GRADE || variableId == 1071 || variableId == VAR_SPEED ||
                             variableId == VAR_WORK || variableId == VAR_RPM;
    if (value >= EMPTY_VALUE || (value == 0.0 && !alwaysShown))
        return std::string();
    if (variableId == VAR_ELAPSED_MINUTES || variableId == VAR_TIME_MINUTES)
        return MinutesText(value);
    return FormatLocaleDecimal(decimals, displayValue, false);
}

// Like BreathCellText, but with a shorter list of variables whose 0 is shown, and with the percent
// rule: a ratio of times has no m:ss form and stays blank, and other ratios drop the variable's
// own decimals.
std::string QVXGXDlg::SummaryCellText(int variableId, double value, int decimals, bool percentType,
                                      double displayValue)
{
    // A value that could not be computed stays empty, work's too.
    const bool alwaysShown = variableId == 1071 || variableId == VAR_WORK;
    if (value >= EMPTY_VALUE || (value == 0.0 && !alwaysShown))
        return std::string();
    if (variableId == VAR_ELAPSED_MINUTES || variableId == VAR_TIME_MINUTES)
        return percentType ? std::string() : MinutesText(value);
    return FormatLocaleDecimal(percentType ? 0 : decimals, displayValue, false);
}

// Selection 0 is the blank entry, so selection n is variable n - 1. Section headings lie above
// m_variableCount and give null like the blank one, which is why callers have to test the result.
const QVXVariable* QVXGXDlg::VariableAtSelection(int selection) const
{
    if (selection < 1 || selection > m_variableCount)
        return nullptr;
    return m_variables.GetItemAs(selection - 1);
}

// -1 stands for a blank or heading selection.
int QVXGXDlg::VariableIdAtSelection(int selection) const
{
    const QVXVariable* variable = VariableAtSelection(selection);
    return variable != nullptr ? variable->GetVariableId() : -1;
}

int QVXGXDlg::VariableDecimalsAtSelection(int selection) const
{
    const QVXVariable* variable = VariableAtSelection(selection);
    return variable != nullptr ? variable->GetDecimals() : 0;
}

// Row 1 holds the choosers of the breath table, so a column's variable is read from the grid
// itself and not from the layout.
int QVXGXDlg::BxBVariableSelection(int column) const
{
    return m_gridBxB->GetDropDownSelection(column, 1);
}

std::vector<std::string> QVXGXDlg::BreathChoiceList() const
{
    // Entry 0 is empty: no variable. The name leads, so that a heading
    // reads whole in its column.
    std::vector<std::string> entries{""};
    for (int index = 0; index < m_variableCount; ++index)
        entries.push_back(VariableEntry(*m_variables.GetItemAs(index)));
    return entries;
}

// Headings go after the variables so that selections 1 to m_variableCount mean the same here as in
// BreathChoiceList, and VariableAtSelection serves both tables.
std::vector<std::string> QVXGXDlg::SummaryRowList() const
{
    std::vector<std::string> entries{""};
    for (int index = 0; index < m_variableCount; ++index)
        entries.push_back(VariableEntry(*m_variables.GetItemAs(index)));
    for (const char* heading : SECTION_HEADINGS)
        entries.emplace_back(heading);
    return entries;
}

// Builds the chooser row only; the breath rows come with RefillBreathTable, which reads each
// column's variable from these drop-downs. The choosers must therefore be set up before that fill.
void QVXGXDlg::SetupBreathTable()
{
    QVXEffortGrid* grid = m_gridBxB;
    grid->SetColumnCount(QVXGXDlgSettings::BxBColumnCount);
    grid->SetRowCount(1);
    const std::vector<std::string> entries = BreathChoiceList();
    for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
    {
        grid->SetCellKind(column, 1, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(column, 1, m_variableCount > 0 ? entries : std::vector<std::string>{});
        grid->SetCellColors(column, 1, GREY, BLACK);
        if (m_variableCount > 0)
        {
            // FindVariable returns a 0-based position, and the blank entry at the front shifts it
            // by one. A stored variable that is not in the list falls back to blank.
            const int position = m_variables.FindVariable(m_layout.nBxBColVarID[size_t(column - 1)]);
            grid->ChooseDropDownEntry(column, 1, position >= 0 ? position + 1 : 0);
        }
        // The stored width goes in first because FitDropDownColumn compares against the current
        // one. A stored width of 0 or less leaves the column's existing width as the starting
        // point.
        const int width = m_layout.nBxBColWidth[size_t(column - 1)];
        if (width > 0)
            grid->Sheet().SetColWidth(column, width);
        FitDropDownColumn(*grid, column, 1, 1);
    }
}

// Sets up the choosers along the top and down the left side from the layout. The value cells are
// filled separately by RefreshSummaryTable, which reads the choosers back.
void QVXGXDlg::SetupSummaryTable()
{
    QVXEffortGrid* grid = m_gridSummary;
    grid->SetColumnCount(SUMMARY_COLUMNS);
    grid->SetRowCount(SUMMARY_ROWS);
    grid->SetCellColors(1, 1, GREY, BLACK);
    const std::vector<std::string> types(std::begin(SUMMARY_TYPES), std::end(SUMMARY_TYPES));
    for (int column = 2; column <= SUMMARY_COLUMNS; ++column)
    {
        grid->SetCellKind(column, 1, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(column, 1, types);
        grid->SetCellColors(column, 1, GREY, BLACK);
        // A negative stored type is taken as the blank entry, which leaves the column empty.
        grid->ChooseDropDownEntry(column, 1, std::max(0, m_layout.nSummaryColDataTypeID[size_t(column - 2)]));
    }
    const std::vector<std::string> rows = SummaryRowList();
    for (int row = 2; row <= SUMMARY_ROWS; ++row)
    {
        grid->SetCellKind(1, row, QVXEffortGrid::DropDownCell);
        grid->SetDropDownEntries(1, row, rows);
        grid->SetCellColors(1, row, GREY, BLACK);
        if (m_variableCount == 0)
            continue;
        // A stored row is either a variable id or a code for a section heading. The heading test
        // comes first, so a heading code is not looked up as a variable.
        const int entry = m_layout.nSummaryRowVarID[size_t(row - 2)];
        int selection = 0;
        // With 30 variables the list is blank, 1 to 30 for the variables and 31 to 36 for the
        // headings, so heading 2 becomes selection 32.
        if (const int heading = QVXGXDlgSettings::SummaryHeadingOf(entry); heading > 0)
            selection = m_variableCount + heading;
        else if (entry > 0)
        {
            const int position = m_variables.FindVariable(entry);
            selection = position >= 0 ? position + 1 : 0;
        }
        // A heading number beyond the known headings would point past the list, so the row becomes
        // blank instead.
        if (selection >= int(rows.size()))
            selection = 0;
        grid->ChooseDropDownEntry(1, row, selection);
    }
    for (int column = 1; column <= SUMMARY_COLUMNS; ++column)
    {
        const int width = m_layout.nSummaryColWidth[size_t(column - 1)];
        if (width > 0)
            grid->Sheet().SetColWidth(column, width);
    }
    // Comes after the stored widths so that it can widen a column whose stored width would cut its
    // chosen entry.
    FitSummaryHeaders();
}

// The choosers lie in different places: column 1 has them in rows 2 and down, the other columns in
// row 1 alone.
void QVXGXDlg::FitSummaryHeaders()
{
    FitDropDownColumn(*m_gridSummary, 1, 2, SUMMARY_ROWS);
    for (int column = 2; column <= SUMMARY_COLUMNS; ++column)
        FitDropDownColumn(*m_gridSummary, column, 1, 1);
}

// Rebuilds all breath rows in two passes. The marker rows are placed first, because FillBxBCell
// needs their final positions to tell which breath a row shows; only then are the columns filled.
void QVXGXDlg::RefillBreathTable()
{
    m_nMarkRowsInserted = 0;
    m_gridBxB->setUpdatesEnabled(false);
    // Spans left from earlier marker rows would otherwise hide cells that now belong to breaths.
    m_gridBxB->clearSpans();
    m_gridBxB->SetRowCount(m_nBreathCount + 1);
    // The shown flags must be cleared along with the rows, or InsertMarkerRows would take the
    // markers as already placed and skip them.
    m_nMarkRow.fill(-1);
    m_bMarkShown.fill(false);
    for (int breath = 0; breath < m_nBreathCount; ++breath)
        InsertMarkerRows(breath);
    for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
        RefreshBxBColumn(column);
    m_gridBxB->setUpdatesEnabled(true);
}

bool QVXGXDlg::IsMarkerScript() const
{
    return !IsResting();
}

// Adds the marker rows due at or before this breath. Nothing is shifted: the table grows by one
// row at its end and the marker overwrites its computed row, so the breath cells have to be filled
// afterwards. Calls must come in rising breath order, since the row number counts the markers
// placed so far.
void QVXGXDlg::InsertMarkerRows(int breath)
{
    if (breath < 0 || !IsMarkerScript())
        return;
    // A start that falls on the last breath is set to 0, which gets no marker row below.
    const int last = m_derived.GetBreathCount() - 1;
    int exerciseStart = m_derived.GetExerciseStartBreath();
    if (exerciseStart == last)
        exerciseStart = 0;
    int recoveryStart = m_derived.GetRecoveryStartBreath();
    if (recoveryStart == last)
        recoveryStart = 0;
    const int breaths[] = {exerciseStart, recoveryStart, m_derived.GetATBreath(), m_derived.GetRCBreath(),
                           m_derived.GetMaxVO2Breath()};
    for (size_t marker = 0; marker < std::size(breaths); ++marker)
    {
        // The flag keeps a marker from appearing twice when later breaths are passed in. Breath 0
        // or less means no marker.
        if (m_bMarkShown[marker] || breaths[marker] <= 0 || breaths[marker] > breath)
            continue;
        m_bMarkShown[marker] = true;
        m_gridBxB->SetRowCount(m_gridBxB->GetRowCount() + 1);
        ++m_nMarkRowsInserted;
        // Without markers breath b stands in row b + 2. For the first marker at breath 10 the
        // count is now 1, so it takes row 1 + 10 + 1 = 12 and breath 10 moves to row 13. A second
        // marker on the same breath takes row 13, in the order of the array.
        m_nMarkRow[marker] = m_nMarkRowsInserted + breath + 1;
        WriteMarkerRow(m_nMarkRow[marker], MARKER_LABELS[marker]);
    }
}

// Clears every cell but the first, since the row may still hold a breath's values from an earlier
// fill.
void QVXGXDlg::WriteMarkerRow(int row, int labelId)
{
    for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
    {
        m_gridBxB->SetCellKind(column, row, QVXEffortGrid::StaticCell);
        m_gridBxB->SetCellColors(column, row, ORANGE, BLACK);
        m_gridBxB->SetCellText(column, row, column == 1 ? QVXGXLoadString(labelId) : std::string());
    }
    // The sheet's font setting applies to the cell chosen by SetCol and SetRow, so both must come
    // before it.
    m_gridBxB->Sheet().SetCol(1);
    m_gridBxB->Sheet().SetRow(row);
    m_gridBxB->Sheet().SetFontBold(true);
    // The label runs on over the row's empty cells, so a narrow first
    // column never cuts it.
    m_gridBxB->setSpan(row, 1, 1, QVXGXDlgSettings::BxBColumnCount);
}

bool QVXGXDlg::IsMarkerRow(int row) const
{
    return std::find(m_nMarkRow.begin(), m_nMarkRow.end(), row) != m_nMarkRow.end();
}

// Unplaced markers hold -1, which is less than every table row and would be counted without the
// explicit test.
int QVXGXDlg::CountMarkerRowsBefore(int row) const
{
    int count = 0;
    for (int marker : m_nMarkRow)
        if (marker != -1 && marker < row)
            ++count;
    return count;
}

// Meant for rows from 2 down, since it turns the cell into a static one and row 1 holds the
// choosers. Kind, colors and weight are set again each time because the row may have been a marker
// row before the last refill.
void QVXGXDlg::FillBxBCell(int row, int column)
{
    if (!m_derived.IsInitialized() || IsMarkerRow(row) || m_variableCount == 0)
        return;
    const int selection = BxBVariableSelection(column);
    const QVXVariable* variable = VariableAtSelection(selection);
    m_gridBxB->SetCellKind(column, row, QVXEffortGrid::StaticCell);
    m_gridBxB->SetCellColors(column, row, WHITE, BLACK);
    m_gridBxB->Sheet().SetCol(column);
    m_gridBxB->Sheet().SetRow(row);
    m_gridBxB->Sheet().SetFontBold(false);
    if (variable == nullptr)
    {
        m_gridBxB->SetCellText(column, row, "");
        return;
    }
    // Takes off the markers above, the chooser row and the 1-based start. With markers in rows 5
    // and 20, row 25 shows breath 25 - 2 - 2 = 21.
    const int breath = row - CountMarkerRowsBefore(row) - 2;
    // A time window without a breath shows its time alone: its work is
    // empty, not a load of 0.
    const double value = m_derived.GetBreathValue(breath, variable->GetVariableId(), true);
    m_gridBxB->SetCellText(column, row,
                           BreathCellText(variable->GetVariableId(), value, variable->GetDecimals(),
                                          variable->ToDisplayUnits(value)));
}

void QVXGXDlg::RefreshBxBRow(int row)
{
    if (row < 0)
    {
        Report("Invalid BxB row: %d.", row);
        return;
    }
    for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
        FillBxBCell(row, column);
}

// Starts at row 2 to leave the chooser alone; marker rows within the range are skipped by
// FillBxBCell.
void QVXGXDlg::RefreshBxBColumn(int column)
{
    if (column < 0)
    {
        Report("Invalid BxB column: %d.", column);
        return;
    }
    for (int row = 2; row <= m_gridBxB->GetRowCount(); ++row)
        FillBxBCell(row, column);
}

// Only a new choice in row 1 matters. The cells FillBxBCell writes lie below it, so a change
// reported for them starts no further refresh.
void QVXGXDlg::OnBxBCellChanged(int column, int row)
{
    if (row == 1 && column >= 1 && column <= QVXGXDlgSettings::BxBColumnCount)
    {
        FitDropDownColumn(*m_gridBxB, column, 1, 1);
        RefreshBxBColumn(column);
    }
}

// Crosses the row's variable with the column's type. A blank chooser on either side gives an empty
// cell, and so does a heading row, which passes the selection test but has no variable and gets
// the empty value.
void QVXGXDlg::FillSummaryCell(int row, int column)
{
    if (!m_derived.IsInitialized())
    {
        m_gridSummary->SetCellText(column, row, "");
        return;
    }
    if (m_variableCount == 0)
        return;
    const int selection = m_gridSummary->GetDropDownSelection(1, row);
    const QVXVariable* variable = VariableAtSelection(selection);
    const int typeIndex = m_gridSummary->GetDropDownSelection(column, 1);
    m_gridSummary->SetCellKind(column, row, QVXEffortGrid::StaticCell);
    m_gridSummary->SetCellColors(column, row, WHITE, BLACK);
    m_gridSummary->Sheet().SetCol(column);
    m_gridSummary->Sheet().SetRow(row);
    m_gridSummary->Sheet().SetFontSize(SUMMARY_POINTS);
    m_gridSummary->Sheet().SetFontBold(true);
    if (selection < 1 || typeIndex <= 0)
    {
        m_gridSummary->SetCellText(column, row, "");
        return;
    }
    const int id = variable != nullptr ? variable->GetVariableId() : -1;
    const int decimals = variable != nullptr ? variable->GetDecimals() : 0;
    const int type = SUMMARY_TYPE_BASE + typeIndex;
    const double value = variable != nullptr ? m_derived.GetSummaryValue(id, type) : EMPTY_VALUE;
    const bool percent = IsPercentSummaryType(type);
    // A ratio has no unit to convert, and the empty value is passed on unconverted.
    const double display =
        percent || variable == nullptr || value >= EMPTY_VALUE ? value : variable->ToDisplayUnits(value);
    m_gridSummary->SetCellText(column, row, SummaryCellText(id, value, decimals, percent, display));
}

void QVXGXDlg::RefreshSummaryRow(int row)
{
    if (row < 0)
    {
        Report("Invalid summary row: %d.", row);
        return;
    }
    for (int column = 2; column <= SUMMARY_COLUMNS; ++column)
        FillSummaryCell(row, column);
}

void QVXGXDlg::RefreshSummaryColumn(int column)
{
    if (column < 0)
    {
        Report("Invalid summary column: %d.", column);
        return;
    }
    for (int row = 2; row <= SUMMARY_ROWS; ++row)
        FillSummaryCell(row, column);
}

// Painting is held back until all columns are filled, so the table is redrawn once and not cell by
// cell.
void QVXGXDlg::RefreshSummaryTable()
{
    m_gridSummary->setUpdatesEnabled(false);
    for (int column = 2; column <= SUMMARY_COLUMNS; ++column)
        RefreshSummaryColumn(column);
    m_gridSummary->setUpdatesEnabled(true);
}

// A type chooser affects its column and a row chooser its row. The corner cell and the value cells
// match neither branch, so filling values does not lead back here.
void QVXGXDlg::OnSummaryCellChanged(int column, int row)
{
    if (row == 1 && column >= 2 && column <= SUMMARY_COLUMNS)
    {
        FitDropDownColumn(*m_gridSummary, column, 1, 1);
        RefreshSummaryColumn(column);
    }
    else if (column == 1 && row >= 2 && row <= SUMMARY_ROWS)
    {
        FitDropDownColumn(*m_gridSummary, 1, row, row);
        RefreshSummaryRow(row);
    }
}

// A call that arrives while another is being handled is dropped. An early return added between
// setting and clearing m_bAvgChangeBusy would block every later change.
void QVXGXDlg::OnAverageChanged(short type, short x, short y)
{
    if (m_bAvgChangeBusy != 0)
        return;
    m_bAvgChangeBusy = 1;
    m_avgType.SetType(type);
    m_avgType.SetX(x);
    m_avgType.SetY(y);
    ReloadDerivedData();
    // The graph's whole picture is the view's it holds; every other view
    // takes the averaging alone.
    if (std::vector<uint8_t>* own = ViewGraphBlock(m_graphView))
        *own = ReadGraphBlock();
    ApplyAveragingToLayout(m_layout, m_avgType);
    m_bAvgChangeBusy = 0;
}

// The by-hand mark is what makes FindThresholdsAgain keep this time instead of detecting a new
// one.
void QVXGXDlg::OnATChanged(int seconds)
{
    if (m_pGXTest == nullptr)
        return;
    m_pGXTest->SetModified(true);
    m_pGXTest->SetATElapsedTime(seconds);
    m_pGXTest->SetATPlacedByHand(true);
    ReloadDerivedData();
}

void QVXGXDlg::OnRCChanged(int seconds)
{
    if (m_pGXTest == nullptr)
        return;
    m_pGXTest->SetModified(true);
    m_pGXTest->SetRCElapsedTime(seconds);
    m_pGXTest->SetRCPlacedByHand(true);
    ReloadDerivedData();
}

// The exclusion handlers store the edit and set m_bDataChanged, but do not recompute the derived
// data here. An index outside the list is ignored.
void QVXGXDlg::OnExclusionChanged(short index, int start, int end)
{
    if (m_pExclusions == nullptr || index < 0 || size_t(index) >= m_pExclusions->size())
        return;
    (*m_pExclusions)[size_t(index)] = {start, end};
    m_pGXTest->SetModified(true);
    m_bDataChanged = true;
}

void QVXGXDlg::OnExclusionDeleted(short index)
{
    if (m_pExclusions == nullptr || index < 0 || size_t(index) >= m_pExclusions->size())
        return;
    // Later windows move down by one, so their indexes change with each deletion.
    m_pExclusions->erase(m_pExclusions->begin() + index);
    m_pGXTest->SetModified(true);
    m_bDataChanged = true;
}

void QVXGXDlg::OnExclusionAdded(short index, int start, int end)
{
    if (m_pExclusions == nullptr || index < 0)
        return;
    // An index past the end fills the gap with default windows: with 2 windows, index 4 gives 5,
    // where 2 and 3 are defaults and 4 is the new one. An index inside the list pushes the later
    // windows up by one.
    if (size_t(index) >= m_pExclusions->size())
    {
        m_pExclusions->resize(size_t(index) + 1);
        (*m_pExclusions)[size_t(index)] = {start, end};
    }
    else
        m_pExclusions->insert(m_pExclusions->begin() + index, QVXGXTest::TimeWindow{start, end});
    m_pGXTest->SetModified(true);
    m_bDataChanged = true;
}

// The window's end is stored as the start of recovery. While m_bRunning is set the thresholds are
// left alone and m_bDataChanged stays true; otherwise FindThresholdsAgain clears it once it has
// succeeded.
void QVXGXDlg::OnExerciseWindowChanged(int start, int end)
{
    if (m_pGXTest == nullptr)
        return;
    m_pGXTest->SetStartExerciseTime(start);
    m_pGXTest->SetStartRecoveryTime(end);
    m_pGXTest->SetModified(true);
    m_bDataChanged = true;
    if (!m_bRunning)
        FindThresholdsAgain();
}

// The derived data must be computed first, because the detectors work on it. If that fails, the
// thresholds and m_bDataChanged stay as they were.
void QVXGXDlg::FindThresholdsAgain()
{
    if (!ComputeDerivedData())
        return;
    // The window includes its start but not its end: with 120 and 600, a threshold at 120 s is
    // inside and one at 600 s is outside, as recovery begins there.
    const int start = m_pGXTest->GetStartExerciseTime();
    const int end = m_pGXTest->GetStartRecoveryTime();
    // A threshold is placed on a breath, so 0 s (the detector's none) is
    // never one placed by hand.
    auto outside = [&](int seconds) { return seconds > 0 && (seconds < start || seconds >= end); };
    // Collects the notices for hand-placed thresholds that now lie outside the window. They are
    // kept where they are and only reported, on two lines if both are affected.
    std::string kept;
    // The RC is found after the AT, whichever way the AT came.
    if (!m_pGXTest->IsATPlacedByHand())
        m_pGXTest->SetATElapsedTime(m_derived.DetectAT());
    else if (outside(m_pGXTest->GetATElapsedTime()))
        kept = QVXGXLoadString(IDS_GX_HAND_AT_OUTSIDE);
    if (!m_pGXTest->IsRCPlacedByHand())
        m_pGXTest->SetRCElapsedTime(m_derived.DetectRC());
    else if (outside(m_pGXTest->GetRCElapsedTime()))
        kept += (kept.empty() ? "" : "\n") + QVXGXLoadString(IDS_GX_HAND_RC_OUTSIDE);
    // Runs once both thresholds are stored, so the reload sees the final pair. The message waits
    // until the graph is updated and the flag cleared.
    ReloadDerivedData();
    m_graph->OnVisitChange();
    m_bDataChanged = false;
    if (!kept.empty())
        QVXMessageBox(kept, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}
