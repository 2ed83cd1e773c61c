/*
 * Sends construction and reset through Clear, which empties the record's own fields before the
 * base class's.
 */
#include "QVXAuditChangeRecord.h"

QVXAuditChangeRecord::QVXAuditChangeRecord()
{
    Clear();
}

void QVXAuditChangeRecord::Clear()
{
    m_index = 0;
    m_level = 0;
    m_category = 0;
    m_item = 0;
    m_oldValue.clear();
    m_newValue.clear();
    m_miscValue.clear();
    m_auditGUID.clear();
    QVXDomainObject::Clear();
}
