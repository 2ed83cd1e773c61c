/*
 * Resets race factors to neutral and copies them without the record flags.
 */
#include "QVXRaceCorrection.h"

QVXRaceCorrection::QVXRaceCorrection()
{
    Clear();
}

QVXRaceCorrection& QVXRaceCorrection::operator=(const QVXRaceCorrection& other)
{
    // The base assignment is not called, which keeps the target's flags; a new member must be
    // added here.
    m_variableId = other.m_variableId;
    m_caucasian = other.m_caucasian;
    m_black = other.m_black;
    m_hispanic = other.m_hispanic;
    m_asian = other.m_asian;
    return *this;
}

void QVXRaceCorrection::Clear()
{
    m_variableId = 0;
    m_caucasian = 1.0;
    m_black = 1.0;
    m_hispanic = 1.0;
    m_asian = 1.0;
    QVXDomainObject::Clear();
}
