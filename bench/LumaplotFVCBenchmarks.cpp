// The FVC graph: one live 100 Hz sample appended and painted, and a montage
// of eight efforts painted onto an A4 PDF page.

#include "../LumaplotPF/tests/fvc/FVCSyntheticEfforts.h"
#include "QVXFVCCtrl.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace
{
// Times the FVC control in two ways: samples fed one by one to a live trace, and a finished
// montage rendered to PDF. The live loop derives flow from the sample index and integrates it to
// volume, so index and volume must restart together whenever the trace is cleared. The montage is
// filled and drawn once before timing, and each iteration then renders it into a new in-memory
// document.
void BM_FVCLiveSample(benchmark::State& state)
{
    QVXFVCCtrl control;
    control.resize(640, 480);
    control.SetGraphType(2);
    control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
    control.RTSetPrevFVC(4.5, 9.0);
    control.RTClear();
    FVCSynthetic::Shape shape;
    int sample = 0;
    double volume = 0.0;
    for (auto _ : state)
    {
        // A blow of 3 s, then the trace starts again, as between efforts.
        if (sample == 300)
        {
            state.PauseTiming();
            control.RTClear();
            sample = 0;
            volume = 0.0;
            state.ResumeTiming();
        }
        double seconds = sample * FVCSynthetic::SAMPLE_SECONDS;
        double flow = FVCSynthetic::ExpiratoryFlow(shape, seconds);
        // Adds this sample's flow before plotting, so the first point already carries one step of
        // volume: at 100 Hz, a flow of 8 L/s adds 0.08 L.
        volume += flow * FVCSynthetic::SAMPLE_SECONDS;
        control.RTAddPoint(flow, volume, seconds);
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_FVCLiveSample)->Unit(benchmark::kMicrosecond);

void BM_FVCMontageA4Pdf(benchmark::State& state)
{
    QVXFVCCtrl control;
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
    control.AddEffort2(&predicted);
    for (int effort = 0; effort < 8; ++effort)
    {
        FVCSynthetic::Shape shape;
        // Scales run from 0.90 to 1.04 in steps of 0.02, so the eight curves do not coincide.
        shape.scale = 0.9 + 0.02 * effort;
        QVXFVCEffort measured = FVCSynthetic::MakeEffort(
            effort == 0 ? QVXPFEffort::KindPre : QVXPFEffort::KindMeasured, 9, effort, 0, shape);
        control.AddEffort2(&measured);
    }
    control.Draw();
    control.SetGraphType(0);
    for (auto _ : state)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        QPainter painter(&writer);
        // Width and height are in device pixels and depend on the page size and resolution, so
        // both are set first.
        QRectF page(0, 0, writer.width(), writer.height());
        control.Renderer().Draw(painter, page, false);
        // Ending the painter completes the PDF; the size read next would otherwise miss its
        // closing part.
        painter.end();
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_FVCMontageA4Pdf)->Unit(benchmark::kMillisecond);
} // namespace
