#pragma once

#include "QVXSourceData.h"

#include <vector>

// Breathing manoeuvres whose flow and volume are known in closed form, for
// tests and benchmarks: a forced expiration, the forced inspiration after
// it and the tidal breaths before it. Sampling them the way the acquisition
// samples gives traces whose calculated values can be worked out on paper.
//
// Litres, litres per second and seconds throughout. As on the traces,
// expiration raises the volume (positive flow) and inspiration lowers it
// (negative flow).
namespace synthetic
{
// One sample of a trace.
struct TracePoint
{
    double time = 0.0;
    double volume = 0.0;
    double flow = 0.0;
};

// One exponential share of the flow's decay after the peak.
struct DecayComponent
{
    double weight = 1.0;
    double timeConstant = 0.5;
};

// A triangular dip of the flow, as a cough or a glottic closure makes it:
// at centre the flow is (1 - depth) times what it would be, and the dip
// tapers linearly to nothing halfWidth on either side. Depth 0 means none.
struct FlowNotch
{
    double centre = 0.0;
    double halfWidth = 0.0;
    double depth = 0.0;
};

// A forced expiration: no flow until riseTime before peakTime, a linear
// rise to peakFlow at peakTime, then a decay by the weighted sum of
// exponentials (weights summing to 1), optionally with a notch after the
// peak. Sampled from startTime to endTime.
//
// In closed form, with tp = peakTime:
//   volume at the peak        startVolume + peakFlow x riseTime / 2
//   volume exhaled in all     peakFlow x (riseTime / 2 + sum of weight x timeConstant) - notch volume
//   back-extrapolated time zero (tangent at the peak)   tp - riseTime / 2
struct ForcedExpiration
{
    double startTime = 3.0;
    double endTime = 11.0;
    double startVolume = 1.0;
    double peakTime = 3.1;
    double riseTime = 0.045;
    double peakFlow = 9.0;
    std::vector<DecayComponent> decay{{1.0, 0.5}};
    FlowNotch notch;
    // Above 0, the blow as a patient makes it: a rise as half a cosine over
    // roundedRiseTime to peakFlow at peakTime and a rounded top over
    // roundedTopTime, joining the decay above with its flow and slope where
    // both have breathed out as much. From there on the flow at each volume
    // (and the volume in all) is that of the straight rise over riseTime,
    // later or earlier in time; a notch keeps the straight blow's times.
    double roundedRiseTime = 0.0;
    double roundedTopTime = 0.0;

    double BlastTime() const { return peakTime - (roundedRiseTime > 0.0 ? roundedRiseTime : riseTime); }
    double FlowAt(double time) const;
    double VolumeAt(double time) const;
    // The earliest time at which the volume reaches the value (the volume
    // never falls); endTime when it never does.
    double TimeAtVolume(double volume) const;
    // What the notch takes away from the exhaled volume up to the time.
    double NotchVolumeUntil(double time) const;

private:
    double StraightFlowAt(double time) const;
    double StraightVolumeAt(double time) const;
    // The rounded blow's top: the time after peakTime at which the
    // straight decay is joined, and the flow there and its slope.
    struct Join
    {
        double straightTime = 0.0;
        double flow = 0.0;
        double slope = 0.0;
    };
    Join RoundedJoin() const;
    double TopFlowAt(const Join& join, double sincePeak) const;
    double TopVolumeUntil(const Join& join, double sincePeak) const;
};

// A forced inspiration shaped as half a sine: the flow falls from 0 to
// -peakFlow at the middle of the inspiration and back to 0 at its end,
// then stays 0 until endTime.
//   volume inspired in all    2 x peakFlow x duration / pi
//   interval of the back-extrapolation   duration / pi
struct ForcedInspiration
{
    double startTime = 11.0;
    double endTime = 13.5;
    double startVolume = 5.7;
    double duration = 2.0;
    double peakFlow = 3.6;

