/*
 * Puts a log entry into its blank state, on construction and again whenever Clear is called.
 */
#include "QVXVisitLogEntry.h"

QVXVisitLogEntry::QVXVisitLogEntry()
{
    Clear();
}

void QVXVisitLogEntry::Clear()
{
    m_text.clear();
    m_time = QVXOleDateTime();
    m_key.Clear();
    m_type = 0;
    m_challengeDoseUnits = 0.0;
    QVXDomainObject::Clear();
}

bool QVXVisitLogEntry::IsModified() const
{
    return false;
}
