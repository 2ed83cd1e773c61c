#pragma once

#include <cstdint>

// A height together with its unit, converted in place.
class QVXHeight
{
public:
    enum Unit : int32_t
    {
        NoUnit = 0,
        Inch = 1,
        Foot = 2,
        Metre = 3,
        Centimetre = 4,
    };

    QVXHeight();
    ~QVXHeight() = default;

    void Clear();
    // A unit of NoUnit keeps the current unit.
    void Set(float newValue, int newUnit);
    // A value of 0 keeps its unit. An unknown unit is reported, the value
    // stays as it is and the unit is taken all the same.
    void ConvertTo(int newUnit);

    // Callers read both members directly.
    int32_t unit;
    float value;
};
