/*
 * Builds breathing traces point by point from closed formulas and copies them into a source data
 * object. StaticManoeuvre and TidalBreathing each work out a volume measured from the trace's
 * lowest level, derive the pressure from that volume, and add the baseline only when the point is
 * stored. The baseline therefore shifts the recorded volumes and leaves the pressures alone.
 * AppendTo then turns each finished point into a full row of channel values.
 */
#include "QVXSyntheticMechanics.h"

#include "QVXSourceData.h"

#include <cmath>
#include <numbers>

namespace synthetic
{
void AppendTo(QVXSourceData& data, const MechanicsTrace& trace, CHANNEL_ID pressureChannel)
{
    // Pairs each channel with the member that feeds it. The column position is looked up per
    // channel, so the order of the pairs doesn't matter.
    const struct
    {
        CHANNEL_ID channel;
        double MechanicsPoint::*value;
    } columns[] = {{CHAN_Time, &MechanicsPoint::time},
                   {CHAN_Volume, &MechanicsPoint::volume},
                   {pressureChannel, &MechanicsPoint::pressure},
                   {CHAN_Flow, &MechanicsPoint::flow}};
    for (const MechanicsPoint& point : trace.points)
    {
        std::vector<double> values(static_cast<size_t>(data.GetChannelCount()), 0.0);
        for (const auto& column : columns)
        {
            // A negative index means the data has no such channel; that value is dropped and the
            // rest of the row is still filled.
            const int index = data.GetChannelIndex(column.channel);
            if (index >= 0)
                values[static_cast<size_t>(index)] = point.*column.value;
        }
        data.AddTracePoint(values);
    }
}

double RelaxedOesophagealPressure(const StaticManoeuvreShape& shape, double volume)
{
    // With the default shape the line runs from -5 at volume 2.5 to -5 - 2.5 / 0.2 = -17.5 at
    // volume 0.
    return -5.0 - (shape.inspiratoryCapacity - volume) / shape.compliance;
}

MechanicsTrace StaticManoeuvre(const StaticManoeuvreShape& shape, std::vector<int>* occlusionStarts)
{
    constexpr double SECONDS_PER_POINT = 0.1;
    constexpr double TIDAL_STEP = 0.125;
    constexpr int TIDAL_STEPS = 4;
    constexpr double INSPIRATION_STEP = 0.125;
    constexpr double EXPIRATION_STEP = 0.25;
    MechanicsTrace trace;
    auto add = [&](double volume, double pressureAboveLine)
    {
        // The time comes from the count before the point is added, so the first point lies at 0 s
        // and the spacing stays even across all phases.
        trace.Add(trace.Count() * SECONDS_PER_POINT, volume + shape.baseline,
                  RelaxedOesophagealPressure(shape, volume) + pressureAboveLine);
    };

    const double level = shape.inspiratoryCapacity;
    add(level, 0.0);
    for (int breath = 0; breath < 2; ++breath)
    {
        // The way down includes the trough and the way up starts one step above it, so no turning
        // point is stored twice. The two breaths put points 0 to 16 in the trace, with troughs at
        // 4 and 12.
        for (int step = 1; step <= TIDAL_STEPS; ++step)
            add(level - step * TIDAL_STEP, 0.0);
        for (int step = TIDAL_STEPS - 1; step >= 0; --step)
            add(level - step * TIDAL_STEP, 0.0);
    }
    // The steps are exact in binary, so a capacity that is a multiple of 0.125 reaches exactly
    // 0.0. From 2.5 that takes 20 points, and the lowest volume is point 36.
    for (double volume = level - INSPIRATION_STEP; volume >= 0.0; volume -= INSPIRATION_STEP)
        add(volume, 0.0);
    for (double volume = EXPIRATION_STEP; volume <= shape.expirationTop; volume += EXPIRATION_STEP)
    {
        add(volume - EXPIRATION_STEP / 2, 1.0);
        // Taken between the moving point and the first occluded one, so the count is the index of
        // the point added next: 38 for the first occlusion, then 43, 48 and so on. The list is
        // appended to and not emptied first.
        if (occlusionStarts != nullptr)
            occlusionStarts->push_back(trace.Count());
        add(volume, 0.5);
        for (int point = 1; point < STATIC_OCCLUSION_POINTS; ++point)
            add(volume, 0.0);
    }
    return trace;
}

MechanicsTrace TidalBreathing(const TidalBreathingShape& shape)
{
    constexpr int POINTS_PER_SECOND = 8;
    constexpr int POINTS_PER_BREATH = static_cast<int>(TIDAL_BREATH_SECONDS) * POINTS_PER_SECOND;
    constexpr int HALF_BREATH = POINTS_PER_BREATH / 2;
    constexpr double SQUARE_FLOW = TIDAL_VOLUME / (TIDAL_BREATH_SECONDS / 2);
    MechanicsTrace trace;
    const int first = shape.startAtPeak ? HALF_BREATH : 0;
    // The upper bound is included, so the default five breaths of 32 points give 5 * 32 + 8 + 1 =
    // 169 points.
    for (int point = 0; point <= shape.breaths * POINTS_PER_BREATH + POINTS_PER_SECOND; ++point)
    {
        const int phase = (point + first) % POINTS_PER_BREATH;
        double volume = 0.0;
        double flow = 0.0;
        if (shape.sinusoidal)
        {
            const double angle = 2.0 * std::numbers::pi * phase / POINTS_PER_BREATH;
            volume = TIDAL_VOLUME * (1.0 - std::cos(angle)) / 2.0;
            // The flow is the exact time derivative of the volume above; its peak is pi / 4, about
            // 0.785 L/s.
            flow = TIDAL_VOLUME * std::numbers::pi / TIDAL_BREATH_SECONDS * std::sin(angle);
        }
        else
        {
            // Mirrors the second half of the breath onto the first: phase 20 counts as 12 points
            // from the trough, a volume of 12 * 0.5 / 8 = 0.75 L.
            const int fromTrough = phase <= HALF_BREATH ? phase : POINTS_PER_BREATH - phase;
            volume = fromTrough * SQUARE_FLOW / POINTS_PER_SECOND;
            // The flow stays zero at both turning points, where its sign changes, so the pressure
            // there holds no resistive part.
            if (phase != 0 && phase != HALF_BREATH)
                flow = phase < HALF_BREATH ? SQUARE_FLOW : -SQUARE_FLOW;
        }
        const double pressure = -5.0 - shape.elastance * volume - shape.resistance * flow;
        trace.Add(static_cast<double>(point) / POINTS_PER_SECOND, volume + shape.baseline, pressure, flow);
    }
    return trace;
}
} // namespace synthetic
