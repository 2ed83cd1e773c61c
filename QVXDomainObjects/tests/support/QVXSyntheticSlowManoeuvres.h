#pragma once

#include <vector>

class QVXSourceData;

// Volume traces of slow manoeuvres as the cart records them: 25 points per
// second (point i at i / 25 s), volumes in litres rounded to whole
// millilitres like the stored 16-bit samples. On the volume channel
// expiration makes the volume rise.
namespace synthetic
{
constexpr double POINTS_PER_SECOND = 25.0;

struct VolumeTrace
{
    std::vector<double> volumes;

    int Count() const { return static_cast<int>(volumes.size()); }
    static double TimeAt(int index) { return index / POINTS_PER_SECOND; }
};

double ToMillilitres(double litres);

// Appends points of sinusoidal breathing with a period of periodPoints
// points, point k at phase k mod periodPoints: from the trough
// (trough + depth × (1 − cos) / 2) or, with startAtPeak, from the peak
// (trough + depth − depth × (1 − cos) / 2).
void AppendSineBreathing(VolumeTrace& trace, double troughVolume, double depth, int periodPoints, int points,
                         bool startAtPeak = false);
// Appends points moving in equal steps from the last volume to the target;
// the last of them is the target.
void AppendRamp(VolumeTrace& trace, double targetVolume, int points);

// Quiet breathing from the end-expiratory level (tidal breaths of 4 s), a
// maximal inspiration down to the lowest volume over 2 s and a slow
// expiration up to the highest volume over 6 s. The peaks of the breaths lie
// at the end-expiratory level, so the inspiratory capacity is that level
// minus the lowest volume and the vital capacity the highest minus the
// lowest.
VolumeTrace SlowVitalCapacity(double endExpiratoryLevel, double tidalVolume, int tidalBreaths,
                              double lowestVolume, double highestVolume);

// Adds one trace point per volume, with its time; every other channel of
// the source data gets 0.0.
void AppendTo(QVXSourceData& data, const VolumeTrace& trace);
// The same for volumes and times given point by point.
void AppendTo(QVXSourceData& data, const std::vector<double>& volumes, const std::vector<double>& times);
} // namespace synthetic
