#pragma once

#include "QVXBlobData.h"
#include "QVXDLCOEffort.h"
#include "QVXOleDateTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Single-breath diffusion manoeuvres of an adult, sampled at 100 Hz, for
// tests, the gallery and the benchmarks. The volume trace (inspiration
// up, the end-tidal level at 0): tidal breaths of 0.5 L at 15 a minute
// peaking at 2, 6, 10 s ..., an expiration of the ERV (1.5 L) to residual
// volume, a quick maximal inspiration of the VC (4.5 L) that crosses the
// end-tidal level between 17.30 and 17.31 s (with three tidal breaths), a
// 10 s breath hold and an expiration. The gas trace: the analyser at 0.2 V,
// the test gas at 9.5 V from the inspiration to the end of the hold, then
// a wash-out trough of 1.0 V and a slow rise to the alveolar plateau.
namespace DLCOSynthetic
{
struct Shape
{
    int tidalBreaths = 3;
    double expiratoryReserve = 1.5; // L
    double vitalCapacity = 4.5;     // L
    double alveolarVolts = 1.8;     // V, plateau of the wash-out
};

constexpr double SAMPLE_SECONDS = 0.01;
constexpr double BREATH_SECONDS = 4.0;
constexpr double TO_RESIDUAL_SECONDS = 4.0;
constexpr double RESIDUAL_HOLD_SECONDS = 0.638;
constexpr double INSPIRATION_LITRES_PER_SECOND = 2.25;
constexpr double HOLD_SECONDS = 10.0;
constexpr double EXPIRATION_SECONDS = 3.0;
constexpr double EXPIRED_LITRES = 2.5;

inline double InspirationStart(const Shape& shape)
{
    return shape.tidalBreaths * BREATH_SECONDS + TO_RESIDUAL_SECONDS + RESIDUAL_HOLD_SECONDS;
}
inline double HoldStart(const Shape& shape)
{
    return InspirationStart(shape) + shape.vitalCapacity / INSPIRATION_LITRES_PER_SECOND;
}
inline double HoldEnd(const Shape& shape)
{
    return HoldStart(shape) + HOLD_SECONDS;
}
inline double DurationSeconds(const Shape& shape)
{
    return HoldEnd(shape) + EXPIRATION_SECONDS;
}

// Volume (L) of the manoeuvre at a time.
inline double VolumeAt(const Shape& shape, double t)
{
    const double tidalEnd = shape.tidalBreaths * BREATH_SECONDS;
    if (t < tidalEnd)
        return 0.25 * (1.0 - std::cos(2.0 * std::numbers::pi * t / BREATH_SECONDS));
    if (t < tidalEnd + TO_RESIDUAL_SECONDS)
        return -shape.expiratoryReserve * (t - tidalEnd) / TO_RESIDUAL_SECONDS;
    if (t < InspirationStart(shape))
        return -shape.expiratoryReserve;
    const double total = shape.vitalCapacity - shape.expiratoryReserve;
    if (t < HoldStart(shape))
        return -shape.expiratoryReserve + INSPIRATION_LITRES_PER_SECOND * (t - InspirationStart(shape));
    if (t < HoldEnd(shape))
        return total;
    return total - EXPIRED_LITRES * std::min(1.0, (t - HoldEnd(shape)) / EXPIRATION_SECONDS);
}

// Analyser voltage (V) at a time.
inline double VoltsAt(const Shape& shape, double t)
{
    if (t < InspirationStart(shape))
        return 0.2;
    if (t < HoldEnd(shape))
        return 9.5;
    const double after = t - HoldEnd(shape);
    if (after < 0.5)
        return 9.5 - (9.5 - 1.0) * after / 0.5;
    return 1.0 + (shape.alveolarVolts - 1.0) * (1.0 - std::exp(-(after - 0.5) / 0.8));
}

// An effort of that kind and time with both traces loaded, its marks and its SVC.
inline QVXDLCOEffort MakeEffort(uint8_t kind, int hour, int minute, int second, const Shape& shape = Shape())
{
    QVXDLCOEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);
    effort.SetVariable(QVXDLCOEffort::RefVC, shape.vitalCapacity);
    QVXDLCOSVCSourceData& svc = effort.GetSVCSourceData();
    QVXDLCOGasSourceData& gas = effort.GetGasSourceData();
    const int samples = int(std::lround(DurationSeconds(shape) / SAMPLE_SECONDS));
    for (int sample = 0; sample <= samples; ++sample)
    {
        const double seconds = sample * SAMPLE_SECONDS;
        svc.AddTracePoint({std::round(VolumeAt(shape, seconds) * 1000.0) / 1000.0, seconds});
        gas.AddTracePoint({std::round(VoltsAt(shape, seconds) * 100.0) / 100.0, seconds});
    }
    svc.SetMark1(HoldStart(shape));
    svc.SetMark2(HoldEnd(shape));
    svc.SetMark3Time(HoldEnd(shape) + 1.0);
    svc.SetMark4Time(HoldEnd(shape) + 2.0);
    svc.SetMark5(0.0);
    svc.SetMark5Volume(shape.expiratoryReserve);
    svc.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    gas.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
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
} // namespace DLCOSynthetic
