#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The MVV graph's own persistent settings, with their defaults (the
// settings every graph shares are in the graph model). The Sanitize
// functions apply each setter's rule: a value out of range becomes the
// default.
struct QVXMVVProperties
{
    int16_t TimeMax = 0;   // s, 0 automatic
    int16_t VolumeMax = 0; // L, 0 automatic
    bool TimeGrid = false;
    bool VolumeGrid = false;
    bool VolumeInverted = false;
    int16_t VolumeLabelsEvery = 1; // L
    int16_t TimeLabelsEvery = 1;   // s
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = false;
    bool MaintainDataAspectRatio = true;
    bool ShowTotalVolume = true;
    int32_t StartVolume = 0; // mL
    int16_t TimeMin = 0;     // s, left end of the time axis

    static int16_t SanitizeTimeMax(int value) { return value >= 0 && value <= 40 ? int16_t(value) : 0; }
    static int16_t SanitizeVolumeMax(int value) { return value >= 0 && value <= 10 ? int16_t(value) : 0; }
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
