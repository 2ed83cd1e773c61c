#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// One step of a unit conversion: a multiplication or a division by a stored
// factor, or nothing.
struct QVXConversionStep
{
    enum Kind
    {
        Nothing,
        Multiply,
        Divide,
    } kind;
    float factor;
};

// Short names for the tables of conversions.
namespace QVXConversionSteps
{
constexpr QVXConversionStep none{QVXConversionStep::Nothing, 0.0f};
constexpr QVXConversionStep times(float factor)
{
    return {QVXConversionStep::Multiply, factor};
}
constexpr QVXConversionStep by(float factor)
{
    return {QVXConversionStep::Divide, factor};
}
} // namespace QVXConversionSteps

// Some conversions take two steps (they meet through a third unit).
struct QVXTwoConversionSteps
{
    QVXConversionStep first;
    QVXConversionStep second;
};

inline float QVXApplyConversion(float value, QVXConversionStep step)
{
    switch (step.kind)
    {
    case QVXConversionStep::Multiply:
        return value * step.factor;
    case QVXConversionStep::Divide:
        return value / step.factor;
    case QVXConversionStep::Nothing:
        break;
    }
    return value;
}

inline float QVXApplyConversion(float value, const QVXTwoConversionSteps& steps)
{
    return QVXApplyConversion(QVXApplyConversion(value, steps.first), steps.second);
}

// Converts a value with its unit in place through table[new unit - 1][unit - 1]
// for units 1..N. A value of 0 or the same unit changes nothing. When either
// unit is unknown the value stays as it is, the new unit is taken all the same
// and the unknown unit (the new one first) is answered for the caller to report.
template <typename Cell, std::size_t N>
std::optional<int> QVXConvertUnit(float& value, int32_t& unit, int newUnit, const Cell (&table)[N][N])
{
    if (value == 0.0f || newUnit == unit)
        return std::nullopt;
    auto isKnown = [](int candidate) { return candidate >= 1 && candidate <= static_cast<int>(N); };
    std::optional<int> unknown;
    if (!isKnown(newUnit))
        unknown = newUnit;
    else if (!isKnown(unit))
        unknown = unit;
    else
        value = QVXApplyConversion(value, table[newUnit - 1][unit - 1]);
    unit = newUnit;
    return unknown;
}
