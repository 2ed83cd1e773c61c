/*
 * Puts a bacterial filter record into its empty state, at construction and on reuse.
 */
#include "QVXFOTBacterialFilter.h"

QVXFOTBacterialFilter::QVXFOTBacterialFilter()
{
    Clear();
}

void QVXFOTBacterialFilter::Clear()
{
    m_ID = -1;
    m_filterName.clear();
    m_filterPN.clear();
    m_filterData.Clear();
    QVXDomainObject::Clear();
}
