#pragma once

#include "QVXOleDateTime.h"
#include "QVXStaticEffort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Static compliance efforts of an adult for tests, the gallery and the
// benchmarks, sampled at 20 Hz: three quiet breaths of 0.5 L, an
// inspiration to TLC and a slow expiration back to FRC held by four
// occlusions. The volume channel counts down from the FRC level (IC) to 0
// at TLC; the oesophageal pressure follows the lung's recoil (-5 cmH2O at
// FRC, -30 at TLC), flow is the volume's rate (L/s).
namespace StaticSynthetic
{
constexpr double SAMPLE_SECONDS = 0.05;
constexpr double BREATH_SECONDS = 4.0;
constexpr double INSPIRATION_SECONDS = 3.0;
constexpr double EXPIRATION_SECONDS = 12.0;
constexpr int OCCLUSIONS = 4;
constexpr double OCCLUSION_SECONDS = 1.0;

struct Shape
{
    double IC = 2.5;  // L
    double FRC = 3.0; // L
    double predictedTLC = 6.0;
    double recoilAtFRC = -5.0;  // cmH2O
    double recoilAtTLC = -30.0; // cmH2O
    double tidal = 0.5;         // L
};

inline double QuietEnd()
{
    return 3 * BREATH_SECONDS;
}
inline double ExpirationStart()
{
    return QuietEnd() + INSPIRATION_SECONDS;
}
inline double End()
{
    return ExpirationStart() + EXPIRATION_SECONDS + OCCLUSIONS * OCCLUSION_SECONDS;
}

// Volume channel at a time (L below... the FRC level is IC, TLC is 0).
inline double VolumeAt(const Shape& shape, double t)
{
    if (t < QuietEnd())
        return shape.IC - shape.tidal * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * t / BREATH_SECONDS));
    if (t < ExpirationStart())
        return shape.IC * 0.5 * (1.0 + std::cos(std::numbers::pi * (t - QuietEnd()) / INSPIRATION_SECONDS));
    // The expiration stands still during each occlusion.
    const double slice = EXPIRATION_SECONDS / (OCCLUSIONS + 1);
    double moving = 0.0;
    double left = t - ExpirationStart();
    for (int step = 0; step <= OCCLUSIONS && left > 0.0; ++step)
    {
        const double run = std::min(left, slice);
        moving += run;
        left -= run + OCCLUSION_SECONDS;
    }
    return shape.IC * std::min(1.0, moving / EXPIRATION_SECONDS);
}

inline QVXStaticEffort Effort(const Shape& shape, int hour, int minute, int kind = 0)
{
    QVXStaticEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 12, 14, hour, minute, 0));
    effort.SetEffortTypeID(uint8_t(kind));
    QVXStaticSourceData& trace = effort.GetStaticSourceData();
    const double totalLungCapacity = shape.IC + shape.FRC;
    double previous = VolumeAt(shape, 0.0);
    for (int k = 0; k * SAMPLE_SECONDS <= End(); ++k)
    {
        const double t = k * SAMPLE_SECONDS;
        const double volume = VolumeAt(shape, t);
        const double lungVolume = shape.IC - volume + shape.FRC;
        const double recoil =
            shape.recoilAtFRC + (shape.recoilAtTLC - shape.recoilAtFRC) * (lungVolume - shape.FRC) / shape.IC;
        trace.AddTracePoint({t, volume, recoil, (volume - previous) / SAMPLE_SECONDS});
        previous = volume;
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    trace.SetCstOverFRC(500);
    // The points the expiration is read at: one in each occlusion.
    const double slice = EXPIRATION_SECONDS / (OCCLUSIONS + 1);
    for (int occlusion = 1; occlusion <= OCCLUSIONS; ++occlusion)
    {
        const double t = ExpirationStart() + occlusion * slice + (occlusion - 0.5) * OCCLUSION_SECONDS;
        trace.SetPointSelected(true, int16_t(std::lround(t / SAMPLE_SECONDS)));
    }
    effort.SetVariable(QVXStaticEffort::FRCN2, shape.FRC);
    effort.SetVariable(QVXStaticEffort::ICSt, shape.IC);
    effort.SetVariable(QVXStaticEffort::TLCSt, totalLungCapacity);
    effort.SetVariable(QVXStaticEffort::PredTLC, shape.predictedTLC);
    const int recoilIds[8] = {QVXStaticEffort::Ptp20TLC, QVXStaticEffort::Ptp30TLC, QVXStaticEffort::Ptp40TLC,
                              QVXStaticEffort::Ptp50TLC, QVXStaticEffort::Ptp60TLC, QVXStaticEffort::Ptp70TLC,
                              QVXStaticEffort::Ptp80TLC, QVXStaticEffort::Ptp90TLC};
    for (int step = 0; step < 8; ++step)
        effort.SetVariable(recoilIds[step],
                           effort.GetPressureAtTLCPercent(20 + 10 * step, totalLungCapacity));
    return effort;
}
} // namespace StaticSynthetic
