/*
 * Empties a stopping reason's text and key, also on construction.
 */
#include "QVXGXStoppedReason.h"

QVXGXStoppedReason::QVXGXStoppedReason()
{
    Clear();
}

void QVXGXStoppedReason::Clear()
{
    m_description.clear();
    m_key.Clear();
    QVXDomainObject::Clear();
}
