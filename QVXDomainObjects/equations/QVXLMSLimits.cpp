/*
 * Converts both ways between a value and its z-score for given M, L and S, without keeping state.
 */
#include "QVXLMSLimits.h"

#include <cmath>

double QVXLMSLimits::LimitOfNormal(double median, double power, double variation, double factor, bool upper)
{
    // The negated comparison also turns NaN away.
    if (!(median > 0.0) || !(variation > 0.0))
        return 0.0;
    const double z = upper ? factor : -factor;
    if (power == 0.0)
        return median * std::exp(z * variation);
    // M 4, L 1, S 0.1, lower factor 2: base 0.8, limit 3.2.
    const double base = 1.0 + z * power * variation;
    if (!(base > 0.0))
        return 0.0;
    return median * std::exp(std::log(base) / power);
}

double QVXLMSLimits::ZScore(double value, double median, double power, double variation)
{
    if (!(value > 0.0) || !(median > 0.0) || !(variation > 0.0))
        return 0.0;
    if (power == 0.0)
        return std::log(value / median) / variation;
    return (std::pow(value / median, power) - 1.0) / (power * variation);
}
