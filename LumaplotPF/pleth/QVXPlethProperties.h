#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The body-box graph's own persistent settings with their defaults (the
// settings every graph shares are in the graph model). A value out of its
// setter's range becomes the default.
struct QVXPlethProperties
{
    // Open-shutter box pressure drawn at the end of the box-pressure axis.
    int16_t BoxPressureMaxForOpenData = 100;
    // Flow axis -FlowMax..FlowMax (ml/sec).
    int16_t FlowMax = 3000;
    bool ShowBoxPressureAxis = false;
    bool ShowFlowAxis = false;
    bool ShowLegend = false;
    bool ShowMouthPressureAxis = false;
    float TargetAspectRatio = 1.0f;
    bool MaintainAxisAspectRatio = true;
    bool ShowOpenFittedLine = true;
    bool ShowClosedFittedLine = true;
    bool ShowOpenIFittedLine = true;
    bool ShowOpenEFittedLine = true;
    bool ShowOpenEffortData = true;
    bool ShowClosedEffortData = true;
    // Box-pressure axis -BoxPressureMaxForClosedData..+ (cmH2O).
    int16_t BoxPressureMaxForClosedData = 1500;
    // Mouth-pressure axis -MouthPressureMax..+ (cmH2O).
    int16_t MouthPressureMax = 500;

    static int16_t InRange(int value, int minimum, int maximum, int16_t fallback)
    {
        return value >= minimum && value <= maximum ? int16_t(value) : fallback;
    }
    static int16_t SanitizeBoxPressureMaxForOpenData(int value) { return InRange(value, -300, 300, 100); }
    static int16_t SanitizeFlowMax(int value) { return InRange(value, -10000, 10000, 3000); }
    static int16_t SanitizeBoxPressureMaxForClosedData(int value)
    {
        return InRange(value, -3000, 3000, 1500);
    }
    static int16_t SanitizeMouthPressureMax(int value) { return InRange(value, -1000, 1000, 500); }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};
