/*
 * Gives new and reused effort-type rows the same empty state.
 */
#include "QVXEffortType.h"

QVXEffortType::QVXEffortType()
{
    Clear();
}

void QVXEffortType::Clear()
{
    m_description.clear();
    m_identifier = 0;
    QVXDomainObject::Clear();
}
