#pragma once

#include <array>
#include <bitset>
#include <initializer_list>
#include <vector>

// A set of hardware types written as ranges, {{1, 4}, {6, 6}}: the lists by
// which the main analyzer's behaviour differs between units.
class QVXHwTypeSet
{
public:
    struct Range
    {
        int first;
        int last;
    };

    QVXHwTypeSet() = default;
    QVXHwTypeSet(std::initializer_list<Range> ranges)
    {
        for (const Range& range : ranges)
            for (int type = range.first; type <= range.last; ++type)
                if (type >= 0 && type < int(m_types.size()))
                    m_types.set(size_t(type));
    }
    bool Contains(int type) const
    {
        return type >= 0 && type < int(m_types.size()) && m_types.test(size_t(type));
    }

private:
    std::bitset<256> m_types;
};

// A per-type table: the first row whose types hold the type gives the
// values; the last row is for every other type.
template <size_t N> struct QVXHwTypeRow
{
    QVXHwTypeSet types;
    std::array<double, N> values;
};

template <size_t N>
const std::array<double, N>& QVXLookupHwType(const std::vector<QVXHwTypeRow<N>>& table, int type)
{
    for (size_t row = 0; row + 1 < table.size(); ++row)
        if (table[row].types.Contains(type))
            return table[row].values;
    return table.back().values;
}
