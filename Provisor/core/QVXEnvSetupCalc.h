#pragma once

#include "QVXProvisorRegistry.h"

// The environmental step's arithmetic: the decimals a shown value gets,
// the room's units, and the slider ranges that mark where the offsets or
// the humidity gain would reach their limits.
class QVXEnvSetupCalc
{
public:
    static constexpr int CELSIUS = 2;
    static constexpr int FAHRENHEIT = 3;

    struct Range
    {
        double min = 0.0;
        double max = 0.0;
        bool valid = false;
    };

    // 0 from 1000 up, 1 from 100, 2 from 10, else 3.
    static int AutoDecimals(double value);
    static double ToCelsius(double value, int temperatureUnit);
    static double FromCelsius(double celsius, int temperatureUnit);
    static double ToMmHg(double value, int pressureUnit);
    static double FromMmHg(double mmHg, int pressureUnit);
    // The readings at which an offset reaches its limits: entered + gain x
    // limit (no range for a gain of 0).
    static Range OffsetRange(double entered, double gain, const SETUP_LIMITS& limits);
    // The humidity readings at which the gain reaches its limits (no range
    // when a limit is 0).
    static Range HumidityRange(double enteredPercent, double gain, const SETUP_LIMITS& limits);
};
