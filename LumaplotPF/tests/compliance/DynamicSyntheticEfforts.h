#pragma once

#include "QVXDynamicEffort.h"
#include "QVXOleDateTime.h"

#include <cmath>
#include <numbers>

// Dynamic compliance efforts of an adult for tests, the gallery and the
// benchmarks, sampled at 20 Hz: quiet breathing of 0.6 L at 15 a minute,
// the volume rising on inspiration from the end-expiratory level, the
// oesophageal pressure falling with it (compliance 0.15 L/cmH2O) and
// leading it by the resistive part (the loop's width).
namespace DynamicSynthetic
{
constexpr double SAMPLE_SECONDS = 0.05;

struct Shape
{
    double tidal = 0.6;   // L
    double breathS = 4.0; // s
    int breaths = 5;
    double compliance = 0.15; // L/cmH2O
    double endExpiratoryCmH2O = -5.0;
    double resistivePhase = 0.4; // radians the pressure leads
    double startVolume = 0.0;    // L, the volume at the first end-expiration
};

inline QVXDynamicEffort Effort(const Shape& shape, int hour, int minute, int kind = 0)
{
    QVXDynamicEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 12, 14, hour, minute, 0));
    effort.SetEffortTypeID(uint8_t(kind));
    QVXDynamicSourceData& trace = effort.GetDynamicSourceData();
    const double omega = 2.0 * std::numbers::pi / shape.breathS;
    for (int k = 0; k * SAMPLE_SECONDS <= shape.breaths * shape.breathS; ++k)
    {
        const double t = k * SAMPLE_SECONDS;
        const double volume = shape.startVolume + shape.tidal * 0.5 * (1.0 - std::cos(omega * t));
        const double swing =
            shape.tidal / shape.compliance * 0.5 * (1.0 - std::cos(omega * t + shape.resistivePhase));
        const double flow = shape.tidal * 0.5 * omega * std::sin(omega * t);
        trace.AddTracePoint({t, volume, shape.endExpiratoryCmH2O - swing, flow});
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}
} // namespace DynamicSynthetic
