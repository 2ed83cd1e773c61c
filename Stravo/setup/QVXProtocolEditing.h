#pragma once

#include <string>

class QVXDataStore;

// Says that a data-store operation failed, with the store's own reason, as
// the application reports every database failure.
void QVXReportDataStoreFailure(const QVXDataStore& dataStore, const std::string& message);

class QVXVTKSpreadModel;

// A row inserted before the row (the rows below move down, the new one is
// empty and white), or deleted (the rows below move up). The grid keeps its
// heading row 0.
void QVXInsertGridRow(QVXVTKSpreadModel& sheet, int row);
void QVXDeleteGridRow(QVXVTKSpreadModel& sheet, int row);
// The text of a cell, and a cell's text written.
std::string QVXCellText(const QVXVTKSpreadModel& sheet, int row, int column);
void QVXSetCellText(QVXVTKSpreadModel& sheet, int row, int column, const std::string& text);
