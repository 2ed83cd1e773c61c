/*
 * Checks the synthetic shapes against independent arithmetic before other results are built on
 * them. The first test integrates each flow numerically and compares it with the closed-form
 * volume, the second checks single values worked out by hand, and the third follows samples
 * through thinning into real trace objects. The shapes used leave roundedRiseTime at 0, so it is
 * the straight blow that is compared.
 */
#include "QVXSyntheticManoeuvres.h"

#include "QVXFVLExpiratorySourceData.h"
#include "QVXFVLTidalSourceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace synthetic;

namespace
{
// The volume by a fine trapezoidal sum of the flow, independent of the
// closed form the shapes give.
double IntegratedVolume(const std::function<double(double)>& flow, double startVolume, double from, double to)
{
    // The trapezoidal error at a kink of the flow, such as the peak, shrinks with the square of
    // the width; this many steps keep it below the 1e-6 the test allows.
    const int steps = 100000;
    const double width = (to - from) / steps;
    double volume = startVolume;
    for (int step = 0; step < steps; ++step)
    {
        const double left = from + step * width;
        volume += 0.5 * (flow(left) + flow(left + width)) * width;
    }
    return volume;
}
} // namespace

// The tests take their expected values from the closed forms, so the closed
// forms must be the integral of the flows.
TEST(QVXSyntheticManoeuvres, ClosedFormVolumesAreTheIntegralOfTheFlow)
{
    const std::vector<std::pair<std::string, ForcedExpiration>> expirations = {
        {"normal", NormalExpiration()},           {"obstructive", ObstructiveExpiration()},
        {"early stop", EarlyStoppedExpiration()}, {"cough", CoughExpiration()},
        {"hesitant", HesitantStartExpiration()},  {"no plateau", NoPlateauExpiration()}};
    for (const auto& [name, shape] : expirations)
    {
        SCOPED_TRACE(name);
        // One time within the rise, two on the decay and the end. For the cough, 0.27 s after the
        // peak is 3.37, on the recovering side of the notch, and 1 s after is past it.
        for (double time :
             {shape.peakTime - 0.01, shape.peakTime + 0.27, shape.peakTime + 1.0, shape.endTime})
        {
            const double integrated = IntegratedVolume([&](double t) { return shape.FlowAt(t); },
                                                       shape.startVolume, shape.startTime, time);
            EXPECT_NEAR(shape.VolumeAt(time), integrated, 1e-6) << "at " << time;
        }
    }
    // 12.37 lies beyond the peak flow at 12.0, so both halves of the sine take part.
    const ForcedInspiration inspiration = NormalInspiration();
    EXPECT_NEAR(inspiration.VolumeAt(12.37),
                IntegratedVolume([&](double t) { return inspiration.FlowAt(t); }, inspiration.startVolume,
                                 inspiration.startTime, 12.37),
                1e-6);
    // 4.1 s falls in the second breath, so the choice of amplitude is tested as well.
    const TidalBreathing tidal = NormalTidalBreathing();
    EXPECT_NEAR(tidal.VolumeAt(4.1),
                IntegratedVolume([&](double t) { return tidal.FlowAt(t); }, tidal.baseVolume, 0.0, 4.1),
                1e-6);
}

TEST(QVXSyntheticManoeuvres, PaperValuesOfTheShapes)
{
    const ForcedExpiration normal = NormalExpiration();
    // 4.7025 is the limit 9 x (0.0225 + 0.5); 6e-7 L is still to come at the end, which the
    // tolerance just covers.
    EXPECT_NEAR(normal.VolumeAt(normal.endTime) - normal.startVolume, 4.7025, 1e-6);
    EXPECT_NEAR(normal.VolumeAt(3.08) - normal.startVolume, 0.0625, 1e-12);
    EXPECT_DOUBLE_EQ(normal.FlowAt(3.1), 9.0);

    const ForcedExpiration cough = CoughExpiration();
    // 0.3 is what a depth of 0.7 leaves at the centre.
    EXPECT_NEAR(cough.FlowAt(3.35), 9.0 * std::exp(-0.5) * 0.3, 1e-12);
    // 3.40 is the notch's edge, where only rounding can separate the two curves.
    EXPECT_NEAR(cough.FlowAt(3.40), normal.FlowAt(3.40), 1e-9);

    const ForcedExpiration hesitant = HesitantStartExpiration();
    // The flow starts at 3.155, so 0.175 s have passed, and 0.69 is twice the rise time.
    EXPECT_NEAR(hesitant.VolumeAt(3.33) - hesitant.startVolume, 8.0 * 0.175 * 0.175 / 0.69, 1e-12);

    const ForcedInspiration inspiration = NormalInspiration();
    EXPECT_NEAR(inspiration.startVolume - inspiration.VolumeAt(inspiration.endTime), 14.4 / std::numbers::pi,
                1e-12);
    // A round trip through the bisection, at the time of fastest flow, where a volume pins down
    // the time best.
    EXPECT_NEAR(inspiration.TimeAtVolume(inspiration.VolumeAt(12.0)), 12.0, 1e-9);
}

TEST(QVXSyntheticManoeuvres, SamplingKeepsTheRateAndTheAcquisitionsVolumeSteps)
{
    const std::vector<TracePoint> samples = Sample(NormalExpiration(), 100.0);
    // 8 s at 100 Hz are 800 intervals, plus the sample at the start.
    ASSERT_EQ(samples.size(), 801u);
    EXPECT_DOUBLE_EQ(samples[10].time, 3.1);
    EXPECT_DOUBLE_EQ(samples.back().time, 11.0);

    const std::vector<TracePoint> kept = KeepVolumeSteps(samples);
    EXPECT_DOUBLE_EQ(kept.front().time, 3.0);
    EXPECT_DOUBLE_EQ(kept.back().time, 11.0);
    // Stops before the last point, which is kept whatever its volume.
    for (size_t index = 1; index + 1 < kept.size(); ++index)
        EXPECT_GT(kept[index].volume, kept[index - 1].volume + 0.01);
    // The tail adds 3e-5 L in its last 2 s: nothing of it is kept but the end.
    EXPECT_LT(kept[kept.size() - 2].time, 9.0);

    QVXFVLExpiratorySourceData expiratory;
    AddPoints(expiratory, kept);
    ASSERT_EQ(expiratory.GetTracePointCount(), static_cast<int16_t>(kept.size()));
    // Exact comparison, since the values should pass into the trace unchanged.
    EXPECT_EQ(expiratory.GetValue(CHAN_Time, 1), kept[1].time);
    EXPECT_EQ(expiratory.GetValue(CHAN_Flow, 1), kept[1].flow);
    QVXFVLTidalSourceData tidal;
    AddPoints(tidal, Sample(NormalTidalBreathing(), 100.0));
    EXPECT_EQ(tidal.GetTracePointCount(), 901);
    // Point 450 is at 4.5 s, the top of the second breath: 3.9 + 0.6 L.
    EXPECT_NEAR(tidal.GetValue(CHAN_Volume, 450), 4.5, 1e-12);
}
