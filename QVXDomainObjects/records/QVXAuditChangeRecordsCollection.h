#pragma once

#include "QVXAuditChangeRecord.h"
#include "QVXCollectionOf.h"

// The changed fields of one audit event; the owner key holds the event's GUID.
class QVXAuditChangeRecordsCollection : public QVXCollectionOf<QVXAuditChangeRecord>
{
public:
    QVXAuditChangeRecordsCollection() : QVXCollectionOf("audit change record") {}
};
