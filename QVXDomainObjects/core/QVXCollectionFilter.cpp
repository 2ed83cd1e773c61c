/*
 * Returns a collection's row filter to its unrestricted mode.
 */
#include "QVXCollectionFilter.h"

void QVXCollectionFilter::Clear()
{
    m_mode = 0;
}
