#pragma once

#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <cstdint>

// The persistent settings the static and dynamic compliance graphs share,
// with their defaults: time 0..60 s labelled every 5 s (1..20), and the
// pressure and flow axes. A value out of its setter's range becomes the
// default (0 for an automatic axis).
struct QVXComplianceProperties : QVXVolumeTimeProperties
{
    QVXComplianceProperties() : QVXVolumeTimeProperties(0, 60, 5, 20) { ShowAxisTitles = true; }

    int16_t GraphType = 0;
    bool PressureGrid = false;
    bool FlowGrid = false;
    int16_t PressureLabelsEvery = 5; // cmH2O
    int16_t PressureMax = 0;         // cmH2O, 0 automatic
    int16_t FlowMax = 0;             // L/s, 0 automatic
    int16_t FlowLabelsEvery = 2;     // L/s

    static constexpr int16_t PressureLimit = 50;
    static constexpr int16_t FlowLimit = 20;

    static int16_t InRange(int value, int minimum, int maximum, int16_t fallback)
    {
        return value >= minimum && value <= maximum ? int16_t(value) : fallback;
    }
    static int16_t SanitizePressureLabelsEvery(int value) { return InRange(value, 5, 25, 5); }
    static int16_t SanitizePressureMax(int value) { return InRange(value, -PressureLimit, PressureLimit, 0); }
    static int16_t SanitizeFlowMax(int value) { return InRange(value, 0, FlowLimit, 0); }
    static int16_t SanitizeFlowLabelsEvery(int value) { return InRange(value, 1, 10, 2); }
};

// The static compliance graph's own settings: the graph types up to
// "Pressure - % TLC" and the % TLC axis.
struct QVXStaticProperties : QVXComplianceProperties
{
    enum GraphTypes : int16_t
    {
        TimePressureVolume = 0,
        TimePressureFlow = 1,
        PressureVolume = 2,
        PressurePercentTLC = 3,
    };

    bool PercentTLCGrid = false;
    int16_t PercentTLCMax = 100;        // %
    int16_t PercentTLCLabelsEvery = 10; // %
    bool UsePredictedTLC = false;

    static int16_t SanitizeGraphType(int value) { return InRange(value, 0, 3, 0); }
    static int16_t SanitizePercentTLCMax(int value) { return InRange(value, 0, 200, 100); }
    static int16_t SanitizePercentTLCLabelsEvery(int value) { return InRange(value, 10, 25, 10); }
};

// The live state of one compliance graph: the axes as they follow the data.
struct QVXComplianceLiveState : QVXLiveAxes
{
    static constexpr double AutomaticTimeS = 30.0;
    static constexpr double AutomaticPressureCmH2O = 25.0;
    static constexpr double AutomaticFlowLS = 5.0;
    static constexpr double PressureStepCmH2O = 5.0;
    static constexpr double FlowStepLS = 2.0;

    QVXComplianceLiveState() : QVXLiveAxes(AutomaticTimeS) {}

    double pressureAxisMax = AutomaticPressureCmH2O;
    double flowAxisMax = AutomaticFlowLS;
    double previousSVC = 0.0; // L

    // The axes of a new live graph from the settings.
    void Clear(const QVXComplianceProperties& p)
    {
        QVXLiveAxes::Clear(p.TimeMax, p.VolumeMax, previousSVC);
        pressureAxisMax = p.PressureMax != 0 ? p.PressureMax : AutomaticPressureCmH2O;
        flowAxisMax = p.FlowMax != 0 ? p.FlowMax : AutomaticFlowLS;
    }
};

struct QVXStaticLiveState : QVXComplianceLiveState
{
    double percentTLCAxisMax = 100.0;
    // Kept for the host; the drawing does not use them.
    double FRC = 0.0;
    bool endTidalBreathing = false;
};
