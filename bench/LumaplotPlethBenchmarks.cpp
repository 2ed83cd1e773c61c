// The body-box graph: one live 125 Hz open-shutter sample appended and
// painted, and the review montage of sixteen efforts painted.

#include "../LumaplotPF/tests/pleth/PlethSyntheticEfforts.h"
#include "LumaplotReviewPaint.h"
#include "QVXPlethCtrl.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace
{
void BM_PlethLiveSample(benchmark::State& state)
{
    QVXPlethCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    const QVXPlethOpenSourceData trace = PlethSynthetic::OpenTrace(PlethSynthetic::Shape());
    int sample = 0;
    for (auto _ : state)
    {
        if (sample == trace.GetTracePointCount())
        {
            state.PauseTiming();
            control.RTClear();
            sample = 0;
            state.ResumeTiming();
        }
        control.RTAddOpenPoint(trace.GetValue(CHAN_BoxPr, sample), trace.GetValue(CHAN_Flow, sample));
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_PlethLiveSample)->Unit(benchmark::kMicrosecond);

void BM_PlethReviewPaint(benchmark::State& state)
{
    // The window's backing store is premultiplied, as the screen paints.
    BenchmarkReviewPaint<QVXPlethCtrl>(
        state, 16, [](int minute) { return PlethSynthetic::Effort(PlethSynthetic::Shape(), 9, minute); },
        QSize(1200, 900), QImage::Format_ARGB32_Premultiplied);
}
BENCHMARK(BM_PlethReviewPaint)->Unit(benchmark::kMillisecond);
} // namespace
