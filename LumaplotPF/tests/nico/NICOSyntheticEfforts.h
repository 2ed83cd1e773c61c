#pragma once

#include "QVXNICOEffort.h"
#include "QVXOleDateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// CO2-rebreathing manoeuvres, sampled every 0.1 s: breaths every 2.5 s
// whose end-tidal peaks climb on a log curve towards the equilibrium with
// the bag (peak = 3.5 + 3 log10 t %), the bag's CO2 two points lower
// between them.
namespace NICOSynthetic
{
constexpr double SAMPLE_SECONDS = 0.1;
constexpr double BREATH_SECONDS = 2.5;
constexpr double RISE_SECONDS = 1.5;

inline double PeakAt(double seconds)
{
    return 3.5 + 3.0 * std::log10(seconds);
}

// CO2 (%) at a time: up from the bag's level to the breath's end-tidal
// peak while breathing out, then down again.
inline double CO2At(double seconds)
{
    const int breath = int(seconds / BREATH_SECONDS);
    const double start = breath * BREATH_SECONDS;
    const double peakTime = start + RISE_SECONDS;
    const double peak = PeakAt(peakTime);
    const double low = peak - 2.0;
    if (seconds <= peakTime)
        return low + (peak - low) * (seconds - start) / RISE_SECONDS;
    return peak - (peak - low) * (seconds - peakTime) / (BREATH_SECONDS - RISE_SECONDS);
}

// A manoeuvre of `seconds` calculated as the effort does: the breaths it
// selects and the equilibrium CO2 of the fit through them.
inline QVXNICOEffort MakeEffort(int hour, int minute, double seconds = 25.0, uint8_t kind = 0)
{
    QVXNICOEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(kind);
    QVXNICOSourceData& data = effort.GetNICOSourceData();
    const int samples = int(std::lround(seconds / SAMPLE_SECONDS));
    for (int sample = 0; sample <= samples; ++sample)
        data.AddTracePoint({sample * SAMPLE_SECONDS, CO2At(sample * SAMPLE_SECONDS)});
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    return effort;
}

// A trace sampled every 0.25 s, CO2 at 1 % between one-sample peaks of 5 %
// at the given seconds; the peaks at `selected` seconds are selected.
inline QVXNICOEffort PeaksEffort(int minute, const std::vector<double>& peaks,
                                 const std::vector<double>& selected)
{
    QVXNICOEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 10, minute, 0));
    QVXNICOSourceData& data = effort.GetNICOSourceData();
    const int samples = int(std::lround((peaks.back() + 2.0) / 0.25));
    for (int sample = 0; sample <= samples; ++sample)
    {
        const double time = sample * 0.25;
        const bool peak =
            std::any_of(peaks.begin(), peaks.end(), [&](double p) { return std::fabs(p - time) < 1e-9; });
        data.AddTracePoint({time, peak ? 5.0 : 1.0});
    }
    for (double time : selected)
        data.SetPointSelected(true, int16_t(std::lround(time / 0.25)));
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

// A trace of the given points (seconds, % CO2), nothing selected.
inline QVXNICOEffort TraceEffort(int minute, const std::vector<double>& times, const std::vector<double>& CO2)
{
    QVXNICOEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 10, minute, 0));
    for (size_t point = 0; point < times.size(); ++point)
        effort.GetNICOSourceData().AddTracePoint({times[point], CO2[point]});
    effort.GetNICOSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}
} // namespace NICOSynthetic
