/*
 * Puts a sort back to the state a newly constructed one has.
 */
#include "QVXCollectionSort.h"

void QVXCollectionSort::Clear()
{
    m_criteria = 0;
    m_descending = 0;
    m_furtherPairs.fill(0);
}
