/*
 * Copies a text table into a grid widget, with times in the first column and measured values in
 * the others. Attach links the two, Reset empties the rows and rebuilds the headings, and AddRows
 * appends table rows as formatted text. The spread's header line is left to the session file
 * class, so its format is defined in one place.
 */
#include "QVXSpreadView.h"

#include "QVXFormat.h"
#include "QVXTesterSessionFile.h"
#include "QVXTextTable.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cmath>

namespace
{
constexpr int CommonColumnWidth = 90;
} // namespace

void QVXSpreadView::Attach(QVXTextTable* table, QTableWidget* grid)
{
    m_table = table;
    m_grid = grid;
    Reset();
    // Reset has just set up the columns; they are removed again until the next Reset or Refresh.
    if (m_grid != nullptr)
        m_grid->setColumnCount(0);
}

void QVXSpreadView::SetupColumns()
{
    if (m_grid == nullptr || m_table == nullptr)
        return;
    const int columns = m_table->GetColumnCount();
    m_grid->setColumnCount(columns);
    QStringList names;
    for (int column = 0; column < columns; ++column)
    {
        std::string name = m_table->GetColumn(column)->GetName();
        // A name made only of blanks becomes empty, since erase accepts npos as its length.
        name.erase(0, name.find_first_not_of(' '));
        names << QString::fromStdString(name);
        m_grid->setColumnWidth(column, CommonColumnWidth);
    }
    m_grid->setHorizontalHeaderLabels(names);
}

void QVXSpreadView::Reset()
{
    if (m_grid == nullptr)
        return;
    m_grid->setRowCount(0);
    SetupColumns();
}

void QVXSpreadView::Refresh()
{
    SetupColumns();
    if (m_table != nullptr)
        AddRows(0, std::max(m_table->GetColumnLength(0), 0));
}

// Fractions are cut, not rounded, and minutes run on past the hour: 125.9 gives 02:05 and 3700
// gives 61:40.
std::string QVXSpreadView::FormatTime(double seconds)
{
    const int whole = int(std::trunc(seconds));
    return QVXFormat("%.2d:%.2d", whole / 60, whole % 60);
}

// Keeps about four significant digits: 3.14159 gives 3.142, 31.416 gives 31.42 and 3141.6 gives
// 3142.
std::string QVXSpreadView::FormatValue(double value)
{
    const double size = std::fabs(value);
    const int decimals = size < 10 ? 3 : size < 100 ? 2 : size < 1000 ? 1 : 0;
    return QVXFormat("%.*f", decimals, value);
}

void QVXSpreadView::AddRows(int firstRow, int count)
{
    if (m_grid == nullptr || m_table == nullptr)
        return;
    for (int row = firstRow; row < firstRow + count; ++row)
    {
        // Rows go below those already in the grid, so the grid row can differ from the table row.
        const int gridRow = m_grid->rowCount();
        m_grid->setRowCount(gridRow + 1);
        m_grid->setItem(
            gridRow, 0,
            new QTableWidgetItem(QString::fromStdString(FormatTime(m_table->GetColumn(0)->GetValue(row)))));
        for (int column = 1; column < m_grid->columnCount() && column < m_table->GetColumnCount(); ++column)
        {
            const double value = m_table->GetColumn(column)->GetValue(row);
            // A missing value becomes an empty cell, not a number.
            const QString text = value == QVXTextTableColumn::MissingValue
                                     ? QString()
                                     : QString::fromStdString(FormatValue(value));
            m_grid->setItem(gridRow, column, new QTableWidgetItem(text));
        }
        // Moving the current cell makes the view scroll to the newest row.
        m_grid->setCurrentCell(gridRow, 0);
    }
}

std::string QVXSpreadView::GetHeaderLine()
{
    return QVXTesterSessionFile::SpreadMarkerLine;
}

int QVXSpreadView::ParseHeaderLine(const std::string& text)
{
    return QVXTesterSessionFile::ParseSpreadHeaderLine(text);
}
