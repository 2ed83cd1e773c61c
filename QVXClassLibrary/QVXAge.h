#pragma once

#include <cstdint>

// An age together with its unit, converted in place. Converted ages of up
// to 1000 are rounded to whole numbers.
class QVXAge
{
public:
    enum Unit : int32_t
    {
        NoUnit = 0,
        Years = 1,
        Months = 2,
        Days = 3,
    };

    QVXAge();
    ~QVXAge() = default;

    void Clear();
    // A unit of NoUnit keeps the current unit.
    void Set(const float& newValue, int newUnit);
    // An age of 0 takes the new unit as it is. An unknown unit is reported,
    // the value is not converted and the unit is taken all the same.
    void ConvertTo(int newUnit);

    // Callers read both members directly.
    int32_t unit;
    float value;
};
