#pragma once

#include <cstdint>

// A pressure together with its unit, converted in place through mmHg.
// The codes follow the order of the pressure unit texts.
class QVXPressure
{
public:
    enum Unit : int32_t
    {
        MmHg = 0,
        CmH2O = 1,
        KPa = 2,
        HPa = 3,
        Torr = 4, // the same as mmHg
        InHg = 5,
        InH2O = 6,
        NoUnit = 7,
    };

    QVXPressure();
    ~QVXPressure() = default;

    void Clear();
    // A unit of NoUnit keeps the current unit.
    void Set(float newValue, int newUnit);
    // A value of 0 keeps its unit. An unknown current unit is reported and
    // the value taken as mmHg; an unknown new unit is reported and the value
    // left in mmHg. The unit is taken all the same.
    void ConvertTo(int newUnit);

    // Callers read both members directly.
    int32_t unit;
    float value;
};
