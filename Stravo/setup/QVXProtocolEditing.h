#pragma once

#include "QVXDataStore.h"
#include "QVXUIHooks.h"

#include <string>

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

// Stores a protocol edited on a screen; a refusal is said, with the store's
// reason when it gave one, and answers false.
template <typename Protocol> bool QVXStoreEditedProtocol(QVXDataStore& dataStore, Protocol& protocol)
{
    static const char* const cantSave = "Unable to save protocol!";
    const std::string before = dataStore.GetLastError();
    if (dataStore.Store(&protocol) == DS_STORE_SUCCESS)
        return true;
    if (dataStore.GetLastError() != before && !dataStore.GetLastError().empty())
        QVXReportDataStoreFailure(dataStore, cantSave);
    else
        QVXMessageBox(cantSave, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return false;
}
