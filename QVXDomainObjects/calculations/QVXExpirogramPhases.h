#pragma once

#include <span>
#include <vector>

// The phases of an expirogram (a gas concentration against exhaled volume):
// phase 2, where the concentration rises as alveolar gas reaches the
// mouth; phase 3, the alveolar plateau; and its end, where the plateau
// turns up (phase 4, airway closure). Used for expired CO2 and for nitrogen
// after a breath of oxygen; the two tests set the limits and ranges.
namespace QVXExpirogramPhases
{
// Each value the mean of the point and the up to three points before it.
std::vector<double> TrailingMean(std::span<const double> values);

// The first p in [first, last - 3] where the concentration rises by delta
// or more over two samples; first when there is none.
int FindPhase2Start(std::span<const double> y, int first, int last, double delta);

// The first q from phase2Start + 2 up to lastQ where the mean slope at q - 2
// and at q is below the limit (the slope at p from p to p + 1; 0.0 for a
// step without volume); phase2Start when there is none.
int FindPhase3Start(std::span<const double> x, std::span<const double> smoothed, int phase2Start, int lastQ,
                    double slopeLimit);

// How the end of phase 3 is searched after a phase-3 start.
struct Phase3EndSearch
{
    int phase3Start = 0;
    // The breath's last point: the walk back from the end starts at end - 2.
    int end = 0;
    // Range of the concentration maximum.
    int lastMaximum = 0;
    // Last point of the running-residual walk.
    int lastResidual = 0;
    // Points a window fit may use.
    int fitFirst = 0;
    int fitLast = 0;
    // How far a point may lie above the line and still count as plateau.
    double tolerance = 0.0;
    // An empty fit window is reported with this text (one %d: the count).
    bool reportAsSBN2 = false;
};
int FindPhase3End(std::span<const double> x, std::span<const double> y, const Phase3EndSearch& search);

// Marks of a stored record are used only when they are in order and lie
// inside the trace of count points.
bool MarksFitTrace(int phase2Start, int phase3Start, int phase3End, int count);

// Fowler's equal-area split of phase 2: the first i after phase2Start and
// before phase3Start where the area left above the curve up to phase 3 (the
// rectangle at the phase-3 concentration minus the curve) is not greater
// than the area under the curve since phase 2; -1 when there is none.
// Integrals are trapezoidal, of y over x.
int FindEqualAreaPoint(std::span<const double> x, std::span<const double> y, int phase2Start,
                       int phase3Start);
} // namespace QVXExpirogramPhases
