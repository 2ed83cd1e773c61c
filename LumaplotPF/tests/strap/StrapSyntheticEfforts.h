#pragma once

#include "QVXBlobData.h"
#include "QVXOleDateTime.h"
#include "QVXStrapGraphEffort.h"

#include <cmath>
#include <numbers>
#include <vector>

// Strap plethysmography efforts of an adult, sampled at 100 Hz, for tests,
// the gallery and the benchmarks. Volume in L (rising with inspiration),
// mouth pressure in cmH2O.
//
// Airway-resistance run (openPanting): tidal breathing of 0.5 L at 15 a
// minute, an SVC manoeuvre (inspiration to TLC, slow expiration to RV),
// tidal breathing again, open panting of 0.15 L at 2 Hz and then panting
// against the closed shutter (±12 cmH2O).
// Gas-volume run (no open panting): tidal breathing, the shutter closes at
// the end of an expiration and the patient pants against it.
namespace StrapSynthetic
{
struct Shape
{
    bool openPanting = true;
    double tidalVolume = 0.5;         // L
    double vitalCapacity = 4.5;       // L
    double inspiratoryCapacity = 2.8; // L
    double closedPantCmH2O = 12.0;    // amplitude against the closed shutter
    double endExpiratoryL = 1.0;      // volume of the trace at the end of a tidal expiration
};

constexpr double SAMPLE_SECONDS = 0.01;
constexpr double BREATH_SECONDS = 4.0;
constexpr double PANT_HZ = 2.0;

// Times of the phases (s).
struct Phases
{
    double svcStart = -1.0;
    double svcEnd = -1.0;
    double openPantStart = -1.0;
    double closure = 0.0;
    double end = 0.0;
};

inline Phases PhasesOf(const Shape& shape)
{
    Phases phases;
    if (shape.openPanting)
    {
        phases.svcStart = 8.0;
        phases.svcEnd = 20.0;
        phases.openPantStart = 28.0;
        phases.closure = 34.0;
        phases.end = 42.0;
    }
    else
    {
        phases.closure = 12.0;
        phases.end = 20.0;
    }
    return phases;
}

inline double TidalVolumeAt(const Shape& shape, double t)
{
    return shape.endExpiratoryL +
           shape.tidalVolume * (1.0 - std::cos(2.0 * std::numbers::pi * t / BREATH_SECONDS)) / 2.0;
}

// Volume (L) at a time of the run; after the closure the mouth volume stays put.
inline double VolumeAt(const Shape& shape, double t)
{
    const Phases phases = PhasesOf(shape);
    if (t >= phases.closure)
        return shape.endExpiratoryL;
    if (phases.svcStart >= 0.0 && t >= phases.svcStart && t < phases.svcEnd)
    {
        const double s = t - phases.svcStart;
        const double top = shape.endExpiratoryL + shape.inspiratoryCapacity;
        if (s < 3.0)
            return shape.endExpiratoryL +
                   shape.inspiratoryCapacity * (1.0 - std::cos(std::numbers::pi * s / 3.0)) / 2.0;
        const double bottom = top - shape.vitalCapacity;
        if (s < 9.0)
            return top -
                   shape.vitalCapacity * (1.0 - std::exp(-3.0 * (s - 3.0) / 6.0)) / (1.0 - std::exp(-3.0));
        return bottom +
               (shape.endExpiratoryL - bottom) * (1.0 - std::cos(std::numbers::pi * (s - 9.0) / 3.0)) / 2.0;
    }
    if (phases.openPantStart >= 0.0 && t >= phases.openPantStart)
        return shape.endExpiratoryL + 0.3 +
               0.075 * std::sin(2.0 * std::numbers::pi * PANT_HZ * (t - phases.openPantStart));
    return TidalVolumeAt(shape, phases.svcEnd >= 0.0 && t >= phases.svcEnd ? t - phases.svcEnd : t);
}

// Mouth pressure (cmH2O): near 0 with the shutter open, panting against it
// once closed.
inline double PressureAt(const Shape& shape, double t)
{
    const Phases phases = PhasesOf(shape);
    if (t < phases.closure)
        return 0.3 * std::sin(2.0 * std::numbers::pi * t / BREATH_SECONDS);
    return -shape.closedPantCmH2O * std::sin(2.0 * std::numbers::pi * PANT_HZ * (t - phases.closure));
}

inline int IndexAt(double t)
{
    return int(std::lround(t / SAMPLE_SECONDS));
}

// A strap effort of the given kind at hh:mm:ss on 12 March 2026.
inline QVXStrapGraphEffort MakeEffort(uint8_t kind, int hour, int minute, int second,
                                      const Shape& shape = Shape())
{
    QVXStrapGraphEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);
    QVXStrapSourceData& trace = effort.GetStrapSourceData();
    const Phases phases = PhasesOf(shape);
    const int samples = IndexAt(phases.end);
    double previous = VolumeAt(shape, 0.0);
    for (int sample = 0; sample <= samples; ++sample)
    {
        const double t = sample * SAMPLE_SECONDS;
        const double volume = std::round(VolumeAt(shape, t) * 1000.0) / 1000.0;
        const double flow = (volume - previous) / SAMPLE_SECONDS;
        previous = volume;
        trace.AddTracePoint(
            {t, flow, volume, std::round(PressureAt(shape, t) * 100.0) / 100.0, 0.0, 0.0, 0.0});
    }
    trace.SetClosedShutterStartIndex(IndexAt(phases.closure));
    if (phases.openPantStart >= 0.0)
        trace.SetOpenPantStartIndex(IndexAt(phases.openPantStart));
    if (phases.svcStart >= 0.0)
        trace.SetSVCStartIndex(IndexAt(phases.svcStart));
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

// A short trace of given points (time k * 0.1 s) with its marks.
inline QVXStrapGraphEffort MakeTrace(int minute, const std::vector<double>& volumes,
                                     const std::vector<double>& pressures, int closure, int openPant = -1,
                                     int svcStart = -1)
{
    QVXStrapGraphEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute, 0));
    QVXStrapSourceData& trace = effort.GetStrapSourceData();
    for (size_t k = 0; k < volumes.size(); ++k)
        trace.AddTracePoint(
            {k * 0.1, 0.0, volumes[k], k < pressures.size() ? pressures[k] : 0.0, 0.0, 0.0, 0.0});
    trace.SetClosedShutterStartIndex(closure);
    trace.SetOpenPantStartIndex(openPant);
    trace.SetSVCStartIndex(svcStart);
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

// The stored blob of an effort's trace.
inline std::vector<uint8_t> TraceBlob(const QVXStrapGraphEffort& effort)
{
    QVXBlobData blob;
    effort.GetStrapSourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}
} // namespace StrapSynthetic
