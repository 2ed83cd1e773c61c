#pragma once

#include <cstdint>

// Real-time state of one MVV graph (never shared between graphs).
struct QVXMVVLiveState
{
    double previousVolumeRange = 0.0; // L, sizes the automatic volume axis
    double volumeAxisMax = 10.0;      // L, while VolumeMax is 0
    double savedVolumeAxisMax = 0.0;  // L, as RTClear computed it
    double timeAxisMax = 12.0;        // s, while TimeMax is 0
    int32_t volumeOffsetML = 0;       // lifts the trace to 60 % of the axis
};
