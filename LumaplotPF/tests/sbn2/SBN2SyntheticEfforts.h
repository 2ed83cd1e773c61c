#pragma once

#include "QVXBlobData.h"
#include "QVXFVCEffort.h"
#include "QVXOleDateTime.h"
#include "QVXSBN2Effort.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Single-breath nitrogen manoeuvres of an adult for tests, the gallery and
// the benchmarks: after a breath of oxygen from residual volume to total
// lung capacity, a slow expiration of the vital capacity sampled every
// 20 mL. Phase I (dead-space oxygen, no nitrogen) to 0.10 L, an S-shaped
// phase II over 0.20 L to the alveolar plateau, phase III rising slowly,
// and phase IV rising steeply over the last closingVolume litres (airway
// closure at the bases). The effort finds its own phases, slope, intercept
// and dead space from the trace.
namespace SBN2Synthetic
{
struct Shape
{
    double vitalCapacity = 4.5; // L
    double phase1End = 0.10;    // L
    double phase2Width = 0.20;  // L
    double plateauN2 = 28.0;    // % N2 at the start of phase III
    double phase3Slope = 1.5;   // % N2 per L
    double closingVolume = 0.5; // L
    double phase4Slope = 14.0;  // % N2 per L
};

constexpr double STEP_L = 0.02;

// % N2 breathed out after `volume` litres.
inline double NitrogenAt(const Shape& shape, double volume)
{
    if (volume <= shape.phase1End)
        return 0.0;
    const double plateauStart = shape.phase1End + shape.phase2Width;
    if (volume < plateauStart)
    {
        const double t = (volume - shape.phase1End) / shape.phase2Width;
        return shape.plateauN2 * t * t * (3.0 - 2.0 * t);
    }
    const double closure = shape.vitalCapacity - shape.closingVolume;
    const double plateau = shape.plateauN2 + shape.phase3Slope * (std::min(volume, closure) - plateauStart);
    return volume <= closure ? plateau : plateau + shape.phase4Slope * (volume - closure);
}

// The trace alone: volumes and nitrogen at the channels' resolution.
inline void AddTrace(QVXSBN2SourceData& source, const Shape& shape)
{
    const int points = int(std::lround(shape.vitalCapacity / STEP_L));
    for (int point = 0; point <= points; ++point)
    {
        const double volume = point * STEP_L;
        source.AddTracePoint(
            {std::round(volume * 1000.0) / 1000.0, std::round(NitrogenAt(shape, volume) * 100.0) / 100.0});
    }
    source.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

// An effort of that kind and time with its trace, calculated as the test
// screen calculates it.
inline QVXSBN2Effort MakeEffort(uint8_t kind, int hour, int minute, int second, const Shape& shape = Shape())
{
    QVXSBN2Effort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);
    AddTrace(effort.GetSBN2SourceData(), shape);
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    return effort;
}

// The effort's reference volume: the total lung capacity of the visit's FVC
// effort at the same time.
inline void SetReferenceTLC(QVXSBN2Effort& effort, double totalLungCapacity)
{
    QVXVisit visit;
    QVXFVCEffort fvc;
    fvc.Clear();
    fvc.SetEffortTime(effort.GetEffortTime());
    fvc.SetVariable(QVXFVCEffort::TLC, totalLungCapacity);
    visit.GetFVCEfforts().Append(fvc);
    effort.LookupCrossTestVariables(&visit);
}

inline std::vector<uint8_t> BlobOf(const QVXSourceData& source)
{
    QVXBlobData blob;
    source.ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}
} // namespace SBN2Synthetic
