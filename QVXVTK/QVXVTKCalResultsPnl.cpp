/*
 * Shows results in a spreadsheet grid whose row 0 holds the column headings and column 0 the row
 * headings. CreatePanel must come first, as it makes the grid; Setup then sets the row count and
 * sizes, and the row setters fill the cells. Texts are written through SetSpreadStr, which leaves
 * the sheet's current position on the written cell, and the colour and range calls that follow act
 * on that cell. Without a grid, filling and printing do nothing, though SetRowVals still gives its
 * verdict.
 */
#include "QVXVTKCalResultsPnl.h"

#include "QVXPrintCanvas.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVTKStrings.h"

#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const int COLUMN_COUNT = 3; // value, low, high beside the row headers
const int HEADER_COLUMN_TWIPS = 1800;
const int NUMBER_COLUMN_TWIPS = 1000;
const int ROW_TWIPS = 300;
const int HEIGHT_EXTRA = 4;
// Room beside a row heading's text in its cell.
const int HEADING_PADDING = 12;
} // namespace

QVXVTKCalResultsPnl::QVXVTKCalResultsPnl(QWidget* parent) : QWidget(parent) {}

QVXVTKCalResultsPnl::~QVXVTKCalResultsPnl() = default;

void QVXVTKCalResultsPnl::CreatePanel(QWidget* parent)
{
    setParent(parent);
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->move(1, 2);
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // The widths and the row height below are in twips; the unit goes back to pixels once they are
    // set.
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetMaxCols(COLUMN_COUNT);
    sheet.SetColWidth(0, HEADER_COLUMN_TWIPS);
    for (int column = 1; column <= COLUMN_COUNT; ++column)
        sheet.SetColWidth(column, NUMBER_COLUMN_TWIPS);
    sheet.SetRowHeight(0, ROW_TWIPS);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
    SetSpreadStr(0, 2, QVXVTKLoadString(IDS_VTK_MIN));
    SetSpreadStr(0, 3, QVXVTKLoadString(IDS_VTK_MAX));
    for (int column = 1; column <= COLUMN_COUNT; ++column)
    {
        sheet.SetCol(column);
        sheet.SetRow(0);
        sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_CENTER);
    }
    // setParent hides a widget, so the panel has to be shown again.
    show();
}

void QVXVTKCalResultsPnl::Setup(int rows, int visibleRows)
{
    if (m_grid == nullptr)
        return;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    sheet.SetMaxRows(std::max(0, rows));
    // Scroll bars are wanted only when some of the rows would stay out of view.
    sheet.SetScrollBars(visibleRows < rows ? 2 : 0);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    for (int row = 1; row <= rows; ++row)
        sheet.SetRowHeight(row, ROW_TWIPS);
    // In block mode a property applies to the whole range from SetCol and SetRow to SetCol2 and
    // SetRow2: first the number columns, then column 0 over the same rows. It must be off again
    // before single cells are written.
    sheet.SetBlockMode(true);
    sheet.SetCol(1);
    sheet.SetRow(1);
    sheet.SetCol2(COLUMN_COUNT);
    sheet.SetRow2(rows);
    sheet.SetFontBold(true);
    sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_RIGHT);
    sheet.SetCol(0);
    sheet.SetCol2(0);
    sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_LEFT);
    sheet.SetBlockMode(false);

    // With no result rows there is no row 1 to measure, so the heading row's height is used.
    int rowHeightPixels = sheet.RowHeightTwips(1 <= rows ? 1 : 0) / QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    int widthPixels = 0;
    for (int column = 0; column <= COLUMN_COUNT; ++column)
        widthPixels += sheet.ColumnWidthTwips(column) / QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
    // The extra row leaves room for the headings. If a row is 20 pixels high, 5 visible rows give
    // 6 * 20 + 4 = 124.
    resize(widthPixels + 2, (visibleRows + 1) * rowHeightPixels + HEIGHT_EXTRA);
    sheet.SetReDraw(true);
}

void QVXVTKCalResultsPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid fills the panel, so Setup and FitColumn need only resize the panel.
    if (m_grid != nullptr)
        m_grid->setGeometry(0, 0, width(), height());
}

void QVXVTKCalResultsPnl::SetSpreadStr(int row, int column, const std::string& text)
{
    if (m_grid == nullptr)
        return;
    m_grid->Sheet().SetCol(column);
    m_grid->Sheet().SetRow(row);
    m_grid->Sheet().SetText(text);
}

