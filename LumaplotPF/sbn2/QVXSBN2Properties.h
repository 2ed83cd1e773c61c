#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The persistent settings of the single-breath nitrogen graph with their
// defaults. The Sanitize functions apply each setter's rule: a value out of
// range becomes the default (0 for an automatic axis).
struct QVXSBN2Properties
{
    int16_t N2Max = 0; // % N2, 0 automatic
    bool N2Grid = false;
    int16_t N2LabelsEvery = 10; // % N2
    int16_t VolumeMax = 0;      // L, 0 automatic
    bool VolumeGrid = false;
    int16_t VolumeLabelsEvery = 1; // L
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = false;
    bool InvertVolumeData = false;

    static constexpr int16_t N2Limit = 100;
    static constexpr int16_t VolumeLimit = 10;

    static int16_t SanitizeN2Max(int value) { return value >= 0 && value <= N2Limit ? int16_t(value) : 0; }
    static int16_t SanitizeVolumeMax(int value)
    {
        return value >= 0 && value <= VolumeLimit ? int16_t(value) : 0;
    }
    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
    static int16_t SanitizeN2LabelsEvery(int value)
    {
        return value >= 5 && value <= 50 ? int16_t(value) : 10;
    }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }
};

// The live state of one single-breath nitrogen graph: its axes while they
// follow the breath. The automatic axes start at 4 L and 100 % and grow in
// steps of 2 L and 10 %.
struct QVXSBN2LiveState
{
    static constexpr double AutomaticVolumeL = 4.0;
    static constexpr double AutomaticN2Percent = 100.0;
    static constexpr double VolumeStepL = 2.0;
    static constexpr double N2StepPercent = 10.0;

    double volumeAxisMax = AutomaticVolumeL;
    double N2AxisMax = AutomaticN2Percent;
};
