/*
 * Gives body surface area and body mass index as functions without state, each answering 0 for a
 * size too small to use.
 */
#include "QVXBodySize.h"

#include <cmath>

namespace QVXBodySize
{
namespace
{
constexpr double DUBOIS_FACTOR = 0.007184;
constexpr double DUBOIS_HEIGHT_POWER = 0.725;
constexpr double DUBOIS_WEIGHT_POWER = 0.425;
constexpr double CENTIMETRES_PER_METRE = 100.0;
} // namespace

double DuBoisBSA(double heightMeters, double weightKg)
{
    // The negated test also turns a NaN height or weight into 0.
    if (!(heightMeters > 0.0 && weightKg > 0.0))
        return 0.0;
    return DUBOIS_FACTOR * std::pow(CENTIMETRES_PER_METRE * heightMeters, DUBOIS_HEIGHT_POWER) *
           std::pow(weightKg, DUBOIS_WEIGHT_POWER);
}

double BMI(double heightMeters, double weightKg)
{
    if (!(heightMeters > MinimumBMIHeightMeters))
        return 0.0;
    return weightKg / (heightMeters * heightMeters);
}
} // namespace QVXBodySize
