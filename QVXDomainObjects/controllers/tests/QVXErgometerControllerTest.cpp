/*
 * Checks the controllers' pure arithmetic and state rules without hardware: speed conversion, the
 * treadmill ramp, limit clamping and guarded state changes. Each ramp is given its inputs through
 * Setup, which holds them to their ranges, and is then asked for speed and grade at a given
 * second.
 */
#include "QVXErgometerController.h"
#include "QVXTreadmillController.h"

#include "QVXExternalDevice.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QVXErgometerControllerTest, SpeedsConvertRoundedToOneDecimal)
{
    // 16.0 km/h is 9.94 mph, kept as 9.9, so converting back would give 15.9 and not 16.0.
    EXPECT_DOUBLE_EQ(QVXErgometerController::ConvertKPHToMPH(16.0), 9.9);
    EXPECT_DOUBLE_EQ(QVXErgometerController::ConvertMPHToKPH(3.0), 4.8);
    EXPECT_DOUBLE_EQ(QVXErgometerController::ConvertKPHToMPH(1.6), 1.0);
}

TEST(QVXErgometerControllerTest, TreadmillRampClimbsSpeedThenGrade)
{
    QVXErgometerTreadmillRamp ramp;
    ramp.Setup(4.8, 10.0, 600, 1.6, 16.0);
    EXPECT_DOUBLE_EQ(ramp.GetW0(), 1800.0);
    EXPECT_DOUBLE_EQ(ramp.GetD(), 8200.0);
    struct Case
    {
        int seconds;
        double speedMph;
        double gradePercent;
    };
    // The target rises linearly from W0 by D over the ramp: at 300 s it is 1800 + 8200 x 300 / 600
    // = 5900. Speed climbs to the walking speed of 3.0 mph first, and the grade makes up the rest.
    const Case cases[] = {{0, 1.0, 0.0}, {1, 1.1, 0.0}, {60, 2.1, 0.0}, {300, 3.0, 6.1}, {600, 3.0, 16.0}};
    for (const Case& test : cases)
    {
        EXPECT_NEAR(ramp.RampSpeed(test.seconds, 25.0), test.speedMph, 1e-9) << test.seconds;
        EXPECT_NEAR(ramp.RampGrade(test.seconds, 25.0), test.gradePercent, 1e-9) << test.seconds;
    }
}

TEST(QVXErgometerControllerTest, TreadmillRampRunsFasterOnceTheGradeIsAtItsMaximum)
{
    QVXErgometerTreadmillRamp ramp;
    ramp.Setup(4.8, 30.0, 600, 1.6, 8.0);
    // With a 2 % grade limit the grade tops out at 4225 and the speed goes
    // on in steps of 410 up to the maximum speed (5.0 mph), never past it.
    EXPECT_NEAR(ramp.RampGrade(600, 2.0), 2.0, 1e-9);
    // At 120 s the target is 1800 + 28200 x 120 / 600 = 7440, which is 3215 above 4225. That is
    // 7.84 steps, taken as 8 of 0.1 mph each, so 3.0 becomes 3.8.
    EXPECT_NEAR(ramp.RampSpeed(120, 2.0), 3.8, 1e-9);
    EXPECT_NEAR(ramp.RampSpeed(600, 2.0), 5.0, 1e-9);
}

TEST(QVXErgometerControllerTest, RampInputsAreHeldToTheirRanges)
{
    struct Case
    {
        double walkingKph;
        double METs;
        int seconds;
        int expectedSeconds;
        // D is 1000 x METs less W0, with METs held to 2 to 30: 1.5 counts as 2 and gives 2000 -
        // 1800 = 200.
        double expectedD;
        double expectedWalkingTenths;
    };
    // W0 is 1800 for a lowest speed of 1 mph.
    const Case cases[] = {
        {4.8, 10.0, 30, 60, 8200.0, 30.0},    {4.8, 10.0, 6000, 5940, 8200.0, 30.0},
        {4.8, 1.5, 600, 600, 200.0, 30.0},    {4.8, 35.0, 600, 600, 28200.0, 30.0},
        {40.0, 10.0, 600, 600, 8200.0, 99.0}, {0.5, 10.0, 600, 600, 8200.0, 10.0},
    };
    for (const Case& test : cases)
    {
        QVXErgometerTreadmillRamp ramp;
        ramp.Setup(test.walkingKph, test.METs, test.seconds, 1.6, 16.0);
        EXPECT_EQ(ramp.GetSeconds(), test.expectedSeconds);
        EXPECT_DOUBLE_EQ(ramp.GetD(), test.expectedD);
        EXPECT_NEAR(ramp.GetWalkingSpeedTenths(), test.expectedWalkingTenths, 1e-9);
    }
}

TEST(QVXErgometerControllerTest, StateIsSetAndOnlyMovedOnFromTheExpectedState)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    EXPECT_EQ(treadmill.SetState(4), 4);
    EXPECT_EQ(treadmill.GetState(), 4);
    // A stop requested meanwhile is not overwritten by a late "running".
    treadmill.SetState(QVXErgometerController::StateStopRequested);
    EXPECT_FALSE(treadmill.ChangeState(QVXErgometerController::StateStartRequested,
                                       QVXErgometerController::StateRunning));
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
}

TEST(QVXErgometerControllerTest, LimitsThatCrossLetTheMaximumWin)
{
    EXPECT_DOUBLE_EQ(QVXErgometerController::ClampToLimits(600.0, 0.0, 500.0), 500.0);
    EXPECT_DOUBLE_EQ(QVXErgometerController::ClampToLimits(-5.0, 0.0, 500.0), 0.0);
    // With crossed limits std::clamp has no defined result, so the order of the comparisons
    // matters here.
    EXPECT_DOUBLE_EQ(QVXErgometerController::ClampToLimits(50.0, 400.0, 300.0), 300.0);
    // A NaN ends at the minimum instead of passing through as a set point.
    EXPECT_DOUBLE_EQ(QVXErgometerController::ClampToLimits(std::nan(""), 10.0, 300.0), 10.0);
}
