// Pictures of the flow-calibration graph: a 3 L syringe pumped three
// times, slowly (about 1 L/s), at a medium pace (3 L/s) and fast (8 L/s),
// each stroke in and out, the strokes separated by gaps.

#include "LumaplotGallery.h"

#include "QVXFlowCalCtrl.h"
#include "QVXFlowCalSourceData.h"
#include "QVXOleDateTime.h"

#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace
{
// Builds a synthetic syringe calibration and draws the flow-calibration graph from it in several
// settings. SyringeStrokes makes the trace as points of volume and time, DrawFlowCal loads it for
// three shots, and DrawLongCalibration copies its points five times into one longer trace. A point
// with a negative time marks a gap and is not a sample, and both the maker and the copier keep to
// that.
constexpr double SYRINGE_L = 3.0;
constexpr double SAMPLE_S = 0.02;

QVXFlowCalSourceData SyringeStrokes()
{
    QVXFlowCalSourceData source;
    double time = 0.0;
    // The durations set the peak flows. A half-sine stroke peaks at pi/2 times its mean flow, so
    // 2.985 L in 4.7, 1.6 and 0.6 s gives about 1.0, 2.9 and 7.8 L/s.
    const double strokeSeconds[] = {4.7, 1.6, 0.6};
    for (double seconds : strokeSeconds)
    {
        // In, a short hold at full, and out again; half-sine flow.
        auto stroke = [&](bool in)
        {
            // Rounding protects against a quotient just below a whole number. The stroke must last
            // at least half a sample, because the phase divides by this count.
            int samples = int(std::lround(seconds / SAMPLE_S));
            for (int sample = 0; sample <= samples; ++sample)
            {
                double phase = (1.0 - std::cos(std::numbers::pi * sample / samples)) / 2.0;
                double volume = SYRINGE_L * (in ? phase : 1.0 - phase) * 0.995;
                source.AddTracePoint({std::round(volume * 1000) / 1000, std::round(time * 100) / 100});
                time += SAMPLE_S;
            }
        };
        stroke(true);
        time += 0.4;
        stroke(false);
        // The marker does not advance the clock; the next line does.
        source.AddTracePoint({0.0, -1.0});
        time += 1.0;
    }
    source.SetCalibrationValue(int16_t(SYRINGE_L * 1000));
    return source;
}

bool DrawFlowCal(const QString& folder)
{
    const QSize size(760, 420);
    auto load = [](QVXFlowCalCtrl& control)
    { control.SetCalibrationData(SyringeStrokes(), QVXOleDateTime(2026, 3, 12, 7, 42, 10)); };
    return LumaplotGallerySaveShots<QVXFlowCalCtrl>(
        folder, load,
        {
            {"flowcal-default", size, false, [](QVXFlowCalCtrl&) {}},
            {"flowcal-titles-grid", size, false,
             [](QVXFlowCalCtrl& c)
             {
                 c.SetShowTitle(true);
                 c.SetShowAxisTitles(true);
                 c.SetTimeGrid(true);
                 c.SetVolumeGrid(true);
                 c.SetTimeLabelsEvery(2);
             }},
            {"flowcal-fixed-axes-mono", size, true,
             [](QVXFlowCalCtrl& c)
             {
                 c.SetShowTitle(true);
                 c.SetShowAxisTitles(true);
                 c.SetTimeMax(20);
                 c.SetVolumeMax(4);
             }},
        });
}

// The three strokes pumped five times over (about 90 s) on a time axis
// fixed at 20 s: drawn whole.
bool DrawLongCalibration(const QString& folder)
{
    QVXFlowCalSourceData strokes = SyringeStrokes();
    QVXFlowCalSourceData repeated;
    const std::vector<double>* times = strokes.GetChannelData(CHAN_Time);
    const std::vector<double>* volumes = strokes.GetChannelData(CHAN_Volume);
    // One pass takes 18.12 s including its closing pause, so 18.2 keeps the passes from
    // overlapping. The last sample of a pass is at 17.10 s, so the fifth pass ends at 4 * 18.2 +
    // 17.10 = 89.9 s.
    const double round = 18.2;
    for (int repeat = 0; repeat < 5; ++repeat)
        for (size_t point = 0; point < times->size(); ++point)
        {
            const double time = (*times)[point];
            // Gap markers keep their negative time. Shifted by a round, -1 would become 17.2 and
            // pass for a sample.
            repeated.AddTracePoint({(*volumes)[point], time < 0.0 ? time : time + repeat * round});
        }
    repeated.SetCalibrationValue(int16_t(SYRINGE_L * 1000));
    QVXFlowCalCtrl control;
    control.SetShowAxisTitles(true);
    control.SetTimeMax(20);
    control.SetCalibrationData(repeated, QVXOleDateTime(2026, 3, 12, 7, 42, 10));
    return LumaplotGallerySaveGraph(control, QSize(900, 420), folder,
                                    QStringLiteral("flowcal-long-calibration"), false);
}

LumaplotGalleryRegistrar flowCal("flowcal", &DrawFlowCal);
LumaplotGalleryRegistrar longCalibration("flowcal-long-calibration", &DrawLongCalibration);
} // namespace
