/*
 * Tests the parts of the two test controllers that need no thread and no device. The stroke
 * tracker is fed made-up samples of flow, time and volume one at a time, and answers whether to
 * record the sample, at what time and volume, and whether the stroke has ended. The rest checks
 * flow directions, the spacing of announced samples and the environment controller's calibration.
 */
#include "QVXEnvTestController.h"
#include "QVXProvisorTestController.h"

#include <gtest/gtest.h>

namespace
{
using Tracker = QVXProvisorTestController::StrokeTracker;

// Feeds samples of one flow until the stroke ends or the count runs out;
// answers how many were fed.
int Feed(Tracker& tracker, double flow, int count, double& time)
{
    for (int sample = 1; sample <= count; ++sample)
    {
        time += 0.01;
        if (tracker.Examine(flow, time, 0.0).ended)
            return sample;
    }
    return count;
}
} // namespace

TEST(QVXProvisorStrokeTracker, TheStandstillThatEndsAStrokeFollowsItsMeanFlow)
{
    // The zeros needed are the rate x 0.1 / the mean flow, and a quarter of the rate at least:
    // 0.125 L/s gives 10 / 0.125 = 80, while 0.5 L/s gives 20 and is raised to 25.
    struct Case
    {
        double strokeFlow;
        int strokeSamples;
        int quietNeeded; // at 100 samples a second
    };
    // 0.1 L/s: 1 s (rate x 0.1 / 0.1); 2 L/s: the quarter second floor.
    const Case cases[] = {
        {-0.1, 1, 100}, {-0.125, 200, 80}, {-2.0, 200, 25}, {-0.5, 200, 25}, {-0.25, 200, 40}};
    for (const Case& test : cases)
    {
        Tracker tracker(true, true, 100);
        double time = 0.0;
        tracker.Examine(0.3, time, 0.0); // filling first
        EXPECT_EQ(Feed(tracker, test.strokeFlow, test.strokeSamples, time), test.strokeSamples)
            << test.strokeFlow;
        EXPECT_EQ(tracker.QuietLimit(), test.quietNeeded) << test.strokeFlow;
        EXPECT_EQ(Feed(tracker, 0.0, 1000, time), test.quietNeeded) << test.strokeFlow;
    }
}

TEST(QVXProvisorStrokeTracker, NoiseTheFlowChannelLetsThroughKeepsAStrokeGoing)
{
    Tracker tracker(false, true, 100);
    double time = 0.0;
    tracker.Examine(-1.0, time, 0.0);
    Feed(tracker, 1.0, 100, time);
    // Exactly zero counts towards the end; any noise, of either sign,
    // starts the count again.
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // Twenty zeros stay below the 25 that end this stroke, so the one noisy sample after them
        // comes in time to start the count again.
        EXPECT_EQ(Feed(tracker, 0.0, 20, time), 20);
        EXPECT_FALSE(tracker.Examine(cycle % 2 == 0 ? 0.001 : -0.001, time += 0.01, 0.0).ended);
    }
    // 1000 zeros have gone by and the limit is still 25. Were they counted in the mean, 100
    // samples of 1.0 among 1150 would bring it to 0.087 and the limit to 115.
    EXPECT_EQ(Feed(tracker, 0.0, 100, time), 25);
}

TEST(QVXProvisorStrokeTracker, TimeAndVolumeStartWithTheStroke)
{
    Tracker tracker(true, true, 100);
    // Zero flow before the stroke does nothing; the filling sets the
    // volume's origin at its last sample.
    EXPECT_FALSE(tracker.Examine(0.0, 1.00, 0.0).record);
    EXPECT_FALSE(tracker.Examine(0.5, 1.01, 2.0).record);
    EXPECT_FALSE(tracker.Examine(0.5, 1.02, 3.0).record);
    // Volume counts from the 3.0 of the last filling sample, not from this one: 2.99 - 3.0 =
    // -0.01. Time counts from this sample, so 1.03 becomes 0 and 1.04 becomes 0.01.
    const Tracker::Step first = tracker.Examine(-1.0, 1.03, 2.99);
    EXPECT_TRUE(first.record);
    EXPECT_DOUBLE_EQ(first.time, 0.0);
    EXPECT_NEAR(first.volume, -0.01, 1e-12);
    const Tracker::Step second = tracker.Examine(-1.0, 1.04, 2.97);
    EXPECT_NEAR(second.time, 0.01, 1e-12);
    EXPECT_NEAR(second.volume, -0.03, 1e-12);
}

