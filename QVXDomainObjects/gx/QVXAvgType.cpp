/*
 * Holds an averaging choice as three numbers that construction and Clear set to 0 and that alone
 * decide equality.
 */
#include "QVXAvgType.h"

#include "QVXAssert.h"

QVXAvgType::QVXAvgType()
{
    Clear();
}

bool QVXAvgType::operator==(const QVXAvgType& other) const
{
    return m_type == other.m_type && m_x == other.m_x && m_y == other.m_y;
}

void QVXAvgType::Clear()
{
    m_type = 0;
    m_x = 0;
    m_y = 0;
    QVXDomainObject::Clear();
}

bool QVXAvgType::Validate(QVXValidationError&) const
{
    // The error argument stays untouched, so false arrives without a code.
    QVX_REPORT("Should not be here.");
    return false;
}

bool QVXAvgType::IsModified() const
{
    QVX_REPORT("Should not be here.");
    return false;
}
