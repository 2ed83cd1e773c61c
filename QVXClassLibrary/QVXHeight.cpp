#include "QVXHeight.h"

#include "QVXAssert.h"

namespace
{
struct Conversion
{
    enum Kind
    {
        Nothing,
        Multiply,
        Divide,
    } kind;
    float factor;
};

constexpr Conversion none{Conversion::Nothing, 0.0f};
constexpr Conversion times(float factor)
{
    return {Conversion::Multiply, factor};
}
constexpr Conversion by(float factor)
{
    return {Conversion::Divide, factor};
}

constexpr int unitCount = 4;

// [new unit - 1][current unit - 1]. The factors are the stored ones, not the
// textbook ones, so that values convert exactly as they always have.
constexpr Conversion conversions[unitCount][unitCount] = {
    // to inch from inch, foot, metre, centimetre
    {none, times(12.0f), times(39.37f), times(0.3937008f)},
    // to foot
    {by(12.0f), none, times(3.28084f), times(0.0328084f)},
    // to metre
    {times(0.0254f), times(0.3048f), none, by(100.0f)},
    // to centimetre
    {times(2.54f), times(30.48f), times(100.0f), none},
};

bool IsKnownUnit(int unit)
{
    return unit >= QVXHeight::Inch && unit <= QVXHeight::Centimetre;
}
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
    if (value == 0.0f)
        return;
    if (newUnit == unit)
        return;
    if (!IsKnownUnit(newUnit))
        QVX_REPORT("Invalid height unit: %d.", newUnit);
    else if (!IsKnownUnit(unit))
        QVX_REPORT("Invalid height unit: %d.", unit);
    else
    {
        const Conversion& conversion = conversions[newUnit - 1][unit - 1];
        if (conversion.kind == Conversion::Multiply)
            value = value * conversion.factor;
        else if (conversion.kind == Conversion::Divide)
            value = value / conversion.factor;
    }
    unit = newUnit;
}
