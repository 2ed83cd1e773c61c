#pragma once

#include "QVXBlobData.h"
#include "QVXOleDateTime.h"
#include "QVXP100Effort.h"

#include <cmath>
#include <numbers>
#include <vector>

// Occlusion-pressure efforts of an adult breathing CO2-enriched air,
// sampled at 50 Hz, for tests, the gallery and the benchmarks. Volume in L
// (rising on inspiration), mouth pressure in cmH2O.
//
// Quiet breathing of 0.6 L every 4 s from an end-expiratory level of 2 L;
// at the end of the fourth expiration (16 s) the airway is occluded, the
// inspiratory effort starts 0.2 s later and the mouth pressure falls at
// `driveCmH2OPerS` until the occlusion is released at 16.8 s; the breathing
// goes on to 20 s.
namespace P100Synthetic
{
struct Shape
{
    double driveCmH2OPerS = -20.0;
    double co2Percent = 5.0;
};

constexpr double SAMPLE_SECONDS = 0.02;
constexpr double END_EXPIRATORY_L = 2.0;
constexpr double TIDAL_L = 0.6;
constexpr double BREATH_SECONDS = 4.0;
constexpr double OCCLUSION_START = 16.0;
constexpr double ONSET = 16.2;
constexpr double OCCLUSION_END = 16.8;
constexpr double END = 20.0;

inline int IndexAt(double seconds)
{
    return int(std::lround(seconds / SAMPLE_SECONDS));
}

inline double VolumeAt(double t)
{
    // The occluded breath is held at end-expiration and starts again after it.
    double breathTime = t;
    if (t >= OCCLUSION_START && t < OCCLUSION_END)
        breathTime = OCCLUSION_START;
    else if (t >= OCCLUSION_END)
        breathTime = t - (OCCLUSION_END - OCCLUSION_START);
    return END_EXPIRATORY_L +
           TIDAL_L / 2.0 * (1.0 - std::cos(2.0 * std::numbers::pi * breathTime / BREATH_SECONDS));
}

inline double PressureAt(const Shape& shape, double t)
{
    if (t < ONSET || t >= OCCLUSION_END)
        return 0.0;
    return shape.driveCmH2OPerS * (t - ONSET);
}

// A calculated effort: its occlusion pressure, its breathing pattern and
// the CO2 of its stage.
inline QVXP100Effort MakeEffort(uint8_t kind, int hour, int minute, const Shape& shape = Shape())
{
    QVXP100Effort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    QVXP100SourceData& trace = effort.GetP100SourceData();
    double previous = VolumeAt(0.0);
    for (int sample = 0; sample <= IndexAt(END); ++sample)
    {
        const double t = sample * SAMPLE_SECONDS;
        const double volume = std::round(VolumeAt(t) * 1000.0) / 1000.0;
        const double flow = (volume - previous) / SAMPLE_SECONDS;
        previous = volume;
        trace.AddTracePoint({t, volume, std::round(PressureAt(shape, t) * 1000.0) / 1000.0, flow});
    }
    trace.SetOcclusionStart(int16_t(IndexAt(OCCLUSION_START)));
    trace.SetOcclusionEnd(int16_t(IndexAt(OCCLUSION_END)));
    effort.Calculate(nullptr);
    effort.SetVariable(QVXP100Effort::StageDosage, shape.co2Percent);
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

inline std::vector<uint8_t> TraceBlob(const QVXP100Effort& effort)
{
    QVXBlobData blob;
    effort.GetP100SourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}
} // namespace P100Synthetic
