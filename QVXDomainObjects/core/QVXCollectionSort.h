#pragma once

#include <array>
#include <cstdint>

// How the data store orders the rows when it loads a collection: a criterion
// code that each collection defines, and whether the order is descending.
class QVXCollectionSort
{
public:
    QVXCollectionSort() = default;

    // Everything 0: criterion 0, ascending.
    void Clear();

    int32_t GetCriteria() const { return m_criteria; }
    void SetCriteria(int32_t criteria) { m_criteria = criteria; }
    bool IsDescending() const { return m_descending != 0; }
    void SetDescending(bool descending) { m_descending = descending ? 1 : 0; }

private:
    int32_t m_criteria = 0;
    int32_t m_descending = 0;
    // Two further criterion and direction pairs. No load reads them; they
    // are only reset and copied with the first pair.
    std::array<int32_t, 4> m_furtherPairs{};
};
