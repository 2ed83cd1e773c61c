#pragma once

#include "QVXAuditRecord.h"
#include "QVXCollectionOf.h"
#include "QVXOleDateTime.h"

#include <array>
#include <cstdint>
#include <string>

// The audit events that one query of the audit trail found, and the filters
// of that query. Empty texts, application 0 and times that are not valid
// filter nothing; each set type group admits its event types.
class QVXAuditRecordsCollection : public QVXCollectionOf<QVXAuditRecord>
{
public:
    static constexpr int TypeGroupCount = 8;

    QVXAuditRecordsCollection() : QVXCollectionOf("audit record") {}

    std::string strStaffIDFilter;
    std::string strWorkstationFilter;
    // Compared with the first 20 characters of the event text.
    std::string strData2Filter;
    int32_t nAppID = 0;
    QVXOleDateTime dtFrom;
    QVXOleDateTime dtTo;
    // Groups 1 to 8 at indexes 0 to 7.
    std::array<int32_t, TypeGroupCount> nTypeGroups{};
    int32_t nChangesOnly = 0;
};
