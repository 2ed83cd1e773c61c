#pragma once

#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <cstdint>

// The respiratory-pressure graph's own persistent settings with their
// defaults (the shared ones are in the graph model). The Sanitize functions
// apply each setter's rule: a value out of range becomes the fallback.
struct QVXMIPMEPProperties : QVXVolumeTimeProperties
{
    enum GraphTypes : int16_t
    {
        TimePressureVolume = 0,
        PressurePercentTLC = 1,
    };

    // Time axis automatic (0..60 s), labelled every 5 s (1..20 s).
    QVXMIPMEPProperties() : QVXVolumeTimeProperties(0, 60, 5, 20)
    {
        ShowAxisTitles = true;
        MaintainDataAspectRatio = false;
    }

    bool PressureGrid = false;
    bool PercentTLCGrid = false;
    int16_t PressureLabelsEvery = 50; // cmH2O
    int16_t PressureMax = 0;          // cmH2O, 0 automatic; the axis runs from -max to +max
    int16_t PercentTLCMax = 100;      // % TLC
    int16_t PercentTLCLabelsEvery = 50;
    bool ShowNormals = true;
    int16_t GraphType = TimePressureVolume;

    static constexpr int16_t PressureLimit = 250;

    static int16_t SanitizeGraphType(int value)
    {
        return value == PressurePercentTLC ? PressurePercentTLC : TimePressureVolume;
    }
    static int16_t SanitizePressureLabelsEvery(int value)
    {
        return value >= 25 && value <= 125 ? int16_t(value) : 50;
    }
    static int16_t SanitizePressureMax(int value)
    {
        return value >= -PressureLimit && value <= PressureLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizePercentTLCMax(int value)
    {
        return value >= 0 && value <= 100 ? int16_t(value) : 100;
    }
    static int16_t SanitizePercentTLCLabelsEvery(int value)
    {
        return value >= 10 && value <= 50 ? int16_t(value) : 50;
    }
};

// Real-time state of one respiratory-pressure graph (never shared).
struct QVXMIPMEPLiveState : QVXLiveAxes
{
    static constexpr double AutomaticTimeS = 30.0;
    static constexpr double AutomaticPressureCmH2O = 250.0;
    static constexpr double PressureStepCmH2O = 25.0;

    QVXMIPMEPLiveState() : QVXLiveAxes(AutomaticTimeS) {}

    // The pressure axis runs from minus to plus this value (cmH2O).
    double pressureAxisMax = AutomaticPressureCmH2O;
    // The previous slow vital capacity sizes the next automatic volume axis (L).
    double previousSVC = 0.0;
    // From the shutter closure on only the pressure is drawn.
    bool shutterClosed = false;
};
