/*
 * Keeps a grid of visits that can be selected by date range, sorted by a header click and acted on
 * through one button. ReloadList drives the cycle: it loads the collection, lets the derived
 * dialog fill the grid, then sorts by the remembered column. BuildGrid must run before cells are
 * touched, and AttachListControls before a day is set, because both store pointers that are null
 * until then. Rows and columns count from 1 here and are shifted to Qt's indexes from 0 in the
 * cell and selection helpers. Sort column, order and widths live in a settings object held by
 * reference, so changes reach it directly.
 */
#include "CVisitListDlg.h"

#include "CStravoToolsApp.h"
#include "CStravoToolsStrings.h"
#include "QVXDateDlg.h"

#include "QVXFormat.h"
#include "QVXPatientVisit.h"
#include "QVXUIHooks.h"

#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace
{
// The remembered widths are in the grid's old unit, twentieths of a pixel.
constexpr int widthUnitsPerPixel = 20;
constexpr int minimumColumnPixels = 20;
// Room the grid's cells keep beside their text.
constexpr int cellPaddingPixels = 8;
// These are the values kept in nSortOrder. SortGrid tests only for 2 when it picks the direction,
// so any other stored value sorts upward.
constexpr int ascending = 1;
constexpr int descending = 2;

// A time in any status other than Valid counts as null, so a missing date and an unusable one are
// handled alike.
bool IsNull(const QVXOleDateTime& time)
{
    return time.GetStatus() != QVXOleDateTime::Status::Valid;
}

// Drops the time of day, so a visit at 15:30 on the first day of a range compares equal to that
// day's midnight instead of depending on its hour.
QVXOleDateTime DayOf(const QVXOleDateTime& time)
{
    return QVXOleDateTime(time.GetYear(), time.GetMonth(), time.GetDay(), 0, 0, 0);
}
} // namespace

CVisitListDlg::CVisitListDlg(CStravoToolsApp& app, CStravoToolsRegistry::ListSettings& list, QWidget* parent)
    : QVXTouchPage(parent), m_app(app), m_list(list)
{
}

CVisitListDlg::~CVisitListDlg() = default;

std::string CVisitListDlg::VisitDateText(const QVXOleDateTime& time, bool noSeconds)
{
    return QVXVisitTimeText(time, noSeconds);
}

// Zero-padded fields from year down to second make text order the same as time order: 28 December
// 2000, 20:58:58 becomes 20001228205858. A null time gives empty text.
std::string CVisitListDlg::VisitSortText(const QVXOleDateTime& time)
{
    if (IsNull(time))
        return {};
    return QVXFormat("%04d%02d%02d%02d%02d%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
                     time.GetHour(), time.GetMinute(), time.GetSecond());
}

// sortKeys maps a clicked column to the columns compared in turn, both numbered from 1. A column
// without an entry does not sort.
void CVisitListDlg::BuildGrid(const QRect& units, std::vector<ColumnSpec> columns,
                              std::map<int, std::vector<int>> sortKeys)
{
    m_columns = std::move(columns);
    m_sortKeys = std::move(sortKeys);
    m_grid = new QTableWidget(0, static_cast<int>(m_columns.size()), this);
    m_grid->setObjectName("grid");
    m_grid->setGeometry(Builder().Pixels(units));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a plain click toggles one row and leaves the others, so the user can add to or
    // trim what the date range selected.
    m_grid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    QStringList headers;
    for (const ColumnSpec& column : m_columns)
        headers << QString::fromUtf8(column.header);
    m_grid->setHorizontalHeaderLabels(headers);
    // A date and time as wide as any, with the cell's margins.
    const int dateTimeWidth =
        m_grid->fontMetrics().horizontalAdvance(
            QString::fromStdString(VisitDateText(QVXOleDateTime(2000, 12, 28, 20, 58, 58)))) +
        2 * m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + cellPaddingPixels;
    for (size_t column = 0; column < m_columns.size(); ++column)
    {
        m_grid->setColumnHidden(static_cast<int>(column), !m_columns[column].visible);
        // At most the first five columns get a stored width, the same five that done writes back,
        // so nWidths needs at least five entries.
        if (column >= 5)
            continue;
        // A stored 2400 gives 120 pixels, and a stored 0 is raised to 20, or to the measured text
        // width for a date column.
        const int narrowest = m_columns[column].dateTime ? dateTimeWidth : minimumColumnPixels;
        m_grid->setColumnWidth(static_cast<int>(column),
                               std::max(narrowest, m_list.nWidths[column] / widthUnitsPerPixel));
    }
    // The last column (a row's status, with a failure's file and reason)
    // takes the room the others leave.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // Header sections count from 0, so 1 is added, and row 0 tells OnGridClick that the header was
    // clicked.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { OnGridClick(section + 1, 0); });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this]() { UpdateActionButton(); });
}

