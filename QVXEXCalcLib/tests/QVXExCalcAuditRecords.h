#pragma once

#include "QVXAuditRecordsCollection.h"
#include "QVXDataStore.h"

#include <gtest/gtest.h>

#include <vector>

// Every record of the audit database of the test's settings, read through a
// data store of its own.
inline std::vector<QVXAuditRecord> StoredAuditRecords()
{
    QVXDataStore audit;
    EXPECT_EQ(audit.OpenAuditDatabase(), DS_OPEN_SUCCESS) << audit.GetLastError();
    QVXAuditRecordsCollection records;
    audit.Load(&records);
    return records.GetItems();
}
