/*
 * Shared helpers for the protocol screens: one way to report a failed data-store operation, and
 * row editing on a spreadsheet model. Cells are written through the sheet's current column and
 * row, so each write first sets both, and callers must expect that position to have moved. Row
 * insertion and deletion shift whole rows by copying cells, with row 0 left alone.
 */
#include "QVXProtocolEditing.h"

#include "CStravoApp.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"
#include "QVXVTKSpreadModel.h"

#include <algorithm>

void QVXReportDataStoreFailure(const QVXDataStore& dataStore, const std::string& message)
{
    // Without an application object the same message and store reason go into a plain message box.
    if (CStravoApp* app = CStravoApp::GetApp(); app != nullptr)
    {
        app->ReportException(dataStore.GetLastError(), message);
        return;
    }
    QVXMessageBox(
        QVXFormat("%s\n\nException Occurred.\n\n%s", message.c_str(), dataStore.GetLastError().c_str()),
        QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

namespace
{
void CopyRow(QVXVTKSpreadModel& sheet, int from, int to)
{
    for (int column = 0; column <= sheet.GetMaxCols(); ++column)
    {
        const QVXVTKSpreadModel::Cell* source = sheet.CellAt(column, from);
        if (source == nullptr)
            continue;
        // Taken by value, so the writes below don't depend on a pointer into the sheet they
        // change.
        const QVXVTKSpreadModel::Cell copy = *source;
        sheet.SetCol(column);
        sheet.SetRow(to);
        sheet.SetText(copy.text);
        sheet.SetBackColor(copy.background);
        sheet.SetForeColor(copy.foreground);
    }
}

void ClearRow(QVXVTKSpreadModel& sheet, int row)
{
    for (int column = 0; column <= sheet.GetMaxCols(); ++column)
    {
        sheet.SetCol(column);
        sheet.SetRow(row);
        sheet.SetText("");
        sheet.SetBackColor(0xFFFFFF);
        sheet.SetForeColor(0x000000);
    }
}
} // namespace

void QVXInsertGridRow(QVXVTKSpreadModel& sheet, int row)
{
    const int rows = sheet.GetMaxRows() + 1;
    // With 3 rows the range is 1 to 4: row 0 becomes 1, which protects the heading, and 9 becomes
    // 4, which appends.
    row = std::clamp(row, 1, rows);
    sheet.SetMaxRows(rows);
    // Runs from the bottom up so that no row is overwritten before it is copied. Inserting at 2 of
    // 3 rows copies 3 to 4, then 2 to 3, and clears 2.
    for (int target = rows; target > row; --target)
        CopyRow(sheet, target - 1, target);
    ClearRow(sheet, row);
}

void QVXDeleteGridRow(QVXVTKSpreadModel& sheet, int row)
{
    const int rows = sheet.GetMaxRows();
    if (row < 1 || row > rows)
        return;
    // Runs from the top down for the same reason. Deleting 2 of 4 rows copies 3 to 2 and 4 to 3,
    // then drops row 4; deleting the last row copies nothing.
    for (int target = row; target < rows; ++target)
        CopyRow(sheet, target + 1, target);
    sheet.SetMaxRows(rows - 1);
}

std::string QVXCellText(const QVXVTKSpreadModel& sheet, int row, int column)
{
    const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(column, row);
    return cell != nullptr ? cell->text : std::string();
}

void QVXSetCellText(QVXVTKSpreadModel& sheet, int row, int column, const std::string& text)
{
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
}
