// The respiratory-pressure and occlusion-pressure graphs: one live sample
// appended and painted, and the review graphs painted.

#include "../LumaplotPF/tests/mipmep/MIPMEPSyntheticEfforts.h"
#include "../LumaplotPF/tests/p100/P100SyntheticEfforts.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXP100Ctrl.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace
{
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
        if (sample == MIPMEPSynthetic::IndexAt(MIPMEPSynthetic::OCCLUSION_START))
            control.RTCloseShutter();
        const double t = sample * MIPMEPSynthetic::SAMPLE_SECONDS;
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
        const MIPMEPSynthetic::Shape shape{minute % 2 == 0 ? -90.0 - minute : 140.0 + minute,
                                           minute % 2 ? 90.0 : 25.0};
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute, shape);
        control.AddEffort2(&effort);
    }
    control.SetSexAndAge(1, 35.0f);
    control.AddPredictedData(-118.0, 205.0);
    control.Draw();
    control.SetGraphType(1);
    // The format a widget's backing store paints into.
    QImage image(800, 800, QImage::Format_RGB32);
    for (auto _ : state)
    {
        QPainter painter(&image);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 800), QVXRenderTarget{});
    }
}
BENCHMARK(BM_MIPMEPOverlayPaint)->Unit(benchmark::kMillisecond);

void BM_P100MontagePaint(benchmark::State& state)
{
    QVXP100Ctrl control;
    for (int minute = 0; minute < 8; ++minute)
    {
        QVXP100Effort effort = P100Synthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute,
                                                         {-12.0 - 3.0 * minute, 0.5 * minute});
        control.AddEffort2(&effort);
    }
    control.Draw();
    // The format a widget's backing store paints into.
    QImage image(1200, 800, QImage::Format_RGB32);
    for (auto _ : state)
    {
        QPainter painter(&image);
        control.Renderer().Draw(painter, QRectF(0, 0, 1200, 800), QVXRenderTarget{});
    }
}
BENCHMARK(BM_P100MontagePaint)->Unit(benchmark::kMillisecond);
} // namespace
