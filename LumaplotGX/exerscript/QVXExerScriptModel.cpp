/*
 * Converts percentage limits into heart-rate zones and rounds them for reporting. The unrounded
 * values are kept for drawing.
 */
#include "QVXExerScriptModel.h"

#include "QVXGlobalHelpers.h"

void QVXExerScriptModel::SetPrescription(double threshold, const std::array<double, 4>& limits)
{
    thresholdHeartRate = threshold;
    if (threshold == 0.0)
    {
        zonesShown = false;
        return;
    }
    zonesShown = true;
    limitPercent = limits;
    // With a threshold of 150, limits of 60, 80, 75 and 105 give 90, 120, 112.5 and 157.5; the
    // first zone's end is then cut from 120 to 112.5.
    for (size_t i = 0; i < zoneHeartRate.size(); ++i)
        zoneHeartRate[i] = limits[i] * threshold * 0.01;
    // Overlapping zones are made to touch: the weight-loss zone ends where
    // the fitness zone begins.
    if (zoneHeartRate[WeightLossLower] < zoneHeartRate[FitnessLower] &&
        zoneHeartRate[FitnessLower] < zoneHeartRate[WeightLossUpper])
        zoneHeartRate[WeightLossUpper] = zoneHeartRate[FitnessLower];
}

std::array<long, 4> QVXExerScriptModel::RoundedZoneHeartRates() const
{
    std::array<long, 4> rounded{};
    for (size_t i = 0; i < rounded.size(); ++i)
        rounded[i] = RoundToInt(zoneHeartRate[i]);
    return rounded;
}
