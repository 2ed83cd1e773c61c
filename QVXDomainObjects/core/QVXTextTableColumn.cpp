#include "QVXTextTableColumn.h"

double QVXTextTableColumn::GetValue(int row) const
{
    // The value array can be shorter than the value count after the table's
    // row count was lowered; such rows read as blank.
    if (row < 0 || row >= m_valueCount || static_cast<size_t>(row) >= m_values.size())
        return MissingValue;
    return m_values[static_cast<size_t>(row)];
}

int QVXTextTableColumn::AppendValue(double value)
{
    const int formerCount = m_valueCount;
    if (m_valueCount >= 0 && static_cast<size_t>(m_valueCount) < m_values.size())
    {
        m_values[static_cast<size_t>(m_valueCount)] = value;
        ++m_valueCount;
    }
    return formerCount;
}
