#pragma once

#include "QVXGeometryManager.h"
#include "QVXLiveAxes.h"

#include <cstdint>

// The persistent settings of the DLCO graph with their defaults. The
// Sanitize functions apply each setter's rule: a value out of range becomes
// the default (0 for an automatic axis).
struct QVXDLCOProperties
{
    enum GraphTypes : int16_t
    {
        VolumeTime = 0,
        VoltageTime = 1,
    };

    int16_t GraphType = VolumeTime;
    int16_t TimeVolumeMax = 0; // s, 0 automatic
    bool TimeVolumeGrid = false;
    int16_t TimeVolumeLabelsEvery = 1; // s
    int16_t TimeVoltageMax = 0;        // s, 0 automatic
    bool TimeVoltageGrid = false;
    int16_t TimeVoltageLabelsEvery = 10; // s
    int16_t VolumeMax = 0;               // L, 0 automatic
    bool VolumeGrid = false;
    int16_t VolumeLabelsEvery = 1; // L
    bool VolumeInverted = false;
    bool VoltageGrid = false;
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = false;
    int32_t StartVolume = 0; // mL, 0 automatic
    int16_t TimeMin = 0;     // s

    // The longest time axis, also where an automatic one stops.
    static constexpr int16_t TimeLimit = 180;
    static constexpr int16_t VolumeLimit = 10;

    static int16_t SanitizeGraphType(int value) { return value == VoltageTime ? VoltageTime : VolumeTime; }
    static int16_t SanitizeTimeMax(int value)
    {
        return value >= 0 && value <= TimeLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeVolumeMax(int value)
    {
        return value >= 0 && value <= VolumeLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
    static int16_t SanitizeTimeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 20 ? int16_t(value) : 1;
    }
    static int16_t SanitizeTimeVoltageLabelsEvery(int value)
    {
        return value >= 5 && value <= 20 ? int16_t(value) : 10;
    }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};

// The live state of one DLCO graph: the volume-time axes as they follow the
// data, the time axis of the voltage-time graph, and whether the analyser's
// tail is drawn amplified.
struct QVXDLCOLiveState : QVXLiveAxes
{
    static constexpr double AutomaticVolumeTimeS = 30.0;
    static constexpr double AutomaticVoltageTimeS = 60.0;

    QVXDLCOLiveState() : QVXLiveAxes(AutomaticVolumeTimeS) {}

    bool N2PeakFinished = false;
    double previousSVC = 0.0;         // L
    double voltageTimeAxisMax = 60.0; // s, while TimeVoltageMax is 0
};
