#pragma once

#include "QVXFOTEffort.h"
#include "QVXOleDateTime.h"

#include <cmath>
#include <numbers>
#include <vector>

// Forced-oscillation efforts for tests, the gallery and the benchmarks:
// the respiratory system as a resistance in series with an inertance and a
// compliance, at the 23 frequencies 4, 6 .. 48 Hz. Resistance and
// reactance in hPa s/l.
namespace FOTSynthetic
{
struct Shape
{
    double resistance = 2.8;     // hPa s/l at 4 Hz
    double resistanceFall = 0.0; // hPa s/l less per 10 Hz (frequency dependence)
    double inertance = 0.01;     // hPa s^2/l
    double compliance = 0.03;    // l/hPa
    double lowCoherence = 0.90;  // at 4 Hz, rising to 0.99 by 12 Hz
    int points = 23;             // results the effort holds
};

constexpr int FREQUENCIES = 23;

inline double Frequency(int k)
{
    return 4.0 + 2.0 * k;
}

inline double ResistanceAt(const Shape& shape, double hz)
{
    return shape.resistance - shape.resistanceFall * (hz - 4.0) / 10.0;
}

inline double ReactanceAt(const Shape& shape, double hz)
{
    const double omega = 2.0 * std::numbers::pi * hz;
    return omega * shape.inertance - 1.0 / (omega * shape.compliance);
}

inline double CoherenceAt(const Shape& shape, double hz)
{
    return hz >= 12.0 ? 0.99 : shape.lowCoherence + (0.99 - shape.lowCoherence) * (hz - 4.0) / 8.0;
}

inline QVXFOTEffort MakeEffort(uint8_t kind, int hour, int minute, const Shape& shape = Shape())
{
    QVXFOTEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    for (int k = 0; k < shape.points; ++k)
    {
        const double hz = Frequency(k);
        effort.SetVariable(QVXFOTEffort::FirstResistanceId + k,
                           std::round(ResistanceAt(shape, hz) * 100.0) / 100.0);
        effort.SetVariable(QVXFOTEffort::FirstReactanceId + k,
                           std::round(ReactanceAt(shape, hz) * 100.0) / 100.0);
        effort.SetVariable(QVXFOTEffort::FirstCoherenceId + k,
                           std::round(CoherenceAt(shape, hz) * 1000.0) / 1000.0);
    }
    return effort;
}
} // namespace FOTSynthetic
