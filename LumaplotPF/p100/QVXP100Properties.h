#pragma once

#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <cstdint>

// The occlusion-pressure graph's own persistent settings with their
// defaults (the shared ones are in the graph model). The Sanitize functions
// apply each setter's rule: a value out of range becomes the fallback.
struct QVXP100Properties : QVXVolumeTimeProperties
{
    enum GraphTypes : int16_t
    {
        TimePressureVolumeMontage = 0,
        CO2PoccOverlay = 1,
    };

    // Time axis automatic (0..60 s), labelled every 5 s (1..20 s).
    QVXP100Properties() : QVXVolumeTimeProperties(0, 60, 5, 20)
    {
        ShowAxisTitles = true;
        MaintainDataAspectRatio = false;
    }

    int16_t PressureMin = 0; // cmH2O, 0 automatic; the pressure axis runs from it up to 0
    bool PressureGrid = false;
    int16_t PressureLabelsEvery = 1;
    int16_t GraphType = TimePressureVolumeMontage;
    bool CO2Grid = false;
    int16_t CO2LabelsEvery = 1;
    int16_t CO2Max = 0; // %, 0 automatic

    static constexpr int16_t PressureMinLimit = -10;
    static constexpr int16_t CO2Limit = 10;

    static int16_t SanitizeGraphType(int value)
    {
        return value == CO2PoccOverlay ? CO2PoccOverlay : TimePressureVolumeMontage;
    }
    static int16_t SanitizePressureMin(int value)
    {
        return value >= PressureMinLimit && value <= 0 ? int16_t(value) : 0;
    }
    static int16_t SanitizeLabelsEvery(int value) { return value >= 1 && value <= 5 ? int16_t(value) : 1; }
    static int16_t SanitizeCO2Max(int value) { return value >= 0 && value <= CO2Limit ? int16_t(value) : 0; }
};

// Real-time state of one occlusion-pressure graph (never shared).
struct QVXP100LiveState : QVXLiveAxes
{
    static constexpr double AutomaticTimeS = 60.0;
    static constexpr double AutomaticPressureMinCmH2O = -10.0;
    static constexpr double PressureStepCmH2O = 2.0;

    QVXP100LiveState() : QVXLiveAxes(AutomaticTimeS) {}

    // The pressure axis runs from this value up to 0 (cmH2O).
    double pressureAxisMin = AutomaticPressureMinCmH2O;
    // The volume range of the previous effort sizes the next automatic volume axis (L).
    double previousVolumeRange = 0.0;
    // From the occlusion on only the pressure is drawn.
    bool shutterClosed = false;
};
