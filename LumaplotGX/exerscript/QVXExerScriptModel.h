#pragma once

#include "QVXColorRef.h"
#include "QVXGraphModel.h"

#include <array>

// Two heart-rate training zones from the exercise prescription of a visit's
// exercise test: a weight-loss zone and a fitness zone, each between two
// percentages of the heart rate at the anaerobic threshold.
class QVXExerScriptModel : public QVXGraphModel
{
public:
    enum Zone : int
    {
        WeightLossLower = 0,
        WeightLossUpper = 1,
        FitnessLower = 2,
        FitnessUpper = 3,
    };
    // Zone bars are this tall on the vertical axis (0..45, labels 0, 20, 45).
    static constexpr double barHeight = 45.0;
    // Room left and right of the zones on the heart-rate axis, in beats per minute.
    static constexpr double axisRoom = 10.0;

    // Persisted properties (0x00BBGGRR).
    QVXColorRef Zone1Color = 0x8080FF; // RGB(255, 128, 128)
    QVXColorRef Zone2Color = 0xFFFF00; // RGB(0, 255, 255)

    bool attached = false;
    // Heart rate at the anaerobic threshold; 0 when the server has none.
    double thresholdHeartRate = 0.0;
    // Limits in percent of the threshold heart rate, as the server gives them.
    std::array<double, 4> limitPercent{};
    // The zones in beats per minute.
    std::array<double, 4> zoneHeartRate{};
    // The zones are drawn (a threshold heart rate was found).
    bool zonesShown = false;

    // The zones from a threshold heart rate and the four limits; a
    // threshold of 0 shows the empty view and keeps the zones as they were.
    void SetPrescription(double threshold, const std::array<double, 4>& limits);
    // Each zone limit rounded to whole beats, halves away from zero.
    std::array<long, 4> RoundedZoneHeartRates() const;
    // The heart-rate axis: 10 beats beyond the zones, 0..100 when empty.
    double AxisMinimum() const { return zonesShown ? zoneHeartRate[WeightLossLower] - axisRoom : 0.0; }
    double AxisMaximum() const { return zonesShown ? zoneHeartRate[FitnessUpper] + axisRoom : 100.0; }
};
