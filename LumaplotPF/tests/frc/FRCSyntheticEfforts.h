#pragma once

#include "QVXFRCEffort.h"
#include "QVXOleDateTime.h"
#include "QVXSyntheticLungVolumes.h"

#include <cstdint>
#include <vector>

// Nitrogen washouts of an adult with ideal mixing (the domain tests'
// manoeuvre): 78 % N2 at the start, 0.6 L of oxygen a breath, one point a
// breath; the volume is the nitrogen breathed out as lung gas.
namespace FRCSynthetic
{
struct Shape
{
    double FRC = 2.6;         // L
    double tidalVolume = 0.6; // L
    int breaths = 70;
    int secondsPerBreath = 5;
    // 1 for a trace at body conditions, (PB - 47) / PB for dry gas.
    double dryFraction = 1.0;
};

inline QVXFRCEffort MakeEffort(uint8_t kind, int hour, int minute, const Shape& shape = Shape())
{
    QVXFRCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    synthetic::AppendTo(effort.GetFRCSourceData(),
                        synthetic::NitrogenWashout(shape.FRC, shape.tidalVolume, shape.breaths, 78.0,
                                                   shape.secondsPerBreath, shape.dryFraction));
    effort.GetFRCSourceData().SetBTPSFlag(shape.dryFraction < 1.0 ? 1 : 0);
    return effort;
}

// A washout of the given points (seconds, litres, % N2).
inline QVXFRCEffort EffortOf(int minute, const std::vector<double>& seconds,
                             const std::vector<double>& litres, const std::vector<double>& N2,
                             bool dryGas = false)
{
    QVXFRCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 10, minute, 0));
    synthetic::Washout washout;
    washout.times = seconds;
    washout.volumes = litres;
    washout.nitrogen = N2;
    synthetic::AppendTo(effort.GetFRCSourceData(), washout);
    effort.GetFRCSourceData().SetBTPSFlag(dryGas ? 1 : 0);
    return effort;
}
} // namespace FRCSynthetic
