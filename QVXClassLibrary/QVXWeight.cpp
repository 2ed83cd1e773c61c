#include "QVXWeight.h"

#include "QVXAssert.h"

namespace
{
struct ConversionStep
{
    enum Kind
    {
        Nothing,
        Multiply,
        Divide,
    } kind;
    float factor;
};

// Some weights take two steps (stone and gram meet through kilograms).
struct Conversion
{
    ConversionStep first;
    ConversionStep second;
};

constexpr ConversionStep none{ConversionStep::Nothing, 0.0f};
constexpr ConversionStep times(float factor)
{
    return {ConversionStep::Multiply, factor};
}
constexpr ConversionStep by(float factor)
{
    return {ConversionStep::Divide, factor};
}

constexpr int unitCount = 5;

// [new unit - 1][current unit - 1]. The factors are the stored ones, not the
// textbook ones, so that values convert exactly as they always have.
constexpr Conversion conversions[unitCount][unitCount] = {
    // to ounce from ounce, pound, kilogram, gram, stone
    {{none, none},
     {times(16.0f), none},
     {times(35.274143f), none},
     {times(0.035274144f), none},
     {times(224.0f), none}},
    // to pound
    {{by(16.0f), none},
     {none, none},
     {times(2.204634f), none},
     {times(0.002204634f), none},
     {times(14.0f), none}},
    // to kilogram
    {{by(35.274143f), none},
     {by(2.204634f), none},
     {none, none},
     {by(1000.0f), none},
     {times(6.3502603f), none}},
    // to gram
    {{by(0.035274144f), none},
     {by(0.002204634f), none},
     {times(1000.0f), none},
     {none, none},
     {times(6.3502603f), times(1000.0f)}},
    // to stone
    {{by(224.0f), none},
     {by(14.0f), none},
     {by(6.3502603f), none},
     {by(6.3502603f), by(1000.0f)},
     {none, none}},
};

float Apply(float weight, ConversionStep step)
{
    switch (step.kind)
    {
    case ConversionStep::Multiply:
        return weight * step.factor;
    case ConversionStep::Divide:
        return weight / step.factor;
    case ConversionStep::Nothing:
        break;
    }
    return weight;
}

bool IsKnownUnit(int unit)
{
    return unit >= QVXWeight::Ounce && unit <= QVXWeight::Stone;
}
} // namespace

QVXWeight::QVXWeight()
{
    Clear();
}

void QVXWeight::Clear()
{
    unit = NoUnit;
    value = 0.0f;
}

void QVXWeight::Set(float newValue, int newUnit)
{
    value = newValue;
    if (newUnit != NoUnit)
        unit = newUnit;
}

void QVXWeight::ConvertTo(int newUnit)
{
    if (value == 0.0f)
        return;
    if (newUnit == unit)
        return;
    if (!IsKnownUnit(newUnit))
        QVX_REPORT("Invalid weight unit: %d.", newUnit);
    else if (!IsKnownUnit(unit))
        QVX_REPORT("Invalid weight unit: %d.", unit);
    else
    {
        const Conversion& conversion = conversions[newUnit - 1][unit - 1];
        value = Apply(Apply(value, conversion.first), conversion.second);
    }
    unit = newUnit;
}
