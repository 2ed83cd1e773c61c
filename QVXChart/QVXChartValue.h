#pragma once

#include <QVariant>

#include <cmath>

// Numbers of the numbered properties: anything that does not read as a
// number counts as 0.
namespace QVXChartValue
{
inline double ToDouble(const QVariant& value)
{
    bool converted = false;
    double number = value.toDouble(&converted);
    return converted ? number : 0.0;
}

inline int ToInt(const QVariant& value)
{
    return int(std::lround(ToDouble(value)));
}
} // namespace QVXChartValue
