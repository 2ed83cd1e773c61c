#include "QVXHeight.h"

#include "QVXAssert.h"
#include "QVXUnitConversion.h"

namespace
{
using namespace QVXConversionSteps;

constexpr int unitCount = 4;

// [new unit - 1][current unit - 1]. The factors are the stored ones, not the
// textbook ones, so that values convert exactly as they always have.
constexpr QVXConversionStep conversions[unitCount][unitCount] = {
    // to inch from inch, foot, metre, centimetre
    {none, times(12.0f), times(39.37f), times(0.3937008f)},
    // to foot
    {by(12.0f), none, times(3.28084f), times(0.0328084f)},
    // to metre
    {times(0.0254f), times(0.3048f), none, by(100.0f)},
    // to centimetre
    {times(2.54f), times(30.48f), times(100.0f), none},
};
} // namespace

QVXHeight::QVXHeight()
{
    Clear();
}

void QVXHeight::Clear()
{
    unit = NoUnit;
    value = 0.0f;
}

void QVXHeight::Set(float newValue, int newUnit)
{
    value = newValue;
    if (newUnit != NoUnit)
        unit = newUnit;
}

void QVXHeight::ConvertTo(int newUnit)
{
    if (const std::optional<int> unknown = QVXConvertUnit(value, unit, newUnit, conversions))
        QVX_REPORT("Invalid height unit: %d.", *unknown);
}
