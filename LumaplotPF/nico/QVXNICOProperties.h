#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The persistent settings of the CO2-rebreathing graph with their
// defaults. The Sanitize functions apply each setter's rule: a value out of
// range becomes the default (0 for an automatic axis).
struct QVXNICOProperties
{
    int16_t TimeMax = 0; // s, 0 automatic
    bool TimeGrid = false;
    int16_t TimeLabelsEvery = 1; // s
    int16_t CO2Max = 10;         // %
    bool CO2Grid = false;
    int16_t CO2LabelsEvery = 1; // %
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = true;

    // The longest time axis, also where an automatic one stops.
    static constexpr int16_t TimeLimit = 180;

    static int16_t SanitizeTimeMax(int value)
    {
        return value >= 0 && value <= TimeLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeCO2Max(int value) { return value >= 10 && value <= 15 ? int16_t(value) : 10; }
    static int16_t SanitizeTimeLabelsEvery(int value)
    {
        return value >= 1 && value <= 15 ? int16_t(value) : 1;
    }
    static int16_t SanitizeCO2LabelsEvery(int value) { return value >= 1 && value <= 5 ? int16_t(value) : 1; }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};

// The live time axis of one rebreathing graph as it follows the data.
struct QVXNICOLiveState
{
    // A new live graph's automatic time axis, also where one switched back
    // to automatic starts; it grows in steps of 5 s.
    static constexpr double AutomaticTimeS = 30.0;
    static constexpr double TimeStepS = 5.0;

    double timeAxisMax = AutomaticTimeS; // s, while TimeMax is 0
};
