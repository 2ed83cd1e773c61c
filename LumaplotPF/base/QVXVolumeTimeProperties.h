#pragma once

#include "QVXGeometryManager.h"

#include <cstdint>

// The persistent settings of a volume-time graph with a live mode (the SVC
// and MVV graphs), with their defaults; a graph's own record derives from it
// and adds its own. The Sanitize functions apply each setter's rule: a value
// out of range becomes the default.
struct QVXVolumeTimeProperties
{
    // The time axis's default and upper limit, and those of its label step,
    // differ between graphs.
    QVXVolumeTimeProperties(int16_t timeMax, int16_t timeMaxLimit, int16_t timeLabelsEvery,
                            int16_t timeLabelsLimit)
        : TimeMax(timeMax), TimeLabelsEvery(timeLabelsEvery), m_timeMaxDefault(timeMax),
          m_timeMaxLimit(timeMaxLimit), m_timeLabelsDefault(timeLabelsEvery),
          m_timeLabelsLimit(timeLabelsLimit)
    {
    }

    int16_t TimeMax;       // s, 0 automatic
    int16_t VolumeMax = 0; // L, 0 automatic
    bool TimeGrid = false;
    bool VolumeGrid = false;
    bool VolumeInverted = false;
    int16_t VolumeLabelsEvery = 1; // L
    int16_t TimeLabelsEvery;       // s
    float TargetAspectRatio = 1.0f;
    bool ShowAxisTitles = false;
    bool MaintainDataAspectRatio = true;
    int32_t StartVolume = 0; // mL

    // Largest time axis the setter keeps (s); an automatic axis stops there too.
    int16_t TimeMaxLimit() const { return m_timeMaxLimit; }
    int16_t SanitizeTimeMax(int value) const
    {
        return value >= 0 && value <= m_timeMaxLimit ? int16_t(value) : m_timeMaxDefault;
    }
    int16_t SanitizeTimeLabelsEvery(int value) const
    {
        return value >= 1 && value <= m_timeLabelsLimit ? int16_t(value) : m_timeLabelsDefault;
    }
    static int16_t SanitizeVolumeMax(int value) { return value >= 0 && value <= 10 ? int16_t(value) : 0; }
    static int16_t SanitizeVolumeLabelsEvery(int value)
    {
        return value >= 1 && value <= 5 ? int16_t(value) : 1;
    }
    static float SanitizeTargetAspectRatio(float value)
    {
        return QVXGeometryManager::ValidTargetRatio(value, 1.0f);
    }

private:
    int16_t m_timeMaxDefault;
    int16_t m_timeMaxLimit;
    int16_t m_timeLabelsDefault;
    int16_t m_timeLabelsLimit;
};
