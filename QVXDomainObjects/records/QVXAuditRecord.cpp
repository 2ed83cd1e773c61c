/*
 * Builds and resets audit records through Clear, so a default-built one has its GUID before any
 * setter runs.
 */
#include "QVXAuditRecord.h"

#include "QVXGUID.h"

QVXAuditRecord::QVXAuditRecord()
{
    Clear();
}

void QVXAuditRecord::Clear()
{
    m_auditTime = QVXOleDateTime();
    m_staffID.clear();
    m_workstation.clear();
    m_type = 0;
    m_anyChanges = 0;
    m_appID = 0;
    m_data1 = 0;
    m_data2.clear();
    m_auditGUID = NewGUIDText();
    QVXDomainObject::Clear();
}
