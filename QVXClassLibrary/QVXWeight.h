#pragma once

#include <cstdint>

// A weight together with its unit, converted in place.
class QVXWeight
{
public:
    enum Unit : int32_t
    {
        NoUnit = 0,
        Ounce = 1,
        Pound = 2,
        Kilogram = 3,
        Gram = 4,
        Stone = 5,
    };

    QVXWeight();
    ~QVXWeight() = default;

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
