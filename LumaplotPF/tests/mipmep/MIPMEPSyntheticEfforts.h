#pragma once

#include "QVXMIPMEPEffort.h"
#include "QVXOleDateTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Respiratory-pressure manoeuvres of an adult, sampled at 20 Hz, for tests,
// the gallery and the benchmarks. Volume in L (rising on expiration), mouth
// pressure in cmH2O.
//
// Tidal breathing of 0.5 L every 3 s from an end-expiratory level of 3 L,
// then a full expiration to residual volume (a MIP manoeuvre, ERV 1.2 L)
// or a full inspiration to total lung capacity (a MEP manoeuvre, IC 2.5 L);
// the airway is occluded from 8 s to 11 s, the pressure rising to its peak
// within half a second and held, and the breathing goes on after it.
namespace MIPMEPSynthetic
{
struct Shape
{
    double peakCmH2O = -95.0; // below 0: a MIP manoeuvre, above: a MEP manoeuvre
    double percentTLC = 25.0; // lung volume at the occlusion
};

constexpr double SAMPLE_SECONDS = 0.05;
constexpr double END_EXPIRATORY_L = 3.0;
constexpr double TIDAL_L = 0.5;
constexpr double BREATH_SECONDS = 3.0;
constexpr double MANOEUVRE_START = 6.0;
constexpr double OCCLUSION_START = 8.0;
constexpr double RELEASE = 10.5;
constexpr double OCCLUSION_END = 11.0;
constexpr double END = 12.5;
constexpr double ERV_L = 1.2;
constexpr double IC_L = 2.5;

inline int IndexAt(double seconds)
{
    return int(std::lround(seconds / SAMPLE_SECONDS));
}

inline double VolumeAt(const Shape& shape, double t)
{
    const double target = shape.peakCmH2O < 0.0 ? END_EXPIRATORY_L + ERV_L : END_EXPIRATORY_L - IC_L;
    if (t < MANOEUVRE_START)
        return END_EXPIRATORY_L -
               TIDAL_L / 2.0 * (1.0 - std::cos(2.0 * std::numbers::pi * t / BREATH_SECONDS));
    if (t < OCCLUSION_START)
    {
        const double share = (t - MANOEUVRE_START) / (OCCLUSION_START - MANOEUVRE_START);
        return END_EXPIRATORY_L +
               (target - END_EXPIRATORY_L) * (1.0 - std::cos(std::numbers::pi * share)) / 2.0;
    }
    if (t < OCCLUSION_END)
        return target;
    const double share = std::min(1.0, (t - OCCLUSION_END) / (END - OCCLUSION_END));
    return target + (END_EXPIRATORY_L - target) * share;
}

inline double PressureAt(const Shape& shape, double t)
{
    if (t < OCCLUSION_START || t >= OCCLUSION_END)
        return 0.0;
    if (t < RELEASE)
        return shape.peakCmH2O * (1.0 - std::exp(-(t - OCCLUSION_START) / 0.15));
    return shape.peakCmH2O * (OCCLUSION_END - t) / (OCCLUSION_END - RELEASE);
}

// A calculated effort: its MIP or MEP, its selected point and the lung
// volume there.
inline QVXMIPMEPEffort MakeEffort(uint8_t kind, int hour, int minute, const Shape& shape = Shape())
{
    QVXMIPMEPEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    QVXMIPMEPSourceData& trace = effort.GetMIPMEPSourceData();
    for (int sample = 0; sample <= IndexAt(END); ++sample)
    {
        const double t = sample * SAMPLE_SECONDS;
        trace.AddTracePoint(
            {t, std::round(VolumeAt(shape, t) * 1000.0) / 1000.0, std::round(PressureAt(shape, t)), 0.0});
    }
    trace.SetOcclusionStart(int16_t(IndexAt(OCCLUSION_START)));
    trace.SetOcclusionEnd(int16_t(IndexAt(OCCLUSION_END)));
    effort.Calculate(nullptr);
    if (trace.GetSelectedPointCount() > 0)
        trace.SetValue(CHAN_TLC, trace.GetSelectedPoint(0), shape.percentTLC);
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

// A trace of given points (time, volume, pressure, % TLC) with the
// occlusion window from `occlusionStart` to `occlusionEnd`.
struct Point
{
    double time;
    double volume;
    double pressure;
    double percentTLC = 0.0;
};
inline QVXMIPMEPEffort MakeTrace(uint8_t kind, int minute, const std::vector<Point>& points,
                                 int occlusionStart, int occlusionEnd)
{
    QVXMIPMEPEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute, 0));
    effort.SetEffortTypeID(kind);
    QVXMIPMEPSourceData& trace = effort.GetMIPMEPSourceData();
    for (const Point& point : points)
        trace.AddTracePoint({point.time, point.volume, point.pressure, point.percentTLC});
    trace.SetOcclusionStart(int16_t(occlusionStart));
    trace.SetOcclusionEnd(int16_t(occlusionEnd));
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}
} // namespace MIPMEPSynthetic
