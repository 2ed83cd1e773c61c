/*
 * Holds one extra-field definition and resets it to its defaults.
 */
#include "QVXVisitAuxData.h"

QVXVisitAuxData::QVXVisitAuxData()
{
    Clear();
}

void QVXVisitAuxData::Clear()
{
    m_id = 1;
    m_label.clear();
    m_show = false;
    m_required = false;
    m_persistent = false;
    QVXDomainObject::Clear();
}
