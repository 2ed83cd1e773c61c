#pragma once

#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <cstdint>

// The strap graph's own persistent settings, with their defaults (the
// settings every graph shares are in the graph model).
struct QVXStrapProperties : QVXVolumeTimeProperties
{
    // Time axis 60 s (0..180 s), labelled every 5 s (1..20 s).
    QVXStrapProperties() : QVXVolumeTimeProperties(60, 180, 5, 20) { MaintainDataAspectRatio = false; }

    bool ShowLegend = false;
    // The pressure axis runs from -PressureMax to +PressureMax cmH2O.
    int16_t PressureMax = 50;

    static constexpr int16_t PressureMaxDefault = 50;
    static constexpr int16_t PressureMaxLimit = 100;
    static int16_t SanitizePressureMax(int value)
    {
        return value >= -PressureMaxLimit && value <= PressureMaxLimit ? int16_t(value) : PressureMaxDefault;
    }
};

// Real-time state of one strap graph (never shared between graphs).
struct QVXStrapLiveState : QVXLiveAxes
{
    static constexpr double AutomaticTimeS = 30.0;
    static constexpr double PressureStepCmH2O = 50.0;

    QVXStrapLiveState() : QVXLiveAxes(AutomaticTimeS) {}

    // The newest sample (s, cmH2O).
    double lastTime = 0.0;
    double lastPressure = 0.0;
    // From the shutter closure on only the pressure is drawn.
    bool shutterClosed = false;
    // Open panting came first: the closure then gets no pressure guide.
    // Building an effort with an open-panting start sets it too.
    bool openPantSeen = false;
    // The pressure axis runs from minus to plus this value (cmH2O).
    double pressureAxisMax = 50.0;
};
