// The strap graph: one live 100 Hz sample appended and painted, and the
// review montage of eight efforts painted.

#include "../LumaplotPF/tests/strap/StrapSyntheticEfforts.h"
#include "LumaplotReviewPaint.h"
#include "QVXStrapCtrl.h"

#include <benchmark/benchmark.h>

namespace
{
// Times a live strap manoeuvre sample by sample, and the painting of a review montage. The phases
// worked out from the shape fix both the run's length and the sample at which the shutter closes,
// so changing the shape moves both. Each run clears the trace untimed and passes through the
// closure again.
void BM_StrapLiveSample(benchmark::State& state)
{
    QVXStrapCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    StrapSynthetic::Shape shape;
    const StrapSynthetic::Phases phases = StrapSynthetic::PhasesOf(shape);
    const int samplesPerRun = StrapSynthetic::IndexAt(phases.end);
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
        // Marks the closure before adding the sample it falls on, once per run.
        if (sample == StrapSynthetic::IndexAt(phases.closure))
            control.RTMarkCloseShutter();
        const double t = sample * StrapSynthetic::SAMPLE_SECONDS;
        // Subtracting the shape's end-expiratory volume puts that level at 0; pressure is passed
        // unchanged.
        control.RTAddPoint(t, StrapSynthetic::VolumeAt(shape, t) - shape.endExpiratoryL,
                           StrapSynthetic::PressureAt(shape, t));
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_StrapLiveSample)->Unit(benchmark::kMicrosecond);

void BM_StrapReviewPaint(benchmark::State& state)
{
    BenchmarkReviewPaint<QVXStrapCtrl>(
        state, 8,
        [](int minute) { return StrapSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0); });
}
BENCHMARK(BM_StrapReviewPaint)->Unit(benchmark::kMillisecond);
} // namespace
