#include "QVXFlowCalTestController.h"

#include <gtest/gtest.h>

namespace
{
using Detector = QVXFlowCalTestController::StrokeDetector;

// Feeds samples of one flow until the stroke ends or the count runs out;
// answers how many were fed.
int Feed(Detector& detector, double flow, int count, double volume = 0.0)
{
    for (int sample = 1; sample <= count; ++sample)
        if (detector.Examine(flow, volume).ended)
            return sample;
    return count;
}
} // namespace

TEST(QVXFlowCalStroke, TheStillTimeThatEndsAStrokeFollowsItsMeanFlow)
{
    struct Case
    {
        double threshold;
        int rate;
        double strokeFlow;
        int strokeSamples;
        int quietNeeded;
    };
    const Case cases[] = {
        // 3.0 L at 1.0 L/s: 0.1 s; at 0.25 L/s: the 0.4 s that 0.1 L takes.
        {0.05, 100, 1.0, 300, 10},
        {0.05, 100, 0.25, 1200, 40},
        // Fast strokes still wait a tenth of a second; so does the
        // analyzer's native rate, in its own samples.
        {0.05, 100, 4.0, 75, 10},
        {0.05, 200, 1.0, 600, 20},
        // Inspiratory strokes by the threshold's sign.
        {-0.05, 100, -0.25, 1200, 40},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.strokeFlow);
        Detector detector(test.threshold, test.rate, false);
        EXPECT_EQ(Feed(detector, test.strokeFlow, test.strokeSamples), test.strokeSamples);
        EXPECT_TRUE(detector.HasStarted());
        EXPECT_EQ(detector.QuietSamplesNeeded(), test.quietNeeded);
        EXPECT_EQ(Feed(detector, 0.0, 1000), test.quietNeeded);
        EXPECT_TRUE(detector.HasEnded());
    }
}

TEST(QVXFlowCalStroke, FlowBelowTheThresholdInEitherDirectionNeverStartsAStroke)
{
    for (double threshold : {0.05, -0.05})
    {
        Detector detector(threshold, 100, false);
        // Quiet, then flow the wrong way: nothing is stored.
        for (double flow : {0.0, 0.049, -0.049, -threshold * 10.0})
            EXPECT_FALSE(detector.Examine(flow, 0.0).append) << threshold << " " << flow;
        EXPECT_FALSE(detector.HasStarted());
        // Exactly the threshold is stroke flow.
        EXPECT_TRUE(detector.Examine(threshold, 0.0).append);
        EXPECT_EQ(detector.QuietSamplesNeeded(), 200) << "0.1 L at 0.05 L/s takes 2 s";
    }
}

TEST(QVXFlowCalStroke, FillingZeroesTheVolumeOnlyBeforeTheStrokeStarts)
{
    Detector detector(0.05, 100, false);
    // Filling: the volume falls to -3 L; the last reverse sample is the zero.
    detector.Examine(-1.0, -2.99);
    detector.Examine(-0.5, -3.0);
    detector.Examine(0.0, -3.0);
    EXPECT_NEAR(detector.Examine(1.0, -2.99).volume, 0.01, 1e-12) << "first stroke point near 0";
    EXPECT_NEAR(detector.Examine(1.0, -1.0).volume, 2.0, 1e-12);
    // Reverse flow after the start keeps the zero and restarts the still time.
    EXPECT_EQ(Feed(detector, 0.0, 9), 9);
    const Detector::Step reverse = detector.Examine(-0.5, -1.2);
    EXPECT_FALSE(reverse.append);
    EXPECT_NEAR(reverse.volume, 1.8, 1e-12);
    EXPECT_EQ(Feed(detector, 0.0, 100), 10);
}

TEST(QVXFlowCalStroke, RecordingEverythingStoresEverySampleAndNeverEnds)
{
    Detector detector(0.05, 100, true);
    for (double flow : {0.0, -2.0, 1.0, 0.0, 0.0})
    {
        const Detector::Step step = detector.Examine(flow, 0.5);
        EXPECT_TRUE(step.append);
        EXPECT_FALSE(step.ended);
    }
    EXPECT_EQ(Feed(detector, 0.0, 500), 500);
}

TEST(QVXFlowCalStroke, EveryFiftyMillisecondsOfStrokeIsAnnouncedButNeverTheFirstPoint)
{
    EXPECT_FALSE(Detector::IsAnnounced(0, 100));
    EXPECT_FALSE(Detector::IsAnnounced(4, 100));
    EXPECT_TRUE(Detector::IsAnnounced(5, 100));
    EXPECT_TRUE(Detector::IsAnnounced(10, 100));
    EXPECT_TRUE(Detector::IsAnnounced(10, 200));
    EXPECT_FALSE(Detector::IsAnnounced(5, 200));
    // Slow devices announce every point.
    EXPECT_TRUE(Detector::IsAnnounced(1, 10));
}
