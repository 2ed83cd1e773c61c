#pragma once

#include <cstdint>

// The FVC graph's own persistent settings, with their defaults (the
// settings every graph shares are in the graph model). The
// Sanitize functions apply each setter's rule: a value out of range becomes
// the default.
struct QVXFVCProperties
{
    int16_t TimeMax = 0;   // s, 0 automatic
    int16_t VolumeMax = 0; // L, 0 automatic
    int16_t TimeLabelsEvery = 1;
    int16_t VolumeLabelsEvery = 1;
    int16_t FlowLabelsEvery = 2;
    bool VolumeInverted = false;
    bool TimeGrid = false;
    bool VolumeGrid = false;
    bool FlowGrid = false;
    bool ShowFEV1 = true;
    bool ExpiratoryOnly = false;
    bool ShowTidal = false;
    bool RotateGraph = false;
    int16_t GraphType = 3;
    bool ShowBaselineInEverySubgraph = false;
    bool ShowPostInEverySubgraph = false;
    bool ShowMaxResponseInEverySubgraph = false;
    bool ShowLegend = false;
    bool ShowAxisTitles = false;
    float VolumeTimeTargetAspectRatio = 1.0f;
    float FlowVolumeTargetAspectRatio = 0.5f;
    bool MaintainVolTimeDataAspectRatio = true;
    bool MaintainFlowVolDataAspectRatio = true;
    int16_t IsovolumeAlignment = 0; // 0 none, 1 RV, 2 FRC
    int32_t StartVolume = 0;        // mL
    int16_t TimeMin = -1;           // s
    bool InvertVolumeData = false;
    float PercentTLCTargetAspectRatio = 0.5f;
    bool ConnectPredictedPoints = false;
    bool PostAsDottedLine = false;

    // Longest time axis the setter keeps (s).
    static constexpr int16_t TimeMaxLimit = 60;
    static int16_t SanitizeTimeMax(int value)
    {
        return value >= 0 && value <= TimeMaxLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeVolumeMax(int value) { return value >= 0 && value <= 10 ? int16_t(value) : 0; }
    static int16_t SanitizeTimeLabelsEvery(int value)
    {
        return value >= 1 && value <= 20 ? int16_t(value) : 1;
    }
    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
    static int16_t SanitizeFlowLabelsEvery(int value)
    {
        return value >= 1 && value <= 10 ? int16_t(value) : 2;
    }
    static int16_t SanitizeGraphType(int value) { return value >= 0 && value <= 9 ? int16_t(value) : 3; }
    static int16_t SanitizeIsovolumeAlignment(int value)
    {
        return value >= 0 && value <= 2 ? int16_t(value) : 0;
    }
    // A target aspect ratio must be one of the montage ratios.
    static float SanitizeTargetAspectRatio(float value, float fallback);
};
