#pragma once

#include "QVXChartData.h"

#include <algorithm>
#include <cmath>

// The largest x (or y) of the points in use of `count` sets from
// `firstSet`, searched from 0: an automatic axis ends there. Holes and
// values that are no numbers are left out.
inline double QVXLargestChartValue(const QVXChartData& data, int firstSet, int count, bool x)
{
    double largest = 0.0;
    for (int set = std::max(0, firstSet); set < firstSet + count && set < data.GetNumSets(); ++set)
        for (int point = 0; point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        {
            const double value = x ? data.GetXElement(set, point) : data.GetYElement(set, point);
            if (value != data.GetHole() && std::isfinite(value))
                largest = std::max(largest, value);
        }
    return largest;
}