    double FlowAt(double time) const;
    double VolumeAt(double time) const;
    // The earliest time at which the volume falls to the value; endTime
    // when it never does.
    double TimeAtVolume(double volume) const;
};

// Tidal breaths of one period, each a raised cosine of its own amplitude:
// the volume rises from baseVolume (expiration) to baseVolume + amplitude
// at mid-period and falls back (inspiration).
struct TidalBreathing
{
    double startTime = 0.0;
    double baseVolume = 3.9;
    double period = 3.0;
    std::vector<double> amplitudes{0.5, 0.6, 0.55};

    double EndTime() const { return startTime + period * static_cast<double>(amplitudes.size()); }
    double FlowAt(double time) const;
    double VolumeAt(double time) const;
};

// Samples at a uniform rate from the start to the end time, both included;
// sample k lies at start + k / rate.
std::vector<TracePoint> Sample(const ForcedExpiration& shape, double rateHz);
std::vector<TracePoint> Sample(const ForcedInspiration& shape, double rateHz);
std::vector<TracePoint> Sample(const TidalBreathing& shape, double rateHz);

// What the acquisition keeps of an expiration sampled at its rate: the
// first sample, every sample whose volume lies more than step above the
// last kept one, and the last sample. So a slow tail holds few points.
std::vector<TracePoint> KeepVolumeSteps(const std::vector<TracePoint>& samples, double step = 0.01);

// Appends the points to a trace, each channel taking its own value:
// "Volume", "Time" and "Flow" their samples, any other channel 0.0.
void AddPoints(QVXSourceData& trace, const std::vector<TracePoint>& points);

// The shapes the tests use, with their values on paper (100 Hz unless
// said; tp peak time, tz back-extrapolated time zero, V0 start volume).
//
// A healthy adult: peak 9 L/s at tp 3.10 after a 45 ms rise, decay time
// constant 0.5 s, 8 s of trace. FVC 4.7025 (all but 6e-7 L of it exhaled),
// tz 3.0775, so the first sample at time zero is 3.08 (also at 200 Hz),
// where 0.0625 L is out: the back-extrapolated volume. Flow keeps falling
// after the peak and the last 2 s add 3e-5 L.
ForcedExpiration NormalExpiration();
// Airway obstruction: peak 3 L/s, half the flow decaying with 0.4 s and
// half with 2.5 s; 15 s of trace. FVC about 4.4, FEV1 about 1.83 (FEV1/FVC
// about 41 %); the last 2 s add 0.012 L, so it still meets the end of test.
ForcedExpiration ObstructiveExpiration();
// Stopped after 2.5 s while still blowing: peak 6 L/s, time constant 1 s.
// Expiratory time 2.42 s; the last 0.5 s add 0.35 L.
ForcedExpiration EarlyStoppedExpiration();
// The healthy adult with a cough 0.25 s after the peak: a notch of 70 %
// depth and 50 ms half-width, so the flow falls to 1.64 L/s and comes back
// to the undisturbed curve at 3.40 before falling on.
ForcedExpiration CoughExpiration();
// A hesitant start: the flow takes 345 ms to rise to its peak of 8 L/s.
// tz 3.3275, first sample at or after it 3.33, back-extrapolated volume
// 8 x 0.175^2 / 0.69 = 0.3551 L against an FVC of 5.38.
ForcedExpiration HesitantStartExpiration();
// A slow tail that never levels off: peak 2 L/s, 40 % decaying with 0.3 s
// and 60 % with 4 s, stopped after 7.5 s. Expiratory time 7.42 s; in its
// last seconds the volume still rises by about 0.19 L per second.
ForcedExpiration NoPlateauExpiration();
// The inspiration that closes the loop of the healthy adult: peak -3.6 L/s
// after 1 s, 2 s long, FIVC 4.5837; back-extrapolated time zero
// 12.0 - 2 / pi = 11.3634.
ForcedInspiration NormalInspiration();
// Three tidal breaths of 0.5, 0.6 and 0.55 L from 3.9 L, 3 s each.
TidalBreathing NormalTidalBreathing();
} // namespace synthetic
