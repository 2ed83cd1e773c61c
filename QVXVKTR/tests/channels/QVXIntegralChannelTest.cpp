#include "QVXIntegralChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace
{
// One sample: the flow takes its value, then the volume integrates it.
double Step(QVXChannel& flow, QVXIntegralChannel& volume, double value)
{
    flow.SetUpdated(false);
    volume.SetUpdated(false);
    flow.Update(value);
    EXPECT_TRUE(volume.UpdateFromSources());
    return volume.GetValue();
}
} // namespace

// Sampled from the start of a run, each volume is the integral of the flow
// from that start to the sample's own instant, whatever the sample rate.
TEST(QVXIntegralChannel, TheVolumeOfAKnownFlowIsItsIntegralUpToTheSameInstant)
{
    constexpr double PI = std::numbers::pi;
    const struct
    {
        const char* name;
        std::function<double(double)> flow;
        std::function<double(double)> volume;
        double tolerance;
    } flows[] = {
        {"a ramp of 2 L/s per second", [](double t) { return 2.0 * t; }, [](double t) { return t * t; },
         1e-12},
        {"a sine breath of 0.5 L in 4 s", [=](double t) { return 0.25 * PI / 2.0 * std::sin(PI / 2.0 * t); },
         [=](double t) { return 0.25 * (1.0 - std::cos(PI / 2.0 * t)); }, 5e-5},
        {"a forced expiration's decay", [](double t) { return 8.0 * std::exp(-t / 0.5); },
         [](double t) { return 4.0 * (1.0 - std::exp(-t / 0.5)); }, 5e-4},
    };
    for (const auto& shape : flows)
        for (int hz : {100, 200})
        {
            SCOPED_TRACE(shape.name);
            SCOPED_TRACE(hz);
            QVXChannel flow;
            QVXIntegralChannel volume;
            volume.SetSource(&flow);
            volume.SetSampleFrequency(hz);
            for (int sample = 0; sample <= 4 * hz; ++sample)
            {
                const double t = double(sample) / hz;
                ASSERT_NEAR(Step(flow, volume, shape.flow(t)), shape.volume(t), shape.tolerance) << t << " s";
            }
        }
}

// Between two runs the flow was not read: a run's first sample adds no
// interval, so the volume carries on from where the last run left it.
TEST(QVXIntegralChannel, ARunStartsItsIntervalsAtItsFirstSample)
{
    QVXChannel flow;
    QVXIntegralChannel volume;
    volume.SetSource(&flow);
    volume.SetSampleFrequency(100);
    for (double expected : {0.0, 0.01, 0.02})
        EXPECT_NEAR(Step(flow, volume, 1.0), expected, 1e-12);

    volume.SetSampleFrequency(100);
    EXPECT_NEAR(Step(flow, volume, 3.0), 0.02, 1e-12) << "nothing from the pause";
    EXPECT_NEAR(Step(flow, volume, 3.0), 0.05, 1e-12);

    volume.Reset();
    EXPECT_EQ(Step(flow, volume, 3.0), 0.0) << "a reset starts again from nothing";
    EXPECT_NEAR(Step(flow, volume, 1.0), 0.02, 1e-12);
}
