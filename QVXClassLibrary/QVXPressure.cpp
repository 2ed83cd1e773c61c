/*
 * Converts a pressure in two steps, from its present unit to mmHg and from there to the wanted
 * one, so that each unit needs factors for mmHg alone. The value and its unit change together, in
 * place.
 */
#include "QVXPressure.h"

#include "QVXAssert.h"

namespace
{
// The stored factors, not the textbook ones, so that values convert exactly
// as they always have (the two directions are not each other's inverses).
constexpr float cmH2OPerMmHg = 1.36f;
// KPa and HPa have a factor for each direction; CmH2O, InHg and InH2O have one, divided by on the
// way in and multiplied by on the way out.
constexpr float mmHgPerKPa = 7.501875f;
constexpr float mmHgPerHPa = 0.7501876f;
constexpr float kPaPerMmHg = 0.1333f;
constexpr float hPaPerMmHg = 1.333f;
constexpr float inHgPerMmHg = 0.03937f;
constexpr float inH2OPerMmHg = 0.53543305f;
} // namespace

QVXPressure::QVXPressure()
{
    Clear();
}

void QVXPressure::Clear()
{
    unit = NoUnit;
    value = 0.0f;
}

void QVXPressure::Set(float newValue, int newUnit)
{
    value = newValue;
    // After Clear the unit is NoUnit, so setting a value with NoUnit leaves it without one, and a
    // later conversion reports that.
    if (newUnit != NoUnit)
        unit = newUnit;
}

void QVXPressure::ConvertTo(int newUnit)
{
    if (value == 0.0f)
        return;
    // Returning here spares the value a round trip through factors that would shift it slightly.
    if (newUnit == unit)
        return;

    float mmHg = value;
    switch (unit)
    {
    case MmHg:
    case Torr:
        break;
    case CmH2O:
        mmHg = value / cmH2OPerMmHg;
        break;
    case KPa:
        mmHg = value * mmHgPerKPa;
        break;
    case HPa:
        mmHg = value * mmHgPerHPa;
        break;
    case InHg:
        mmHg = value / inHgPerMmHg;
        break;
    case InH2O:
        mmHg = value / inH2OPerMmHg;
        break;
    default:
        QVX_REPORT("Invalid pressure unit: %d.", unit);
        break;
    }

    // This is already the answer for MmHg and Torr. As an example, 13.6 CmH2O becomes 10 mmHg and
    // then 1.333 KPa.
    value = mmHg;
    switch (newUnit)
    {
    case MmHg:
    case Torr:
        break;
    case CmH2O:
        value = mmHg * cmH2OPerMmHg;
        break;
    case KPa:
        value = mmHg * kPaPerMmHg;
        break;
    case HPa:
        value = mmHg * hPaPerMmHg;
        break;
    case InHg:
        value = mmHg * inHgPerMmHg;
        break;
    case InH2O:
        value = mmHg * inH2OPerMmHg;
        break;
    default:
        QVX_REPORT("Invalid pressure unit: %d.", newUnit);
        break;
    }
    unit = newUnit;
}
