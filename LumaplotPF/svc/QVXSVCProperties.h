#pragma once

#include "QVXVolumeTimeProperties.h"

// The SVC graph's own persistent settings, with their defaults (the
// settings every graph shares are in the graph model).
struct QVXSVCProperties : QVXVolumeTimeProperties
{
    // Time axis 30 s (0..180 s), labelled every 5 s (1..20 s).
    QVXSVCProperties() : QVXVolumeTimeProperties(30, 180, 5, 20) {}

    bool ShowLegend = false;
};
