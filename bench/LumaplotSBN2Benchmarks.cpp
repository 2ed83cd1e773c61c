// The single-breath nitrogen graph: one live point of a breath appended
// and painted, and the review montage of eight efforts painted.

#include "../LumaplotPF/tests/sbn2/SBN2SyntheticEfforts.h"
#include "LumaplotReviewPaint.h"
#include "QVXSBN2Ctrl.h"

#include <benchmark/benchmark.h>

namespace
{
// Times a nitrogen trace that grows along volume rather than time, and the painting of a finished
// montage. The live loop turns a point index into a volume and looks up the nitrogen there,
// clearing the trace untimed after each whole breath. The montage goes through the shared review
// helper.
void BM_SBN2LivePoint(benchmark::State& state)
{
    QVXSBN2Ctrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    const SBN2Synthetic::Shape shape;
    const int pointsPerBreath = int(shape.vitalCapacity / SBN2Synthetic::STEP_L);
    int point = 0;
    for (auto _ : state)
    {
        // Greater-than, not equality, so the point at index pointsPerBreath is drawn too: a count
        // of 500 would give 501 points.
        if (point > pointsPerBreath)
        {
            state.PauseTiming();
            control.RTClear();
            point = 0;
            state.ResumeTiming();
        }
        const double volume = point * SBN2Synthetic::STEP_L;
        control.RTAddPoint(volume, SBN2Synthetic::NitrogenAt(shape, volume));
        ++point;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_SBN2LivePoint)->Unit(benchmark::kMicrosecond);

void BM_SBN2ReviewPaint(benchmark::State& state)
{
    BenchmarkReviewPaint<QVXSBN2Ctrl>(
        state, 8,
        [](int minute) { return SBN2Synthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, 0); });
}
BENCHMARK(BM_SBN2ReviewPaint)->Unit(benchmark::kMillisecond);
} // namespace
