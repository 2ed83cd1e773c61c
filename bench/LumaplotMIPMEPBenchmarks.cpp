// The respiratory-pressure and occlusion-pressure graphs: one live sample
// appended and painted, and the review graphs painted.

#include "../LumaplotPF/tests/mipmep/MIPMEPSyntheticEfforts.h"
#include "../LumaplotPF/tests/p100/P100SyntheticEfforts.h"
#include "QVXMIPMEPCtrl.h"
#include "LumaplotReviewPaint.h"
#include "QVXP100Ctrl.h"

#include <benchmark/benchmark.h>

namespace
{
// Feeds a synthetic pressure manoeuvre to the live control sample by sample, and paints two review
// pictures from ready-made efforts. A live run stops just before the occlusion's end, and its
// shutter event is sent again in each run after the trace is cleared. The overlay fills its
// control by hand because it adds predicted data and a graph type, then shares the common paint
// loop; the P100 montage leaves the whole setup to the shared helper.
void BM_MIPMEPLiveSample(benchmark::State& state)
{
    QVXMIPMEPCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTSetPrevSVC(4.2);
    control.RTClear();
    const MIPMEPSynthetic::Shape shape;
    const int samplesPerRun = MIPMEPSynthetic::IndexAt(MIPMEPSynthetic::OCCLUSION_END);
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
        // Equality makes this fire once per run, ahead of the point that belongs to the same
        // sample. The call is part of the timed work.
        if (sample == MIPMEPSynthetic::IndexAt(MIPMEPSynthetic::OCCLUSION_START))
            control.RTCloseShutter();
        const double t = sample * MIPMEPSynthetic::SAMPLE_SECONDS;
        // Volume is plotted relative to the end-expiratory level, so that level reads as 0.
        control.RTAddPoint(t, MIPMEPSynthetic::VolumeAt(shape, t) - MIPMEPSynthetic::END_EXPIRATORY_L,
                           MIPMEPSynthetic::PressureAt(shape, t));
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_MIPMEPLiveSample)->Unit(benchmark::kMicrosecond);

void BM_MIPMEPOverlayPaint(benchmark::State& state)
{
    QVXMIPMEPCtrl control;
    for (int minute = 0; minute < 12; ++minute)
    {
        // Even minutes give negative pressures and odd ones positive: minute 0 is {-90, 25},
        // minute 1 is {141, 90}, minute 11 is {151, 90}.
        const MIPMEPSynthetic::Shape shape{minute % 2 == 0 ? -90.0 - minute : 140.0 + minute,
                                           minute % 2 ? 90.0 : 25.0};
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, shape);
        control.AddEffort2(&effort);
    }
    control.SetSexAndAge(1, 35.0f);
    control.AddPredictedData(-118.0, 205.0);
    control.Draw();
    control.SetGraphType(1);
    PaintReviewEachIteration(state, control, QSize(800, 800));
}
BENCHMARK(BM_MIPMEPOverlayPaint)->Unit(benchmark::kMillisecond);

void BM_P100MontagePaint(benchmark::State& state)
{
    BenchmarkReviewPaint<QVXP100Ctrl>(state, 8,
                                      [](int minute)
                                      {
                                          // The pair runs from {-12, 0} at minute 0 to {-33, 3.5}
                                          // at minute 7.
                                          return P100Synthetic::MakeEffort(
                                              QVXPFEffort::KindMeasured, 9, minute,
                                              {-12.0 - 3.0 * minute, 0.5 * minute});
                                      });
}
BENCHMARK(BM_P100MontagePaint)->Unit(benchmark::kMillisecond);
} // namespace
