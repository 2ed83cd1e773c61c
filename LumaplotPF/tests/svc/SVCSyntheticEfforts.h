#pragma once

#include "QVXBlobData.h"
#include "QVXOleDateTime.h"
#include "QVXSVCEffort.h"

#include <cmath>
#include <numbers>
#include <vector>

// Slow vital capacity manoeuvres of an adult, sampled at 100 Hz, for tests,
// the gallery and the benchmarks: four tidal breaths of 0.5 L at 15 a
// minute, a maximal inspiration of the IC (3.0 L) over 2 s, a short hold
// and a slow complete expiration of the VC (4.6 L) over about 8 s, then a
// plateau. Volumes rise with expiration, as the traces are stored; the
// trace starts at the end-tidal level 0.
namespace SVCSynthetic
{
struct Shape
{
    double vitalCapacity = 4.6;       // L
    double inspiratoryCapacity = 3.0; // L
    double tidalVolume = 0.5;         // L
    int tidalBreaths = 4;             // of 4 s each
    double switchInTime = 0.0;        // s, 0: none
    int32_t sourceTestType = PF_TEST_TYPE_SVC;
    // A single-breath N2 manoeuvre instead when above 0: after the tidal
    // breaths a full expiration to residual volume, the switch-in there, an
    // inspiration of the VC at this flow (L/s) and a slow expiration at 90 %
    // of it.
    double guidedFlow = 0.0;
};

constexpr double SAMPLE_SECONDS = 0.01;
constexpr double BREATH_SECONDS = 4.0;
constexpr double INSPIRATION_SECONDS = 2.0;
constexpr double HOLD_SECONDS = 0.5;
constexpr double EXPIRATION_SECONDS = 8.0;
constexpr double PLATEAU_SECONDS = 1.5;

constexpr double TO_RESIDUAL_SECONDS = 3.0;

// Time of the switch-in of a single-breath N2 manoeuvre: at residual volume.
inline double SwitchInSeconds(const Shape& shape)
{
    return shape.tidalBreaths * BREATH_SECONDS + TO_RESIDUAL_SECONDS;
}

// Volume (L) at a time of a single-breath N2 manoeuvre.
inline double GuidedVolumeAt(const Shape& shape, double t)
{
    const double expiratoryReserve = shape.vitalCapacity - shape.inspiratoryCapacity;
    if (t < TO_RESIDUAL_SECONDS)
        return expiratoryReserve * (1.0 - std::cos(std::numbers::pi * t / TO_RESIDUAL_SECONDS)) / 2.0;
    t -= TO_RESIDUAL_SECONDS;
    const double inspiration = shape.vitalCapacity / shape.guidedFlow;
    if (t < inspiration)
        return expiratoryReserve - shape.guidedFlow * t;
    t -= inspiration;
    if (t < HOLD_SECONDS)
        return -shape.inspiratoryCapacity;
    t -= HOLD_SECONDS;
    return std::min(expiratoryReserve, -shape.inspiratoryCapacity + 0.9 * shape.guidedFlow * t);
}

// Volume (L) at a time of the manoeuvre.
inline double VolumeAt(const Shape& shape, double seconds)
{
    double tidalEnd = shape.tidalBreaths * BREATH_SECONDS;
    if (seconds < tidalEnd)
    {
        double phase = 2.0 * std::numbers::pi * seconds / BREATH_SECONDS;
        return -shape.tidalVolume * (1.0 - std::cos(phase)) / 2.0;
    }
    double t = seconds - tidalEnd;
    if (shape.guidedFlow > 0.0)
        return GuidedVolumeAt(shape, t);
    if (t < INSPIRATION_SECONDS)
        return -shape.inspiratoryCapacity * (1.0 - std::cos(std::numbers::pi * t / INSPIRATION_SECONDS)) /
               2.0;
    t -= INSPIRATION_SECONDS;
    if (t < HOLD_SECONDS)
        return -shape.inspiratoryCapacity;
    t -= HOLD_SECONDS;
    // A slow expiration: fast at first, slowing towards residual volume.
    double fraction = std::min(1.0, (1.0 - std::exp(-3.5 * t / EXPIRATION_SECONDS)) / (1.0 - std::exp(-3.5)));
    return -shape.inspiratoryCapacity + shape.vitalCapacity * fraction;
}

inline double DurationSeconds(const Shape& shape)
{
    if (shape.guidedFlow > 0.0)
        return shape.tidalBreaths * BREATH_SECONDS + TO_RESIDUAL_SECONDS +
               shape.vitalCapacity / shape.guidedFlow * (1.0 + 1.0 / 0.9) + HOLD_SECONDS + PLATEAU_SECONDS;
    return shape.tidalBreaths * BREATH_SECONDS + INSPIRATION_SECONDS + HOLD_SECONDS + EXPIRATION_SECONDS +
           PLATEAU_SECONDS;
}

// A measured SVC effort of the given kind at hh:mm:ss on 12 March 2026.
inline QVXSVCEffort MakeEffort(uint8_t kind, int hour, int minute, int second, const Shape& shape = Shape())
{
    QVXSVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);
    effort.SetSVCSourceTestType(shape.sourceTestType);
    QVXSVCSourceData& trace = effort.GetSVCSourceData();
    int samples = int(std::lround(DurationSeconds(shape) / SAMPLE_SECONDS));
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * SAMPLE_SECONDS;
        trace.AddTracePoint({std::round(VolumeAt(shape, seconds) * 1000.0) / 1000.0, seconds});
    }
    trace.SetSwitchInTime(shape.switchInTime);
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    effort.SetVariable(QVXSVCEffort::ICSVC, shape.inspiratoryCapacity);
    effort.SetVariable(QVXSVCEffort::VCSVC, shape.vitalCapacity);
    return effort;
}

// The stored blob of an effort's trace.
inline std::vector<uint8_t> TraceBlob(const QVXSVCEffort& effort)
{
    QVXBlobData blob;
    effort.GetSVCSourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}
} // namespace SVCSynthetic
