/*
 * Stateless conversions and range formulas for the environmental set-up. The two range functions
 * turn the controller's calibration formulas round: given the limits of an offset or gain, they
 * find the readings that would produce them. A range stays marked invalid when its formula would
 * have no meaning.
 */
#include "QVXEnvSetupCalc.h"

#include "QVXPressure.h"

#include <cmath>

int QVXEnvSetupCalc::AutoDecimals(double value)
{
    // The sign is dropped so that -250 gets one decimal just as 250 does.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1000.0)
        return 0;
    if (magnitude >= 100.0)
        return 1;
    if (magnitude >= 10.0)
        return 2;
    return 3;
}

double QVXEnvSetupCalc::ToCelsius(double value, int temperatureUnit)
{
    return temperatureUnit == FAHRENHEIT ? (value - 32.0) * 5.0 / 9.0 : value;
}

double QVXEnvSetupCalc::FromCelsius(double celsius, int temperatureUnit)
{
    return temperatureUnit == FAHRENHEIT ? celsius * 9.0 / 5.0 + 32.0 : celsius;
}

double QVXEnvSetupCalc::ToMmHg(double value, int pressureUnit)
{
    QVXPressure pressure;
    // The pressure passes through single precision, which keeps about seven significant digits.
    pressure.Set(float(value), pressureUnit);
    pressure.ConvertTo(QVXPressure::MmHg);
    return pressure.value;
}

double QVXEnvSetupCalc::FromMmHg(double mmHg, int pressureUnit)
{
    QVXPressure pressure;
    pressure.Set(float(mmHg), QVXPressure::MmHg);
    pressure.ConvertTo(pressureUnit);
    return pressure.value;
}

QVXEnvSetupCalc::Range QVXEnvSetupCalc::OffsetRange(double entered, double gain, const SETUP_LIMITS& limits)
{
    Range range;
    if (gain == 0.0)
        return range;
    // The offset is (reading - entered) / gain, solved here for the reading. With 25 entered, a
    // gain of 100 and limits of -0.05 and 0.05, the range is 20 to 30.
    range.min = entered + gain * limits.min;
    range.max = entered + gain * limits.max;
    range.valid = true;
    return range;
}

QVXEnvSetupCalc::Range QVXEnvSetupCalc::HumidityRange(double enteredPercent, double gain,
                                                      const SETUP_LIMITS& limits)
{
    Range range;
    if (limits.min == 0.0 || limits.max == 0.0)
        return range;
    // The new gain falls as the reading rises, so the upper limit gives the lower end. With 50 %
    // entered, a gain of 32 and limits of 25 and 40, the range is 40 to 64.
    range.min = enteredPercent * gain / limits.max;
    range.max = enteredPercent * gain / limits.min;
    range.valid = true;
    return range;
}
