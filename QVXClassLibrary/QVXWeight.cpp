#include "QVXWeight.h"

#include "QVXAssert.h"
#include "QVXUnitConversion.h"

namespace
{
using Conversion = QVXTwoConversionSteps;

using namespace QVXConversionSteps;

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
    if (const std::optional<int> unknown = QVXConvertUnit(value, unit, newUnit, conversions))
        QVX_REPORT("Invalid weight unit: %d.", *unknown);
}
