/*
 * Resets and checks an alarm set together with the alarms it holds. Validation and the modified
 * state both pass through to the alarm collection, so editing can show up there without the set's
 * own flag.
 */
#include "QVXAlarmSet.h"

QVXAlarmSet::QVXAlarmSet()
{
    Clear();
}

void QVXAlarmSet::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_alarms.Clear();
    m_active = true;
    QVXDomainObject::Clear();
}

bool QVXAlarmSet::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    return m_alarms.Validate(error);
}

bool QVXAlarmSet::IsModified() const
{
    return QVXDomainObject::IsModified() || m_alarms.IsModified();
}
