// The SVC and MVV graphs: one live 100 Hz sample appended and painted.

#include "../LumaplotPF/tests/mvv/MVVSyntheticEfforts.h"
#include "../LumaplotPF/tests/svc/SVCSyntheticEfforts.h"
#include "QVXMVVCtrl.h"
#include "QVXSVCCtrl.h"

#include <benchmark/benchmark.h>

namespace
{
// Times one live sample on the SVC control and on the MVV control, with the same loop for both.
// Each run's length is the manoeuvre's duration divided by the sample interval, cut to a whole
// number. When it is reached, the trace is cleared and the index reset with the clock paused. The
// previous-test values are given once, before the first clear, and are not sent again on a
// restart.
void BM_SVCLiveSample(benchmark::State& state)
{
    QVXSVCCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
    control.RTSetPrevSVC(4.6);
    control.RTClear();
    SVCSynthetic::Shape shape;
    // Within the first 30 s, so the time window never grows.
    const int samplesPerManoeuvre = int(SVCSynthetic::DurationSeconds(shape) / SVCSynthetic::SAMPLE_SECONDS);
    int sample = 0;
    for (auto _ : state)
    {
        if (sample == samplesPerManoeuvre)
        {
            state.PauseTiming();
            control.RTClear();
            sample = 0;
            state.ResumeTiming();
        }
        double seconds = sample * SVCSynthetic::SAMPLE_SECONDS;
        // VolumeAt is evaluated inside the timed part, so its cost is included.
        control.RTAddPoint(seconds, SVCSynthetic::VolumeAt(shape, seconds));
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_SVCLiveSample)->Unit(benchmark::kMicrosecond);

void BM_MVVLiveSample(benchmark::State& state)
{
    QVXMVVCtrl control;
    control.resize(640, 480);
    control.SetDrawMode(QVXMVVCtrl::RealTimeDrawMode);
    control.RTSetPrevVolRange(0.0, 1.8);
    control.RTClear();
    MVVSynthetic::Shape shape;
    const int samplesPerManoeuvre = int(shape.seconds / MVVSynthetic::SAMPLE_SECONDS);
    int sample = 0;
    for (auto _ : state)
    {
        if (sample == samplesPerManoeuvre)
        {
            state.PauseTiming();
            control.RTClear();
            sample = 0;
            state.ResumeTiming();
        }
        double seconds = sample * MVVSynthetic::SAMPLE_SECONDS;
        // Shifts the synthetic volume down by 0.9, so a volume of 0.9 is plotted at 0 and smaller
        // ones below it.
        control.RTAddPoint(seconds, MVVSynthetic::VolumeAt(shape, seconds) - 0.9);
        ++sample;
    }
    state.counters["full repaints"] = control.LiveFullRepaints();
}
BENCHMARK(BM_MVVLiveSample)->Unit(benchmark::kMicrosecond);
} // namespace
