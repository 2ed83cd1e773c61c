#pragma once

#include "QVXAuditRecord.h"
#include "QVXCollectionOf.h"

// The audit events that one query of the audit trail found.
class QVXAuditRecordsCollection : public QVXCollectionOf<QVXAuditRecord>
{
public:
    QVXAuditRecordsCollection() : QVXCollectionOf("audit record") {}
};
