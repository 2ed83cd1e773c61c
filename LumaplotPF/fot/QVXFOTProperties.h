#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The persistent settings of the two forced-oscillation graphs with their
// defaults (the shared ones are in the graph model). The Sanitize functions
// apply each setter's rule: a value out of range becomes the fallback.
struct QVXFOTProperties
{
    // Kept for the Axis page; the coherence graph's drawing reads none of them.
    bool TimeGrid = false;
    bool VolumeGrid = false;
    int16_t VolumeLabelsEvery = 1;
    int16_t TimeLabelsEvery = 1;
    bool ShowAxisTitles = false;
    float TargetAspectRatio = 1.0f;

    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
    static int16_t SanitizeTimeLabelsEvery(int value)
    {
        return value >= 1 && value <= 10 ? int16_t(value) : 1;
    }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};

struct QVXFOTImpedanceProperties
{
    bool ShowAxisTitles = false;
    float TargetAspectRatio = 1.0f;
    bool FreqGrid = false;
    bool ResistanceGrid = false;
    int16_t FreqLabelsEvery = 1;       // Hz
    int16_t ResistanceLabelsEvery = 1; // hPa s/l
    bool AutoScaleResistance = true;
    bool AutoScaleReactance = true;
    int16_t ResistanceMin = -20;
    int16_t ResistanceMax = 20;
    int16_t ReactanceMin = -20;
    int16_t ReactanceMax = 20;
    int16_t ReactanceLabelsEvery = 1;

    // Both impedance axes stay within -20 .. 20 hPa s/l.
    static constexpr int16_t AxisLimit = 20;

    static int16_t SanitizeFreqLabelsEvery(int value)
    {
        return value >= 1 && value <= 10 ? int16_t(value) : 1;
    }
    static int16_t SanitizeLabelsEvery(int value) { return value >= 1 && value <= 5 ? int16_t(value) : 1; }
    static int16_t SanitizeAxisEnd(int value, int16_t fallback)
    {
        return value >= -AxisLimit && value <= AxisLimit ? int16_t(value) : fallback;
    }
};
