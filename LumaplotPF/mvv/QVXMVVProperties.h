#pragma once

#include "QVXVolumeTimeProperties.h"

#include <cstdint>

// The MVV graph's own persistent settings, with their defaults (the
// settings every graph shares are in the graph model).
struct QVXMVVProperties : QVXVolumeTimeProperties
{
    // Time axis automatic (0..40 s), labelled every second (1..10 s).
    QVXMVVProperties() : QVXVolumeTimeProperties(0, 40, 1, 10) {}

    bool ShowTotalVolume = true;
    int16_t TimeMin = 0; // s, left end of the time axis
};
