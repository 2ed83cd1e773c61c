/*
 * Resets a list row to its empty state, which construction starts from too.
 */
#include "QVXHISListItem.h"

QVXHISListItem::QVXHISListItem()
{
    QVXHISListItem::Clear();
}

void QVXHISListItem::Clear()
{
    m_key.Clear();
    m_setupID = 0;
    m_code = 0;
    m_name.clear();
    m_include = false;
    QVXDomainObject::Clear();
}
