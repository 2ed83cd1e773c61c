/*
 * Enlarges a grid row while its formula cell is held down, so that the whole wrapped text can be
 * read. An event filter turns left-button presses and releases into cell positions for MouseDown
 * and MouseUp. The first remembers the row and its height before enlarging it, and the second puts
 * that height back.
 */
#include "QVXFormulaRowSizer.h"

#include "QVXVTKSpreadSheet.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>
#include <climits>

namespace
{
// Room for the cell's own margins around its text.
constexpr int CELL_PADDING_PIXELS = 6;

// The height a cell's text needs at its column's width, wrapped.
int NeededHeightPixels(const QVXVTKSpreadSheet& grid, int column, int row)
{
    const QVXVTKSpreadModel::Cell* cell = grid.Sheet().CellAt(column, row);
    if (cell == nullptr)
        return 0;
    // A column narrower than the padding would give a width of zero or less, so at least one pixel
    // is kept.
    const int width = std::max(1, grid.columnWidth(column) - CELL_PADDING_PIXELS);
    // The height is left unbounded so that only the width decides where the text wraps.
    const QRect needed =
        QFontMetrics(grid.font())
            .boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                          QString::fromStdString(cell->text));
    return needed.height() + CELL_PADDING_PIXELS;
}
} // namespace

QVXFormulaRowSizer::QVXFormulaRowSizer(QVXVTKSpreadSheet& grid, int formulaColumn)
    : QObject(&grid), m_grid(grid), m_formulaColumn(formulaColumn)
{
    // Mouse events of an item view arrive at its viewport, not at the view itself. The grid is
    // also this object's parent and deletes it.
    grid.viewport()->installEventFilter(this);
}

void QVXFormulaRowSizer::MouseDown(int column, int row)
{
    QVXVTKSpreadModel& sheet = m_grid.Sheet();
    if (column != m_formulaColumn || row < 1 || row > sheet.GetMaxRows())
    {
        m_pressedRow = 0;
        return;
    }
    m_pressedRow = row;
    m_savedHeight = sheet.GetRowHeight(row);
    const int neededTwips =
        NeededHeightPixels(m_grid, m_formulaColumn, row) * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    // The comparison is in twips, but SetRowHeight takes the sheet's own unit. A row that is
    // already tall enough is left alone.
    if (neededTwips > sheet.RowHeightTwips(row))
        sheet.SetRowHeight(row, sheet.GetUnitType() == QVXVTKSpreadModel::UNIT_TWIPS
                                    ? neededTwips
                                    : neededTwips / QVXVTKSpreadModel::TWIPS_PER_PIXEL);
}

void QVXFormulaRowSizer::MouseUp(int column, int row)
{
    QVXVTKSpreadModel& sheet = m_grid.Sheet();
    if (column != m_formulaColumn || row < 1 || row > sheet.GetMaxRows() || m_pressedRow == 0)
        return;
    // It is the pressed row that shrinks, even if the button came up over another row's formula
    // cell.
    sheet.SetRowHeight(m_pressedRow, m_savedHeight);
}

bool QVXFormulaRowSizer::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (press || event->type() == QEvent::MouseButtonRelease)
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons change nothing.
        if (mouse->button() == Qt::LeftButton)
        {
            const QModelIndex cell = m_grid.indexAt(mouse->position().toPoint());
            // Outside the cells -1 stands for both, which MouseDown and MouseUp reject.
            const int column = cell.isValid() ? cell.column() : -1;
            const int row = cell.isValid() ? cell.row() : -1;
            press ? MouseDown(column, row) : MouseUp(column, row);
        }
    }
    // The event is passed on, so the grid still handles its own clicks.
    return QObject::eventFilter(watched, event);
}