void QVXVTKCalResultsPnl::SetSpreadVal(int row, int column, double value, int decimals,
                                       QVXColorRef background)
{
    // The text goes first because it makes the cell current for the colour. Negative decimals
    // count as 0.
    SetSpreadStr(row, column, FormatLocaleDecimal(std::max(0, decimals), value, false));
    m_grid->Sheet().SetBackColor(background);
}

void QVXVTKCalResultsPnl::SetRowHdr(int row, const std::string& text)
{
    SetSpreadStr(row, 0, text);
    FitColumn(0);
}

void QVXVTKCalResultsPnl::FitColumn(int column)
{
    if (m_grid == nullptr)
        return;
    // The grid's fonts are wider than the ones its widths were made for:
    // a heading or a value widens its column, and the panel, rather than
    // being cut.
    const int before = m_grid->Sheet().ColumnWidthTwips(column) / QVXVTKSpreadModel::TWIPS_PER_PIXEL;
    // Both widths are in pixels, and the panel grows by their difference: a column going from 120
    // to 135 adds 15, and one that already fits adds nothing.
    const int after = m_grid->FitColumnToText(column, HEADING_PADDING);
    resize(width() + after - before, height());
}

void QVXVTKCalResultsPnl::SetRowHdr(int row, int stringId)
{
    SetRowHdr(row, QVXVTKLoadString(stringId));
}

// Both limits belong to the range. An infinite value passes as well as one that is not a number,
// since neither is finite.
bool QVXVTKCalResultsPnl::WithinLimits(double value, double low, double high)
{
    // A value that could not be had (no base to compare it with) is left
    // empty and not judged.
    return !std::isfinite(value) || (low <= value && value <= high);
}

bool QVXVTKCalResultsPnl::SetRowVals(int row, double value, int decimals, double low, double high)
{
    const bool given = std::isfinite(value);
    // A value of 5.2 with limits 4.0 and 5.0 is outside: its cell turns red and the result is
    // false. The verdict is made before the grid is tested, so it does not depend on the grid.
    const bool within = WithinLimits(value, low, high);
    if (m_grid == nullptr)
        return within;
    if (given)
        SetSpreadVal(row, 1, value, decimals, within ? WHITE : RED);
    else
    {
        SetSpreadStr(row, 1, " ");
        m_grid->Sheet().SetBackColor(WHITE);
    }
    // The value's cell is still current after either branch. The mark must be set before the
    // limits are written, as they move the current position to columns 2 and 3.
    m_grid->Sheet().SetOutOfRange(!within);
    FitColumn(1);
    // The widest limits stand for "no limit" and show blank.
    if (low == -DBL_MAX)
        SetSpreadStr(row, 2, " ");
    else
        SetSpreadVal(row, 2, low, decimals, WHITE);
    // A blank limit did not pass through SetSpreadVal and would keep its former colour without
    // this.
    m_grid->Sheet().SetBackColor(WHITE);
    if (high == DBL_MAX)
        SetSpreadStr(row, 3, " ");
    else
        SetSpreadVal(row, 3, high, decimals, WHITE);
    m_grid->Sheet().SetBackColor(WHITE);
    return within;
}

void QVXVTKCalResultsPnl::Clear()
{
    if (m_grid == nullptr)
        return;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    // Headings and the row count stay. The mark is reset along with the text and colour, or a cell
    // that failed earlier would still count as out of range.
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
        for (int column = 1; column <= COLUMN_COUNT; ++column)
        {
            SetSpreadStr(row, column, " ");
            sheet.SetBackColor(WHITE);
            sheet.SetOutOfRange(false);
        }
    sheet.SetReDraw(true);
}

void QVXVTKCalResultsPnl::GetSpreadDimensions(int& width, int& height) const
{
    width = m_grid != nullptr ? m_grid->width() : 0;
    height = m_grid != nullptr ? m_grid->height() : 0;
}

void QVXVTKCalResultsPnl::Print(QVXPrintCanvas& print, QRect& rect)
{
    if (m_grid == nullptr)
        return;
    // Row 0 is included, so the column headings are printed with the results.
    int lastRow = m_grid->Sheet().GetMaxRows();
    print.DrawSpread(true, &rect, &m_grid->Sheet(), 0, lastRow, true, false);
}
