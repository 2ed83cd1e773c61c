/*
 * Converts an age in place between years, months and days with fixed factors. ConvertTo settles
 * equal units and zero first, then scales through Converted, rounds through RoundedAge and stores
 * the new unit last, because the scaling still needs the old one. Rounding loses detail: 18 months
 * become 1 year, and converting back gives 12 months.
 */
#include "QVXAge.h"

#include "QVXAssert.h"

#include <cmath>

namespace
{
constexpr float monthsPerYear = 12.0f;
constexpr float daysPerYear = 365.4f;
constexpr float daysPerMonth = 30.45f;

// Ages above this keep their fractions.
constexpr float largestRoundedAge = 1000.0f;

bool IsKnownUnit(int unit)
{
    return unit >= QVXAge::Years && unit <= QVXAge::Days;
}

float Converted(float age, int from, int to)
{
    if (from == QVXAge::Months && to == QVXAge::Years)
        return age / monthsPerYear;
    if (from == QVXAge::Days && to == QVXAge::Years)
        return age / daysPerYear;
    if (from == QVXAge::Years && to == QVXAge::Months)
        return age * monthsPerYear;
    if (from == QVXAge::Days && to == QVXAge::Months)
        return age / daysPerMonth;
    if (from == QVXAge::Years && to == QVXAge::Days)
        return age * daysPerYear;
    if (from == QVXAge::Months && to == QVXAge::Days)
        return age * daysPerMonth;
    return age;
}

// Scaling by 10000 and back in single-precision constants leaves an exact
// half slightly below one half, so 2.5 becomes 2; ages have always rounded so.
float RoundedAge(float age)
{
    const long double scaled = static_cast<long double>(age) * 10000.0f * 0.0001f + 0.5f;
    return static_cast<float>(std::trunc(scaled));
}
} // namespace

QVXAge::QVXAge()
{
    Clear();
}

void QVXAge::Clear()
{
    unit = NoUnit;
    value = 0.0f;
}

void QVXAge::Set(const float& newValue, int newUnit)
{
    value = newValue;
    if (newUnit != NoUnit)
        unit = newUnit;
}

void QVXAge::ConvertTo(int newUnit)
{
    // Leaving here also skips the rounding, so 2.7 years asked for in years stays 2.7.
    if (newUnit == unit)
        return;
    // Zero needs no factor, so a freshly cleared age can take its first unit without its NoUnit
    // being reported.
    if (value == 0.0f)
    {
        unit = newUnit;
        return;
    }
    if (!IsKnownUnit(newUnit))
        QVX_REPORT("Invalid age unit: %d.", newUnit);
    else if (!IsKnownUnit(unit))
        QVX_REPORT("Invalid age unit: %d.", unit);
    else
        value = Converted(value, unit, newUnit);

    if (value != 0.0f && !(value > largestRoundedAge))
        value = RoundedAge(value);
    unit = newUnit;
}
