/*
 * Construction and reuse share Clear, which also resets the base part.
 */
#include "QVXStdEvent.h"

QVXStdEvent::QVXStdEvent()
{
    Clear();
}

void QVXStdEvent::Clear()
{
    m_key.Clear();
    m_text.clear();
    QVXDomainObject::Clear();
}
