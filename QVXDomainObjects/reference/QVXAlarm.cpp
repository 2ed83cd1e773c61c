/*
 * Resets and checks a single alarm. Validate reports the first failure among label, variable and
 * limits, so a freshly cleared alarm fails on its label.
 */
#include "QVXAlarm.h"

QVXAlarm::QVXAlarm()
{
    Clear();
}

void QVXAlarm::Clear()
{
    m_key.Clear();
    m_index = 0;
    m_label.clear();
    m_variable.Clear();
    m_limitsToCheck = LowerLimitEnabled;
    m_minLimit = 0.0;
    m_maxLimit = 0.0;
    m_soundFile.clear();
    QVXDomainObject::Clear();
}

bool QVXAlarm::Validate(QVXValidationError& error) const
{
    if (m_label.empty())
    {
        error.errorCode = LabelMissing;
        return false;
    }
    if (m_variable.GetVariableId() <= 0)
    {
        error.errorCode = VariableMissing;
        return false;
    }
    const int32_t bothLimits = LowerLimitEnabled | UpperLimitEnabled;
    // Order matters only when both bits are set: with just the lower limit on, 5 and 0 pass. Equal
    // limits pass too.
    if ((m_limitsToCheck & bothLimits) == bothLimits && m_minLimit > m_maxLimit)
    {
        error.errorCode = LimitsReversed;
        return false;
    }
    return true;
}

bool QVXAlarm::IsModified() const
{
    return false;
}
