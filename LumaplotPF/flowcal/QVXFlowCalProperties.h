#pragma once

#include <cstdint>

// The flow-calibration graph's own persistent settings with their defaults
// (title, sub-title and enabled are the shared ones of the graph model).
// The Sanitize functions apply each setter's rule: a value out of range
// becomes the default.
struct QVXFlowCalProperties
{
    int16_t TimeMax = 0;   // s, 0 automatic
    int16_t VolumeMax = 0; // L, 0 automatic
    int16_t TimeLabelsEvery = 1;
    int16_t VolumeLabelsEvery = 1;
    bool TimeGrid = false;
    bool VolumeGrid = false;
    bool ShowAxisTitles = false;
    int16_t TimeMin = 0; // s, kept as given

    static int16_t SanitizeTimeMax(int value) { return value >= 0 && value <= 60 ? int16_t(value) : 0; }
    static int16_t SanitizeVolumeMax(int value) { return value >= 0 && value <= 10 ? int16_t(value) : 0; }
    static int16_t SanitizeTimeLabelsEvery(int value)
    {
        return value >= 1 && value <= 20 ? int16_t(value) : 1;
    }
    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
};