void CVisitListDlg::AttachListControls(int actionId, int doneId, std::function<void()> action)
{
    m_startEdit = ControlAs<QLineEdit>(IDC_START_EDIT);
    m_endEdit = ControlAs<QLineEdit>(IDC_END_EDIT);
    m_startEdit->setReadOnly(true);
    m_endEdit->setReadOnly(true);
    connect(ControlAs<QPushButton>(IDC_START), &QPushButton::clicked, this, [this]() { PickDate(true); });
    connect(ControlAs<QPushButton>(IDC_END), &QPushButton::clicked, this, [this]() { PickDate(false); });
    m_actionButton = ControlAs<QPushButton>(actionId);
    m_actionButton->setDefault(true);
    connect(m_actionButton, &QPushButton::clicked, this, std::move(action));
    // accept ends in the virtual done, which is where the column widths are saved.
    connect(ControlAs<QPushButton>(doneId), &QPushButton::clicked, this, &QDialog::accept);
}

void CVisitListDlg::ReloadList()
{
    // The flag stops SortGrid from treating the remembered column as a second click on it, which
    // would flip the order at each reload.
    m_setUp = true;
    LoadVisitList();
    FillGrid();
    SortGrid(m_list.nSortCol);
    m_setUp = false;
}

void CVisitListDlg::PickDate(bool start)
{
    QVXDateDlg calendar(this);
    const QDate today = QDate::currentDate();
    calendar.date = QVXOleDateTime(today.year(), today.month(), today.day(), 0, 0, 0);
    if (calendar.exec() != QDialog::Accepted)
        return;
    // An accepted calendar without a valid date leaves the range as it was.
    if (IsNull(calendar.date))
    {
        QVXMessageBox(IDS_NO_SELECTED_DATE, QVX_MB_OK);
        return;
    }
    if (start)
        SetStartDay(calendar.date);
    else
        SetEndDay(calendar.date);
}

void CVisitListDlg::SetStartDay(const QVXOleDateTime& day)
{
    m_startDate = QVXOleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 0, 0, 0);
    const QDate date(day.GetYear(), day.GetMonth(), day.GetDay());
    m_startEdit->setText(QLocale::system().toString(date, QLocale::ShortFormat));
    // This sets the state of every row, so rows picked by hand outside the new range are dropped.
    SelectDateRange();
}

void CVisitListDlg::SetEndDay(const QVXOleDateTime& day)
{
    // The end is the last second of its day, so that the day itself belongs to the range.
    m_endDate = QVXOleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 23, 59, 59);
    const QDate date(day.GetYear(), day.GetMonth(), day.GetDay());
    m_endEdit->setText(QLocale::system().toString(date, QLocale::ShortFormat));
    SelectDateRange();
}

// Without an override each row counts as undated, and RowInRange then accepts it only while
// neither end of the range is set.
const QVXPatientVisit* CVisitListDlg::RowVisit(int) const
{
    return nullptr;
}

bool CVisitListDlg::RowInRange(int row) const
{
    const QVXPatientVisit* visit = RowVisit(row);
    if (visit == nullptr || IsNull(visit->GetVisitDateTime()))
        return IsNull(m_startDate) && IsNull(m_endDate);
    const QVXOleDateTime day = DayOf(visit->GetVisitDateTime());
    // An unset end leaves its side open. For 3 to 5 May, a visit on 5 May at 18:00 is reduced to
    // midnight, which is not after 5 May 23:59:59, so it is in. A start later than the end matches
    // no dated row.
    return (IsNull(m_startDate) || !(day < m_startDate)) && (IsNull(m_endDate) || !(m_endDate < day));
}

void CVisitListDlg::SelectDateRange()
{
    for (int row = 1; row <= RowCount(); ++row)
        SetRowSelected(row, RowInRange(row));
    // Needed besides the grid's signal, which does not come when no row changes its state.
    UpdateActionButton();
}

// Gives 0 before BuildGrid has made the grid, so loops over the rows do nothing then.
int CVisitListDlg::RowCount() const
{
    return m_grid != nullptr ? m_grid->rowCount() : 0;
}

void CVisitListDlg::SetRowCount(int rows)
{
    m_grid->setRowCount(rows);
}

std::string CVisitListDlg::CellText(int column, int row) const
{
    const QTableWidgetItem* item = m_grid->item(row - 1, column - 1);
    return item != nullptr ? item->text().toStdString() : std::string();
}

// Text that does not begin with a number gives 0, so an empty cell cannot be told from a real 0.
long CVisitListDlg::CellNumber(int column, int row) const
{
    return std::strtol(CellText(column, row).c_str(), nullptr, 10);
}

void CVisitListDlg::SetCellText(int column, int row, const std::string& text)
{
    QTableWidgetItem* item = m_grid->item(row - 1, column - 1);
    if (item == nullptr)
    {
        item = new QTableWidgetItem;
        // The grid takes ownership of the item, and later calls reuse it.
        m_grid->setItem(row - 1, column - 1, item);
    }
    item->setText(QString::fromStdString(text));
}