TEST(QVXProvisorStrokeTracker, StrokeFlowAtTheFirstRecordedSampleHasStartedTooSoon)
{
    Tracker recorded(true, true, 100);
    const Tracker::Step step = recorded.Examine(-1.0, 0.0, 0.0);
    EXPECT_TRUE(step.startedTooSoon);
    EXPECT_TRUE(step.ended);
    // A repositioning stroke is not recorded and simply starts.
    Tracker repositioning(true, false, 100);
    EXPECT_FALSE(repositioning.Examine(-1.0, 0.0, 0.0).ended);
}

TEST(QVXProvisorStrokeTracker, DirectionsOfTheStrokeCommands)
{
    struct Case
    {
        int command;
        bool directionFlag;
        bool negative;
    };
    // Clearing the flag reverses the expected sign, as the two COMMAND_STROKE_INJECT rows show.
    const Case cases[] = {
        {QVXProvisorTestController::COMMAND_STROKE_WITHDRAW, true, true},
        {QVXProvisorTestController::COMMAND_STROKE_INJECT, true, false},
        {QVXProvisorTestController::COMMAND_REPOSITION_INJECT, true, false},
        {QVXProvisorTestController::COMMAND_REPOSITION_WITHDRAW, true, true},
        {QVXProvisorTestController::COMMAND_STROKE_INJECT, false, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVXProvisorTestController::ExpectsNegativeFlow(test.command, test.directionFlag),
                  test.negative)
            << test.command << " " << test.directionFlag;
}

TEST(QVXProvisorStrokeTracker, TheFirstAnnouncedSampleIsATwentiethOfASecondIn)
{
    EXPECT_FALSE(QVXProvisorTestController::IsAnnounced(0, 100));
    EXPECT_FALSE(QVXProvisorTestController::IsAnnounced(4, 100));
    EXPECT_TRUE(QVXProvisorTestController::IsAnnounced(5, 100));
    EXPECT_TRUE(QVXProvisorTestController::IsAnnounced(10, 200));
    // 10 / 20 is 0 in whole numbers, so the spacing is held at 1 at least; sample 0 is not
    // announced even then.
    EXPECT_FALSE(QVXProvisorTestController::IsAnnounced(0, 10));
    EXPECT_TRUE(QVXProvisorTestController::IsAnnounced(1, 10));
}

TEST(QVXEnvTestControllerTest, TargetsResetTheCalibrationAndHumidityFollowsTheRoomTemperature)
{
    // No boss and no window are given: setting targets and reading the calibration need neither.
    QVXEnvTestController controller(nullptr, nullptr);
    double offset = 0.0;
    double gain = 0.0;
    controller.GetCalibration(QVXEnvTestController::Humidity, offset, gain);
    EXPECT_DOUBLE_EQ(offset, 0.8);
    EXPECT_NEAR(gain, 32.258064516129, 1e-9);
    // The last argument becomes the humidity offset, replacing the 0.8 the controller starts with.
    controller.SetTargets(23.0, 740.0, 26.0, 0.75);
    controller.GetCalibration(QVXEnvTestController::Temperature, offset, gain);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(gain, 100.0);
    controller.GetCalibration(QVXEnvTestController::Humidity, offset, gain);
    EXPECT_EQ(offset, 0.75);
    // An index that is none of the sensors is answered with zeros, over whatever the variables
    // held.
    controller.GetCalibration(3, offset, gain);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(gain, 0.0);
    EXPECT_NEAR(QVXEnvTestController::HumidityTempFactor(25.0), 1.0006, 1e-12);
}
