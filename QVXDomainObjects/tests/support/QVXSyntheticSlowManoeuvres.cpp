/*
 * Composes slow breathing manoeuvres by appending segments to one growing volume trace, then
 * writes the trace into a source data object. A ramp starts from whatever volume the trace ends
 * with, so the order of the segments shapes the result. Volumes are rounded as they are stored,
 * and a following ramp starts from the rounded value. Times aren't kept in the trace; they are
 * derived from the point index when it is written out.
 */
#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXSourceData.h"

#include <cmath>
#include <numbers>

namespace synthetic
{
namespace
{
// At 25 points per second these are 4 s, 2 s and 6 s.
constexpr int TIDAL_PERIOD_POINTS = 100;
constexpr int INSPIRATION_POINTS = 50;
constexpr int EXPIRATION_POINTS = 150;
} // namespace

double ToMillilitres(double litres)
{
    // The result is still in litres, with three decimals: 1.23456 becomes 1.235.
    return std::round(litres * 1000.0) / 1000.0;
}

void AppendSineBreathing(VolumeTrace& trace, double troughVolume, double depth, int periodPoints, int points,
                         bool startAtPeak)
{
    for (int point = 0; point < points; ++point)
    {
        // The remainder restarts the angle with each period, so every breath repeats the same
        // values. periodPoints must not be zero.
        const double phase = 2.0 * std::numbers::pi * (point % periodPoints) / periodPoints;
        const double swing = depth * (1.0 - std::cos(phase)) / 2.0;
        const double volume = startAtPeak ? troughVolume + depth - swing : troughVolume + swing;
        trace.volumes.push_back(ToMillilitres(volume));
    }
}

void AppendRamp(VolumeTrace& trace, double targetVolume, int points)
{
    // An empty trace has no volume to start from, so the ramp becomes a flat line at the target.
    const double from = trace.volumes.empty() ? targetVolume : trace.volumes.back();
    // Counting from 1 avoids repeating the starting volume: from 3.0 to 1.0 in 50 points, the
    // first stored is 2.96 and the last 1.0.
    for (int point = 1; point <= points; ++point)
        trace.volumes.push_back(ToMillilitres(from + (targetVolume - from) * point / points));
}

VolumeTrace SlowVitalCapacity(double endExpiratoryLevel, double tidalVolume, int tidalBreaths,
                              double lowestVolume, double highestVolume)
{
    VolumeTrace trace;
    // Inspiration lowers the volume, so the trough lies one tidal volume below the end-expiratory
    // level. The last point is one step short of the next peak, and the inspiration ramp starts
    // there. Three breaths give 300 + 50 + 150 = 500 points, or 20 s.
    AppendSineBreathing(trace, endExpiratoryLevel - tidalVolume, tidalVolume, TIDAL_PERIOD_POINTS,
                        tidalBreaths * TIDAL_PERIOD_POINTS, true);
    AppendRamp(trace, lowestVolume, INSPIRATION_POINTS);
    AppendRamp(trace, highestVolume, EXPIRATION_POINTS);
    return trace;
}

void AppendTo(QVXSourceData& data, const std::vector<double>& volumes, const std::vector<double>& times)
{
    const int volumeIndex = data.GetChannelIndex(CHAN_Volume);
    const int timeIndex = data.GetChannelIndex(CHAN_Time);
    // The two lists are read in step, so times needs an entry for each volume.
    for (size_t point = 0; point < volumes.size(); ++point)
    {
        std::vector<double> values(static_cast<size_t>(data.GetChannelCount()), 0.0);
        values[static_cast<size_t>(volumeIndex)] = volumes[point];
        values[static_cast<size_t>(timeIndex)] = times[point];
        data.AddTracePoint(values);
    }
}

void AppendTo(QVXSourceData& data, const VolumeTrace& trace)
{
    std::vector<double> times;
    for (int point = 0; point < trace.Count(); ++point)
        times.push_back(VolumeTrace::TimeAt(point));
    AppendTo(data, trace.volumes, times);
}
} // namespace synthetic
