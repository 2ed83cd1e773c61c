#pragma once

#include "QVXLiveAxes.h"

// Real-time state of one MVV graph (never shared between graphs).
struct QVXMVVLiveState : QVXLiveAxes
{
    QVXMVVLiveState() : QVXLiveAxes(12.0) {}

    double previousVolumeRange = 0.0; // L, sizes the automatic volume axis
};
