#pragma once

#include "QVXVKTRDefs.h"

#include <vector>

class QVXSourceData;

// Traces of respiratory-mechanics manoeuvres whose answers are known in
// closed form: the pressure follows an elastance and a resistance exactly,
// so compliance, resistance and recoil pressures can be worked out on
// paper. Litres, seconds, litres per second and cmH2O; volumes and times
// are multiples of powers of two, so sums and differences are exact.
namespace synthetic
{
struct MechanicsPoint
{
    double time = 0.0;
    double volume = 0.0;
    double pressure = 0.0;
    double flow = 0.0;
};

struct MechanicsTrace
{
    std::vector<MechanicsPoint> points;

    int Count() const { return static_cast<int>(points.size()); }
    void Add(double time, double volume, double pressure, double flow = 0.0)
    {
        points.push_back({time, volume, pressure, flow});
    }
};

// Adds one trace point per point: Time, Volume, Flow and the pressure on
// the channel given; every other channel of the source data gets 0.0.
void AppendTo(QVXSourceData& data, const MechanicsTrace& trace, CHANNEL_ID pressureChannel);

// A static-compliance manoeuvre. The volume falls on inspiration; at volume
// v (above the lowest, TLC) the relaxed oesophageal pressure is
//   -5 - (inspiratoryCapacity - v) / compliance.
// Two tidal breaths of 0.5 L from the end-expiratory level, a quasi-static
// inspiration to TLC in steps of 0.125 L, then an expiration in steps of
// 0.25 L up to expirationTop: each step one moving point (pressure 1 cmH2O
// above the relaxed line) and an occlusion of four points at the new level
// (the first 0.5 cmH2O above the line, then on it). Every volume is raised
// by baseline. 10 points per second.
//
// Transitions: valleys at the two tidal ends of inspiration (0, 2), the
// end-expiratory peaks (1, 3), and TLC (4); the manoeuvre starts at
// transition 3 and its expiration runs to the last point.
struct StaticManoeuvreShape
{
    double inspiratoryCapacity = 2.5;
    double compliance = 0.2;
    double expirationTop = 2.5;
    double baseline = 1.0;
};
constexpr int STATIC_MANOEUVRE_START = 3;
constexpr int STATIC_OCCLUSION_POINTS = 4;
// The trace, and the occlusions as start index and length.
MechanicsTrace StaticManoeuvre(const StaticManoeuvreShape& shape,
                               std::vector<int>* occlusionStarts = nullptr);
double RelaxedOesophagealPressure(const StaticManoeuvreShape& shape, double volume);

// Quiet breathing with the volume rising on inspiration, 8 points per
// second, breaths of 4 s: the flow is +0.5 L/s for 2 s, then -0.5 L/s for
// 2 s (volume a triangle of 1 L), or sinusoidal with the same period and
// tidal volume. The oesophageal pressure is
//   -5 - elastance x volume - resistance x flow
// above the trace's lowest volume. The trace starts at end-expiration, or,
// with startAtPeak, at end-inspiration, and holds breaths full breaths and
// 8 points more; every volume is raised by baseline.
struct TidalBreathingShape
{
    bool sinusoidal = false;
    bool startAtPeak = false;
    int breaths = 5;
    double elastance = 10.0;
    double resistance = 2.0;
    double baseline = 2.0;
};
constexpr double TIDAL_BREATH_SECONDS = 4.0;
constexpr double TIDAL_VOLUME = 1.0;
MechanicsTrace TidalBreathing(const TidalBreathingShape& shape);
} // namespace synthetic
