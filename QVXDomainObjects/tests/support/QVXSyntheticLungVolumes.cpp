/*
 * Computes lung-volume traces from formulas and feeds them point by point into source-data
 * objects. NitrogenWashout only fills vectors, which AppendTo then writes to a trace, while the
 * panting and closed-shutter functions compute and append in one call. The appending functions add
 * to whatever points the trace already holds, so repeated calls chain cycles, and they mark the
 * trace as loaded when done.
 */
#include "QVXSyntheticLungVolumes.h"

#include "QVXFRCSourceData.h"
#include "QVXPlethClosedSourceData.h"
#include "QVXPlethOpenSourceData.h"

#include <algorithm>
#include <cmath>

namespace synthetic
{
namespace
{
constexpr int HALF_LOOP_POINTS = 50;
constexpr int RAMP_STEPS = 25;

// Both channels have to belong to the trace, because their indexes are used unchecked; the point's
// other channels stay 0.0.
void AddPoint(QVXSourceData& data, CHANNEL_ID firstChannel, double first, CHANNEL_ID secondChannel,
              double second)
{
    std::vector<double> values(static_cast<size_t>(data.GetChannelCount()), 0.0);
    values[static_cast<size_t>(data.GetChannelIndex(firstChannel))] = first;
    values[static_cast<size_t>(data.GetChannelIndex(secondChannel))] = second;
    data.AddTracePoint(values);
}
} // namespace

Washout NitrogenWashout(double functionalResidualCapacity, double tidalVolume, int breaths, double initialN2,
                        int secondsPerBreath, double dryFraction)
{
    Washout washout;
    const double dilution = functionalResidualCapacity / (functionalResidualCapacity + tidalVolume);
    for (int breath = 0; breath <= breaths; ++breath)
    {
        // With a capacity of 2 L, a tidal volume of 0.5 L and 80 % at the start, dilution is 0.8
        // and the points hold 80, 64 and 51.2 %. Their volumes before dryFraction are 0, 0.4 and
        // 0.72 L. initialN2 divides below, so it must not be 0.
        const double nitrogen = initialN2 * std::pow(dilution, breath);
        washout.nitrogen.push_back(nitrogen);
        washout.volumes.push_back(functionalResidualCapacity * (initialN2 - nitrogen) / initialN2 *
                                  dryFraction);
        washout.times.push_back(breath * secondsPerBreath);
    }
    washout.cumulativeExpiredVolume = breaths * tidalVolume;
    return washout;
}

void AppendTo(QVXFRCSourceData& data, const Washout& washout)
{
    // The count comes from volumes alone, so times and nitrogen must be at least as long.
    for (size_t point = 0; point < washout.volumes.size(); ++point)
    {
        std::vector<double> values(static_cast<size_t>(data.GetChannelCount()), 0.0);
        values[static_cast<size_t>(data.GetVolumeChannelIndex())] = washout.volumes[point];
        values[static_cast<size_t>(data.GetTimeChannelIndex())] = washout.times[point];
        values[static_cast<size_t>(data.GetN2ChannelIndex())] = washout.nitrogen[point];
        data.AddTracePoint(values);
    }
    data.SetCumulativeExpiredVolume(washout.cumulativeExpiredVolume);
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

std::vector<double> PantingCycleFlows(double negativePeak, double positivePeak)
{
    std::vector<double> flows;
    for (int point = 0; point < 2 * HALF_LOOP_POINTS; ++point)
    {
        const bool negativeHalf = point < HALF_LOOP_POINTS;
        const int k = negativeHalf ? point : point - HALF_LOOP_POINTS;
        // Counts up and down again: k = 0 gives 1, k = 24 and k = 25 both give 25, and k = 49
        // gives 1.
        const int steps = std::min(k + 1, HALF_LOOP_POINTS - k);
        flows.push_back(negativeHalf ? -negativePeak / RAMP_STEPS * steps
                                     : positivePeak / RAMP_STEPS * steps);
    }
    return flows;
}

void AppendOpenShutterPoint(QVXPlethOpenSourceData& data, double box, double flow)
{
    AddPoint(data, CHAN_BoxPr, box, CHAN_Flow, flow);
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

void AppendPantingCycle(QVXPlethOpenSourceData& data, double negativePeak, double positivePeak, double slope,
                        double centre)
{
    for (double flow : PantingCycleFlows(negativePeak, positivePeak))
        AppendOpenShutterPoint(data, flow / slope + centre, flow);
}

void AppendClosedShutterCycles(QVXPlethClosedSourceData& data, int cycles, int halfPoints, double peak,
                               const std::function<double(double)>& boxOf)
{
    const double step = 2.0 * peak / halfPoints;
    for (int point = 0; point <= 2 * halfPoints * cycles; ++point)
    {
        // With halfPoints 4 and peak 2 the step is 1 and phases 0 to 7 give -2, -1, 0, 1, 2, 1, 0,
        // -1. The <= in the loop adds the closing point at -2.
        const int phase = point % (2 * halfPoints);
        const double mouth = phase <= halfPoints ? -peak + step * phase : peak - step * (phase - halfPoints);
        AddPoint(data, CHAN_BoxPr, boxOf(mouth), CHAN_MouthPr, mouth);
    }
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}
} // namespace synthetic
