#pragma once

#include "QVXBlobData.h"
#include "QVXMVVEffort.h"
#include "QVXOleDateTime.h"

#include <cmath>
#include <numbers>
#include <vector>

// Maximal voluntary ventilation manoeuvres of an adult, sampled at 100 Hz,
// for tests, the gallery and the benchmarks: 12 s of breathing at 90 a
// minute with breaths of about 1.7 L (slightly uneven, as real breaths are),
// each starting with the expiration from the level 0 of a full
// inspiration. Volumes rise with expiration.
namespace MVVSynthetic
{
struct Shape
{
    double breathsPerMinute = 90.0;
    double tidalVolume = 1.7; // L
    double seconds = 12.0;
};

constexpr double SAMPLE_SECONDS = 0.01;

inline double VolumeAt(const Shape& shape, double seconds)
{
    double phase = 2.0 * std::numbers::pi * shape.breathsPerMinute / 60.0 * seconds;
    // Depth wanders by a tenth over a few breaths.
    double depth = shape.tidalVolume * (1.0 + 0.1 * std::sin(0.9 * seconds));
    return depth * (1.0 - std::cos(phase)) / 2.0;
}

inline QVXMVVEffort MakeEffort(uint8_t kind, int hour, int minute, int second, const Shape& shape = Shape())
{
    QVXMVVEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);
    QVXMVVSourceData& trace = effort.GetMVVSourceData();
    int samples = int(std::lround(shape.seconds / SAMPLE_SECONDS));
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * SAMPLE_SECONDS;
        trace.AddTracePoint({std::round(VolumeAt(shape, seconds) * 1000.0) / 1000.0, seconds, 0.0});
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

inline std::vector<uint8_t> TraceBlob(const QVXMVVEffort& effort)
{
    QVXBlobData blob;
    effort.GetMVVSourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}
} // namespace MVVSynthetic
