// The washout and rebreathing graphs: one live point appended and painted,
// and the review montage of a full visit painted (8 washouts, 16
// rebreathing manoeuvres).

#include "../LumaplotPF/tests/nico/NICOSyntheticEfforts.h"
#include "QVXFRCCtrl.h"
#include "LumaplotReviewPaint.h"
#include "QVXNICOCtrl.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// A washout of `breaths` breaths every 5 s: 78 % N2 diluted by 0.6 L a breath in 2.6 L.
constexpr double DILUTION = 2.6 / 3.2;
constexpr int BREATHS = 150;

// Closed form, so a breath's value needs no earlier one: breath 0 gives 78, breath 1 gives 78 ×
// 0.8125 = 63.375, breath 2 about 51.5.
double NitrogenAt(int breath)
{
    return 78.0 * std::pow(DILUTION, breath);
}

void BM_FRCLivePoint(benchmark::State& state)
{
    QVXFRCCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    int breath = 0;
    for (auto _ : state)
    {
        // Checked before the point is added, so a run holds breaths 0 to 149. Clearing is untimed,
        // but the first point after it is timed like the others.
        if (breath == BREATHS)
        {
            state.PauseTiming();
            control.RTClear();
            breath = 0;
            state.ResumeTiming();
        }
        // The middle value is 2.6 × (1 − 0.8125^breath): 0 at breath 0, 0.4875 at breath 1, then
        // towards 2.6. Both NitrogenAt calls fall inside the timed part.
        control.RTAddPoint(breath * 2.0, 2.6 * (1.0 - NitrogenAt(breath) / 78.0), NitrogenAt(breath));
        ++breath;
    }
    // A plain counter is reported as it stands, not divided by the iterations.
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_FRCLivePoint)->Unit(benchmark::kMicrosecond);

void BM_FRCReviewPaint(benchmark::State& state)
{
    BenchmarkReviewPaint<QVXFRCCtrl>(state, 8,
                                     [](int minute)
                                     {
                                         QVXFRCEffort effort;
                                         effort.Clear();
                                         effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute, 0));
                                         QVXFRCSourceData& washout = effort.GetFRCSourceData();
                                         // The trace record takes volume first and time second,
                                         // the reverse of the live call's order.
                                         for (int breath = 0; breath < BREATHS; ++breath)
                                             washout.AddTracePoint({2.6 * (1.0 - NitrogenAt(breath) / 78.0),
                                                                    breath * 5.0, NitrogenAt(breath)});
                                         washout.SetDataState(QVXSourceData::DATA_STATE_LOADED);
                                         return effort;
                                     });
}
BENCHMARK(BM_FRCReviewPaint)->Unit(benchmark::kMillisecond);

void BM_NICOLivePoint(benchmark::State& state)
{
    QVXNICOCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    constexpr int samplesPerRun = 350;
    int sample = 0;
    for (auto _ : state)
    {
        if (sample == samplesPerRun)
        {
            state.PauseTiming();
            control.RTClear();
            sample = 0;
            state.ResumeTiming();
        }
        // Time comes from the sample index, so resetting the index also rewinds the clock.
        const double seconds = sample * NICOSynthetic::SAMPLE_SECONDS;
        control.RTAddPoint(seconds, NICOSynthetic::CO2At(seconds));
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_NICOLivePoint)->Unit(benchmark::kMicrosecond);

void BM_NICOReviewPaint(benchmark::State& state)
{
    // Sixteen efforts, at minutes 0 to 15, differ only in their minute.
    BenchmarkReviewPaint<QVXNICOCtrl>(state, 16,
                                      [](int minute) { return NICOSynthetic::MakeEffort(9, minute, 30.0); });
}
BENCHMARK(BM_NICOReviewPaint)->Unit(benchmark::kMillisecond);
} // namespace
