/*
 * Evaluates breathing shapes as exact functions of time and turns them into trace points. Each
 * shape has a flow and a volume that is the integral of that flow, so a change to one formula
 * needs the matching change in the other. The Sample functions evaluate a shape at a fixed rate,
 * KeepVolumeSteps thins the result, and AddPoints writes it into a trace. A forced expiration has
 * a straight and a rounded form; the rounded one hands over to the straight formulas, shifted in
 * time, once its top is done.
 */
#include "QVXSyntheticManoeuvres.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace synthetic
{
namespace
{
// Bisection on a volume that only moves one way; fine enough for any test
// tolerance.
double FindTime(double from, double to, const std::function<bool(double)>& reached)
{
    // The two end checks set up the bisection: from here on low has not reached the value and high
    // has.
    if (reached(from))
        return from;
    if (!reached(to))
        return to;
    double low = from;
    double high = to;
    // An 8 s range needs 47 halvings. The cap ends the loop at times from 512 s on, where
    // neighbouring doubles lie more than 1e-13 apart.
    for (int step = 0; step < 200 && high - low > 1e-13; ++step)
    {
        const double middle = 0.5 * (low + high);
        if (reached(middle))
            high = middle;
        else
            low = middle;
    }
    // high rather than the middle, so that the condition holds at the returned time.
    return high;
}

template <typename Shape>
std::vector<TracePoint> SampleBetween(const Shape& shape, double from, double to, double rateHz)
{
    std::vector<TracePoint> points;
    // Rounding keeps a product just under a whole number from losing the last sample. If the range
    // is no whole number of sample periods, the last sample lies up to half a period off the end.
    const long long last = std::llround((to - from) * rateHz);
    for (long long k = 0; k <= last; ++k)
    {
        // Computed from k each time, so rounding errors do not add up along the trace.
        const double time = from + static_cast<double>(k) / rateHz;
        points.push_back({time, shape.VolumeAt(time), shape.FlowAt(time)});
    }
    return points;
}
} // namespace

double ForcedExpiration::FlowAt(double time) const
{
    // roundedRiseTime alone selects the form; when it is above 0, roundedTopTime has to be above 0
    // too, as the top's formulas divide by it.
    if (roundedRiseTime <= 0.0)
        return StraightFlowAt(time);
    if (time <= BlastTime())
        return 0.0;
    if (time < peakTime)
        return peakFlow * (1.0 - std::cos(std::numbers::pi * (time - BlastTime()) / roundedRiseTime)) / 2.0;
    const Join join = RoundedJoin();
    if (time < peakTime + roundedTopTime)
        return TopFlowAt(join, time - peakTime);
    // Shifts the clock so that the end of the top, peakTime + roundedTopTime, falls on peakTime +
    // straightTime of the straight blow.
    return StraightFlowAt(time - roundedTopTime + join.straightTime);
}

double ForcedExpiration::VolumeAt(double time) const
{
    if (roundedRiseTime <= 0.0)
        return StraightVolumeAt(time);
    if (time <= BlastTime())
        return startVolume;
    // Held at 1 after the peak, so that rise stays at its full value, peakFlow x roundedRiseTime /
    // 2, while the top's volume is added to it.
    const double riseShare = std::min(1.0, (time - BlastTime()) / roundedRiseTime);
    const double rise = peakFlow * roundedRiseTime / 2.0 *
                        (riseShare - std::sin(std::numbers::pi * riseShare) / std::numbers::pi);
    if (time <= peakTime)
        return startVolume + rise;
    const Join join = RoundedJoin();
    if (time < peakTime + roundedTopTime)
        return startVolume + rise + TopVolumeUntil(join, time - peakTime);
    // Nothing is added for the rise or the top: RoundedJoin picked the join where both blows have
    // exhaled the same volume, so the curve continues without a jump.
    return StraightVolumeAt(time - roundedTopTime + join.straightTime);
}

// Cubic (Hermite) from the peak, level, to the join's flow and slope.
double ForcedExpiration::TopFlowAt(const Join& join, double sincePeak) const
{
    // s runs from 0 at the peak to 1 at the join. The Hermite term for the starting slope is
    // absent because that slope is 0.
    const double s = sincePeak / roundedTopTime;
    return (2.0 * s * s * s - 3.0 * s * s + 1.0) * peakFlow + (-2.0 * s * s * s + 3.0 * s * s) * join.flow +
           (s * s * s - s * s) * roundedTopTime * join.slope;
}

double ForcedExpiration::TopVolumeUntil(const Join& join, double sincePeak) const
{
    // Term-by-term integral of TopFlowAt. At s = 1 it comes to roundedTopTime x (peakFlow +
    // join.flow) / 2 - roundedTopTime^2 x join.slope / 12.
    const double s = sincePeak / roundedTopTime;
    return roundedTopTime * ((s * s * s * s / 2.0 - s * s * s + s) * peakFlow +
                             (-s * s * s * s / 2.0 + s * s * s) * join.flow +
                             (s * s * s * s / 4.0 - s * s * s / 3.0) * roundedTopTime * join.slope);
}

ForcedExpiration::Join ForcedExpiration::RoundedJoin() const
{
    const auto at = [this](double straightTime)
    {
        Join join;
        join.straightTime = straightTime;
        join.flow = StraightFlowAt(peakTime + straightTime);
        double slope = 0.0;
        for (const DecayComponent& component : decay)
            slope -=
                component.weight / component.timeConstant * std::exp(-straightTime / component.timeConstant);
        // Slope of the decay alone; a notch enters join.flow but not this value.
        join.slope = peakFlow * slope;
        return join;
    };
    // The rounded blow's volume at the join less the straight one's falls
    // as the join moves later.
    const auto surplus = [&](double straightTime)
    {
        const Join join = at(straightTime);
        const double rounded = peakFlow * roundedRiseTime / 2.0 + TopVolumeUntil(join, roundedTopTime);
        return rounded - (StraightVolumeAt(peakTime + straightTime) - startVolume);
    };
    // The crossing has to lie between these bounds, otherwise the halving settles on one of them.
    double early = 0.0;
    double late = 10.0 * roundedTopTime + 1.0;
    for (int step = 0; step < 100; ++step)
    {
        // A positive surplus means the join must come later, so the lower bound moves up.
        const double middle = (early + late) / 2.0;
        (surplus(middle) > 0.0 ? early : late) = middle;
    }
    return at((early + late) / 2.0);
}

double ForcedExpiration::StraightFlowAt(double time) const
{
    // With riseTime 0 this returns for all times up to the peak, so the division by riseTime below
    // is not reached.
    if (time <= peakTime - riseTime)
        return 0.0;
    if (time < peakTime)
        return peakFlow * (time - (peakTime - riseTime)) / riseTime;
    double flow = 0.0;
    for (const DecayComponent& component : decay)
        flow += component.weight * std::exp(-(time - peakTime) / component.timeConstant);
    flow *= peakFlow;
    // The notch must lie wholly after the peak: the rise returns earlier without it, while
    // NotchVolumeUntil does not look at peakTime.
    if (notch.depth > 0.0 && std::abs(time - notch.centre) < notch.halfWidth)
    {
        // The dip is scaled by the decay at the notch's centre, not at the current time, which
        // keeps it a true triangle with a simple integral.
        double undisturbed = 0.0;
        for (const DecayComponent& component : decay)
            undisturbed += component.weight * std::exp(-(notch.centre - peakTime) / component.timeConstant);
        flow -=
            notch.depth * peakFlow * undisturbed * (1.0 - std::abs(time - notch.centre) / notch.halfWidth);
    }
    return flow;
}

double ForcedExpiration::NotchVolumeUntil(double time) const
{
    if (notch.depth <= 0.0 || notch.halfWidth <= 0.0)
        return 0.0;
    double undisturbed = 0.0;
    for (const DecayComponent& component : decay)
        undisturbed += component.weight * std::exp(-(notch.centre - peakTime) / component.timeConstant);
    const double dip = notch.depth * peakFlow * undisturbed;
    const double begin = notch.centre - notch.halfWidth;
    const double end = notch.centre + notch.halfWidth;
    if (time <= begin)
        return 0.0;
    if (time <= notch.centre)
        return dip * (time - begin) * (time - begin) / (2.0 * notch.halfWidth);
    // Whole triangle less the part still to come. For the cough, dip is 9 x exp(-0.5) x 0.7 = 3.82
    // L/s, so the whole notch takes 3.82 x 0.05 = 0.191 L.
    if (time < end)
        return dip * notch.halfWidth - dip * (end - time) * (end - time) / (2.0 * notch.halfWidth);
    return dip * notch.halfWidth;
}

double ForcedExpiration::StraightVolumeAt(double time) const
{
    const double blast = peakTime - riseTime;
    if (time <= blast)
        return startVolume;
    if (time <= peakTime)
        return startVolume + peakFlow * (time - blast) * (time - blast) / (2.0 * riseTime);
    // Each component tends to weight x timeConstant. For the obstructive shape the total
    // approaches 3 x (0.0225 + 0.2 + 1.25) = 4.4175 L.
    double decayed = 0.0;
    for (const DecayComponent& component : decay)
        decayed += component.weight * component.timeConstant *
                   (1.0 - std::exp(-(time - peakTime) / component.timeConstant));
    return startVolume + peakFlow * (0.5 * riseTime + decayed) - NotchVolumeUntil(time);
}

double ForcedExpiration::TimeAtVolume(double volume) const
{
    // A volume at or below startVolume gives startTime, not the start of the blow.
    return FindTime(startTime, endTime, [&](double time) { return VolumeAt(time) >= volume; });
}

double ForcedInspiration::FlowAt(double time) const
{
    if (time <= startTime || time >= startTime + duration)
        return 0.0;
    return -peakFlow * std::sin(std::numbers::pi * (time - startTime) / duration);
}

double ForcedInspiration::VolumeAt(double time) const
{
    // Half of the inspired volume, reached at the middle of the sine where the cosine is 0.
    const double scale = peakFlow * duration / std::numbers::pi;
    if (time <= startTime)
        return startVolume;
    if (time >= startTime + duration)
        return startVolume - 2.0 * scale;
    return startVolume - scale * (1.0 - std::cos(std::numbers::pi * (time - startTime) / duration));
}

double ForcedInspiration::TimeAtVolume(double volume) const
{
    // The comparison is turned round from the expiration's because this volume falls.
    return FindTime(startTime, endTime, [&](double time) { return VolumeAt(time) <= volume; });
}

double TidalBreathing::FlowAt(double time) const
{
    if (amplitudes.empty() || time <= startTime || time >= EndTime())
        return 0.0;
    // The time check above keeps the index inside amplitudes. At 4.1 s with the default values,
    // breath is 1 and phase is 1.1 s.
    const size_t breath = static_cast<size_t>(std::floor((time - startTime) / period));
    const double phase = time - startTime - static_cast<double>(breath) * period;
    return amplitudes[breath] * std::numbers::pi / period * std::sin(2.0 * std::numbers::pi * phase / period);
}

double TidalBreathing::VolumeAt(double time) const
{
    if (amplitudes.empty() || time <= startTime || time >= EndTime())
        return baseVolume;
    const size_t breath = static_cast<size_t>(std::floor((time - startTime) / period));
    const double phase = time - startTime - static_cast<double>(breath) * period;
    return baseVolume + 0.5 * amplitudes[breath] * (1.0 - std::cos(2.0 * std::numbers::pi * phase / period));
}

std::vector<TracePoint> Sample(const ForcedExpiration& shape, double rateHz)
{
    return SampleBetween(shape, shape.startTime, shape.endTime, rateHz);
}

std::vector<TracePoint> Sample(const ForcedInspiration& shape, double rateHz)
{
    return SampleBetween(shape, shape.startTime, shape.endTime, rateHz);
}

// Without amplitudes the end equals the start, and the result is a single point at baseVolume.
std::vector<TracePoint> Sample(const TidalBreathing& shape, double rateHz)
{
    return SampleBetween(shape, shape.startTime, shape.EndTime(), rateHz);
}

std::vector<TracePoint> KeepVolumeSteps(const std::vector<TracePoint>& samples, double step)
{
    std::vector<TracePoint> kept;
    for (size_t index = 0; index < samples.size(); ++index)
    {
        const bool firstOrLast = index == 0 || index + 1 == samples.size();
        // firstOrLast is tested first, so kept.back() is not called on an empty list. Comparing
        // with the last kept sample lets slow rises add up: at 0.004 L per sample and a step of
        // 0.01, every third one stays.
        if (firstOrLast || samples[index].volume > kept.back().volume + step)
            kept.push_back(samples[index]);
    }
    return kept;
}

void AddPoints(QVXSourceData& trace, const std::vector<TracePoint>& points)
{
    std::vector<CHANNEL_ID> channels;
    trace.GetChannelIDs(channels);
    // Reused for all points; the default case rewrites the other channels too, so each point sets
    // every value.
    std::vector<double> values(channels.size());
    for (const TracePoint& point : points)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            switch (channels[channel])
            {
            case CHAN_Volume:
                values[channel] = point.volume;
                break;
            case CHAN_Time:
                values[channel] = point.time;
                break;
            case CHAN_Flow:
                values[channel] = point.flow;
                break;
            default:
                values[channel] = 0.0;
                break;
            }
        }
        trace.AddTracePoint(values);
    }
}

