/*
 * Resets a test value row to its empty state, at construction and on Clear.
 */
#include "QVXHISTestValue.h"

QVXHISTestValue::QVXHISTestValue()
{
    QVXHISTestValue::Clear();
}

void QVXHISTestValue::Clear()
{
    m_key.Clear();
    m_setupID = 0;
    m_decimalPlaces = 0;
    m_SIUnit = false;
    m_code = 0;
    m_name.clear();
    QVXDomainObject::Clear();
}
