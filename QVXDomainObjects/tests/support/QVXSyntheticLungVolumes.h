#pragma once

#include <functional>
#include <vector>

class QVXFRCSourceData;
class QVXPlethClosedSourceData;
class QVXPlethOpenSourceData;

// Traces of the lung-volume tests whose answers are known on paper.
namespace synthetic
{
// A nitrogen washout with ideal mixing: before breath k the lungs (FRC)
// hold nitrogen at F(k-1); a tidal volume of oxygen dilutes it to
// F(k) = F(k-1) x FRC / (FRC + VT), and a tidal volume at F(k) is breathed
// out. So F(k) = F0 (FRC / (FRC + VT))^k, and the nitrogen breathed out by
// breath k adds up to FRC (F0 - F(k)) / 100. Point k (one per breath, k = 0
// before the first) holds that nitrogen as a volume of lung gas at F0,
// FRC (F0 - F(k)) / F0, times dryFraction (1 for a trace already at body
// conditions, (PB - 47) / PB for a dry one), the time k x secondsPerBreath
// and F(k).
struct Washout
{
    std::vector<double> volumes;
    std::vector<double> times;
    std::vector<double> nitrogen;
    // Litres breathed out over the whole washout: breaths x VT.
    double cumulativeExpiredVolume = 0.0;
};
Washout NitrogenWashout(double functionalResidualCapacity, double tidalVolume, int breaths, double initialN2,
                        int secondsPerBreath, double dryFraction);
// Adds one trace point per washout point.
void AppendTo(QVXFRCSourceData& data, const Washout& washout);

// The flows of one panting cycle of the open-shutter trace, 100 points:
// below zero for 50 points as a triangle through -negativePeak (steps of
// negativePeak / 25 from -step, the peak held for two points, at 24 and 25),
// then above zero the same way through +positivePeak (at 74 and 75).
std::vector<double> PantingCycleFlows(double negativePeak, double positivePeak);
// Appends one trace point of the open-shutter trace.
void AppendOpenShutterPoint(QVXPlethOpenSourceData& data, double box, double flow);
// A panting cycle whose box follows the flow on a straight line:
// box = flow / slope + centre.
void AppendPantingCycle(QVXPlethOpenSourceData& data, double negativePeak, double positivePeak, double slope,
                        double centre);

// Closed-shutter breathing: cycles of the mouth pressure from -peak up to
// +peak and down again, 2 x halfPoints points each, in equal steps, and a
// last point at -peak. The box value of each point is boxOf(mouth).
void AppendClosedShutterCycles(QVXPlethClosedSourceData& data, int cycles, int halfPoints, double peak,
                               const std::function<double(double)>& boxOf);
} // namespace synthetic
