#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The persistent settings of the nitrogen-washout graph with their
// defaults. The Sanitize functions apply each setter's rule: a value out of
// range becomes the default (0 for an automatic axis).
struct QVXFRCProperties
{
    enum GraphTypes : int16_t
    {
        N2Time = 0,
        N2Volume = 1,
    };

    int16_t GraphType = N2Time;
    int16_t TimeMax = 0; // min, 0 automatic
    bool TimeGrid = false;
    int16_t TimeLabelsEvery = 1; // min
    int16_t VolumeMax = 0;       // L, 0 automatic
    bool VolumeGrid = false;
    int16_t VolumeLabelsEvery = 1; // L
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = false;

    // The longest time (min) and volume (L) axis, also where an automatic one stops.
    static constexpr int16_t AxisLimit = 10;

    static int16_t SanitizeGraphType(int value) { return value == N2Volume ? N2Volume : N2Time; }
    static int16_t SanitizeAxisMax(int value)
    {
        return value >= 0 && value <= AxisLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeLabelsEvery(int value) { return value >= 1 && value <= 5 ? int16_t(value) : 1; }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};

// The live state of one washout graph: the X axes of both graph types as
// they follow the data, and the time of the last point (min).
struct QVXFRCLiveState
{
    // A new live graph's automatic axes: 7 min, and 4 L without a predicted FRC.
    static constexpr double AutomaticTimeMin = 7.0;
    static constexpr double AutomaticVolumeL = 4.0;
    // An axis switched back to automatic while drawing live.
    static constexpr double ResetAxisMax = 10.0;
    // Automatic axes grow by one minute or one litre.
    static constexpr double AxisStep = 1.0;

    double timeAxisMax = AutomaticTimeMin;   // min, while TimeMax is 0
    double volumeAxisMax = AutomaticVolumeL; // L, while VolumeMax is 0
    double previousTime = 0.0;               // min
};
