#pragma once

#include "QVXDeltaCO2Effort.h"
#include "QVXOleDateTime.h"

#include <cstdint>

// Delta-CO2 runs sampled at 10 Hz: from the top (0.5 L), tidal breaths of
// 0.5 L (1 s out, a 0.2 s pause at the top, 1 s in), CO2 rising from the
// third expiratory sample on a plateau from 5.0 % at 1 %/L; then the sigh
// (in to -1.0 L, out over 1.5 L, plateau from 1.875 %) and 0.25 L in to
// confirm its peak. Calculated, a tidal breath from its valley a has its
// phase 2 at a + 1, phase 3 at a + 8 and phase 4 at a + 10.
namespace DeltaCO2Synthetic
{
constexpr double SAMPLE_SECONDS = 0.1;
constexpr double STEP_LITRES = 0.05;

struct Recorder
{
    QVXDeltaCO2SourceData& data;
    int point = 0;
    double volume = 0.5;

    void Add(double CO2)
    {
        data.AddTracePoint({volume, point * SAMPLE_SECONDS, CO2, 0.0});
        ++point;
    }
    // Inspiration: the volume falls by a step per point to the target; no CO2.
    void Inspire(double target)
    {
        while (volume > target + 1e-9)
        {
            volume -= STEP_LITRES;
            Add(0.0);
        }
    }
    // Expiration over the given steps: two points of dead-space gas, then
    // from the third on the plateau start + 1 %/L x exhaled volume; the top
    // held for holdPoints more points.
    void Expire(int steps, double plateauStart, int holdPoints)
    {
        double CO2 = 0.0;
        for (int k = 1; k <= steps; ++k)
        {
            volume += STEP_LITRES;
            CO2 = k < 3 ? 0.0 : plateauStart + 1.0 * STEP_LITRES * (k - 3);
            Add(CO2);
        }
        for (int k = 0; k < holdPoints; ++k)
            Add(CO2);
    }
};

// The run: the tidal breaths, then the sigh.
inline void RecordRun(QVXDeltaCO2SourceData& data, int tidalBreaths = 5, double plateau = 5.0)
{
    Recorder r{data};
    r.Add(0.0);
    for (int breath = 0; breath < tidalBreaths; ++breath)
    {
        r.Inspire(0.0);
        r.Expire(10, plateau, 2);
    }
    r.Inspire(-1.0);
    r.Expire(30, plateau * 0.375, 0);
    r.Inspire(0.25);
}

// A calculated effort of the run, its trace loaded.
inline QVXDeltaCO2Effort MakeEffort(uint8_t kind, int hour, int minute, double plateau = 5.0)
{
    QVXDeltaCO2Effort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    RecordRun(effort.GetSourceData(), 5, plateau);
    effort.Calculate(nullptr);
    effort.GetSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}
} // namespace DeltaCO2Synthetic