// The struct's defaults are this shape, and the other expirations override only some fields, so
// changing a default moves them as well.
ForcedExpiration NormalExpiration()
{
    return ForcedExpiration{};
}

ForcedExpiration ObstructiveExpiration()
{
    ForcedExpiration shape;
    shape.endTime = 18.0;
    shape.peakFlow = 3.0;
    shape.decay = {{0.5, 0.4}, {0.5, 2.5}};
    return shape;
}

ForcedExpiration EarlyStoppedExpiration()
{
    ForcedExpiration shape;
    shape.endTime = 5.5;
    // The volume added from 5.0 to 5.5 s is 6 x (exp(-1.9) - exp(-2.4)) = 0.35 L.
    shape.peakFlow = 6.0;
    shape.decay = {{1.0, 1.0}};
    return shape;
}

ForcedExpiration CoughExpiration()
{
    ForcedExpiration shape;
    // Order is centre, halfWidth, depth; the dip spans 3.30 to 3.40 s.
    shape.notch = {3.35, 0.05, 0.7};
    return shape;
}

ForcedExpiration HesitantStartExpiration()
{
    ForcedExpiration shape;
    shape.peakTime = 3.5;
    // The flow starts at 3.5 - 0.345 = 3.155 s.
    shape.riseTime = 0.345;
    shape.peakFlow = 8.0;
    shape.endTime = 11.5;
    return shape;
}

ForcedExpiration NoPlateauExpiration()
{
    ForcedExpiration shape;
    shape.endTime = 10.5;
    shape.peakFlow = 2.0;
    // At the end the flow is still 2 x 0.6 x exp(-7.4 / 4) = 0.19 L/s, the 0.3 s share having died
    // away.
    shape.decay = {{0.4, 0.3}, {0.6, 4.0}};
    return shape;
}

ForcedInspiration NormalInspiration()
{
    return ForcedInspiration{};
}

TidalBreathing NormalTidalBreathing()
{
    return TidalBreathing{};
}
} // namespace synthetic
