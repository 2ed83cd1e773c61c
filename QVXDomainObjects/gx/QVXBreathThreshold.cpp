/*
 * Starts each threshold from the default limits and checks a changed one in a fixed order,
 * stopping at the first failure.
 */
#include "QVXBreathThreshold.h"

QVXBreathThreshold::QVXBreathThreshold()
{
    Clear();
}

void QVXBreathThreshold::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_minRER = DefaultMinRER;
    m_maxRER = DefaultMaxRER;
    m_minVO2 = DefaultMinVO2;
    m_minVCO2 = DefaultMinVCO2;
    m_minTidalVol = DefaultMinTidalVol;
    m_active = true;
    QVXDomainObject::Clear();
}

bool QVXBreathThreshold::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    // Equal limits pass: 0.5 and 0.5 is accepted, 2.6 and 0.5 is refused.
    if (m_minRER > m_maxRER)
    {
        error.errorCode = RERLimitsReversed;
        return false;
    }
    if (m_minTidalVol < 0.0)
    {
        error.errorCode = NegativeTidalVolume;
        return false;
    }
    return true;
}