bool CVisitListDlg::IsRowSelected(int row) const
{
    return m_grid->selectionModel()->isRowSelected(row - 1, QModelIndex());
}

void CVisitListDlg::SetRowSelected(int row, bool selected)
{
    const QModelIndex index = m_grid->model()->index(row - 1, 0);
    // The Rows flag widens the single index to its whole row, and the other rows keep their state.
    m_grid->selectionModel()->select(
        index,
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// Pass 0 to get the first selected row, then each result to get the next. The selection is read
// afresh at each call.
int CVisitListDlg::NextSelectedRow(int after) const
{
    for (int row = after + 1; row <= RowCount(); ++row)
        if (IsRowSelected(row))
            return row;
    return -1;
}

int CVisitListDlg::SelectedRowCount() const
{
    int count = 0;
    for (int row = 1; row <= RowCount(); ++row)
        count += IsRowSelected(row) ? 1 : 0;
    return count;
}

void CVisitListDlg::UpdateActionButton()
{
    // The grid's signal can arrive before AttachListControls has found the button.
    if (m_actionButton != nullptr)
        m_actionButton->setEnabled(SelectedRowCount() > 0);
}

void CVisitListDlg::ClearSelection()
{
    m_grid->clearSelection();
    UpdateActionButton();
}

void CVisitListDlg::OnGridClick(int column, int row)
{
    if (row <= 0)
        SortGrid(column);
    else
        UpdateActionButton();
}

// Copies the rows out as text, sorts the copies and writes them back. Only text and selection
// move; other item data, such as a colour, would stay at its old position.
void CVisitListDlg::SortGrid(int column)
{
    if (RowCount() == 0)
        return;
    const auto keys = m_sortKeys.find(column);
    if (keys == m_sortKeys.end())
        return;
    // While the list sets itself up the remembered order stays.
    if (!m_setUp)
    {
        // A new column starts ascending; the same column again goes from 1 to 2 and back.
        if (column != m_list.nSortCol)
            m_list.nSortOrder = ascending;
        else
            m_list.nSortOrder = m_list.nSortOrder == ascending ? descending : ascending;
    }
    m_list.nSortCol = column;

    struct Row
    {
        std::vector<QString> cells;
        bool selected;
    };
    std::vector<Row> rows;
    const int columns = static_cast<int>(m_columns.size());
    for (int row = 1; row <= RowCount(); ++row)
    {
        Row entry{{}, IsRowSelected(row)};
        for (int cell = 1; cell <= columns; ++cell)
            entry.cells.push_back(QString::fromStdString(CellText(cell, row)));
        rows.push_back(std::move(entry));
    }
    const bool down = m_list.nSortOrder == descending;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& left, const Row& right)
                     {
                         for (int key : keys->second)
                         {
                             const QString& a = left.cells[static_cast<size_t>(key - 1)];
                             const QString& b = right.cells[static_cast<size_t>(key - 1)];
                             int order = 0;
                             // Compared as numbers, 9 comes before 10, where text order could put
                             // 10 first. Text that is no number counts as 0.
                             if (m_columns[static_cast<size_t>(key - 1)].wholeNumber)
                                 order = a.toLong() < b.toLong() ? -1 : (a.toLong() > b.toLong() ? 1 : 0);
                             else
                                 order = QString::localeAwareCompare(a, b);
                             // The first key that differs decides, and the direction applies to
                             // whichever key that is. Rows equal in all keys keep their order in
                             // both directions, because the sort is stable.
                             if (order != 0)
                                 return down ? order > 0 : order < 0;
                         }
                         return false;
                     });
    // Without the blocker, reselecting rows would signal and recount the selection again and
    // again. As many rows are selected afterwards as before, so the button stays right.
    const QSignalBlocker blocker(m_grid);
    m_grid->clearSelection();
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row)
    {
        for (int cell = 1; cell <= columns; ++cell)
            SetCellText(
                cell, row,
                rows[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(cell - 1)].toStdString());
        if (rows[static_cast<size_t>(row - 1)].selected)
            SetRowSelected(row, true);
    }
}

void CVisitListDlg::LoadVisitList()
{
    QVXShowWaitCursor(true);
    // Emptied before the store is opened, so a failed open shows no visits instead of the previous
    // ones.
    m_visits.Clear();
    if (m_app.OpenDataStore())
    {
        m_app.GetDataStore().Load(&m_visits);
        m_app.CloseDataStore();
    }
    QVXShowWaitCursor(false);
}

void CVisitListDlg::done(int result)
{
    // Qt reports 0 for a hidden column, which BuildGrid raises to its minimum the next time.
    for (int column = 0; column < 5 && column < static_cast<int>(m_columns.size()); ++column)
        m_list.nWidths[column] = m_grid->columnWidth(column) * widthUnitsPerPixel;
    QVXTouchPage::done(result);
}
