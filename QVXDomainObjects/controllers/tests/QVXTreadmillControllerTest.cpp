/*
 * Checks treadmill control over two channels, speed on 0 and grade on 1, from limits and
 * set-points through start and stop to staged and ramped protocols. Two helpers build a device
 * with limits and a staged protocol; the tests pass one, both or neither to a controller. Without
 * a device, a set-point becomes the reading at once and start and stop take effect immediately.
 * With one, they remain requests until the belt's own signals confirm them.
 */
#include "QVXTreadmillController.h"

#include "QVXExProtocol.h"
#include "QVXExternalDevice.h"

#include <gtest/gtest.h>

namespace
{
// Limits and scales differ between the two channels, and the maximums 16 and 20 also differ from
// the 20 and 25 that apply without a device, so a swapped channel or an ignored device shows up in
// the expected values.
QVXExternalDevice TreadmillDevice()
{
    QVXExternalDevice device;
    device.SetID(7);
    QVXExternalDeviceChannel speed;
    speed.SetParamsDefID(QVXTreadmillController::SPEED_VARIABLE);
    speed.SetMin(1.0);
    speed.SetMax(16.0);
    speed.SetUnitsPerVolt(2.0);
    QVXExternalDeviceChannel grade;
    grade.SetParamsDefID(QVXTreadmillController::GRADE_VARIABLE);
    grade.SetMin(0.0);
    grade.SetMax(20.0);
    grade.SetUnitsPerVolt(4.0);
    device.GetChannels().Append(speed);
    device.GetChannels().Append(grade);
    return device;
}

QVXExProtocol StagedProtocol(std::initializer_list<std::pair<double, double>> speedsAndGrades)
{
    QVXExProtocol protocol;
    protocol.SetRamp(false);
    for (const auto& [speed, grade] : speedsAndGrades)
    {
        QVXExProtocolStage stage;
        stage.SetSpeed(speed);
        stage.SetGrade(grade);
        protocol.GetStages().Append(stage);
    }
    return protocol;
}
} // namespace

TEST(QVXTreadmillControllerTest, WithoutADeviceSetPointsAreTheMeasuredValues)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    EXPECT_EQ(treadmill.GetType(), 2);
    // A value above the limit is accepted and cut down, not refused: 25 becomes 20 here, and the
    // grade of 30 below becomes 25.
    EXPECT_TRUE(treadmill.SetSetpoint(0, 25.0));
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 20.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(0), 20.0);
    EXPECT_TRUE(treadmill.SetSetpoint(1, 30.0));
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(1), 25.0);

    EXPECT_TRUE(treadmill.Start());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateRunning);
    EXPECT_TRUE(treadmill.Stop());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopped);
    // Stopping also resets the set-points, here to 0; with the device used further down, speed
    // lands on that device's minimum of 1.0 instead.
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 0.0);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(1), 0.0);
}

TEST(QVXTreadmillControllerTest, OtherChannelsAnswerNeutralValues)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(treadmill.GetMinimum(2), 0.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMaximum(2), 0.0);
    EXPECT_DOUBLE_EQ(treadmill.GetUnitsPerVolt(2), 1.0);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(2), 0.0);
    // Setting a limit on a channel that doesn't exist must not spill over into speed, whose
    // maximum stays 20.
    treadmill.SetMaximum(2, 99.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMaximum(0), 20.0);
}

TEST(QVXTreadmillControllerTest, ADeviceGivesLimitsAndTheBeltReportsStartAndStop)
{
    const QVXExternalDevice device = TreadmillDevice();
    QVXTreadmillController treadmill(&device, nullptr);
    EXPECT_EQ(treadmill.GetExternalDeviceID(), 7);
    EXPECT_DOUBLE_EQ(treadmill.GetMinimum(0), 1.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMaximum(1), 20.0);
    EXPECT_DOUBLE_EQ(treadmill.GetUnitsPerVolt(1), 4.0);

    EXPECT_TRUE(treadmill.Start());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStartRequested);
    // Raw speed arrives in thousandths, so 1500 reads as 1.5. This first moving report is also
    // what turns the requested start into running.
    treadmill.SetMeasured(0, 1500);
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(0), 1.5);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateRunning);

    // Set-points do not become readings while a real treadmill reports.
    treadmill.SetSetpoint(0, 6.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(0), 1.5);

    EXPECT_TRUE(treadmill.Stop());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 1.0);
    // A speed of 0 may be a channel that reads nothing: only the belt
    // switch settles the stop.
    treadmill.SetMeasured(1, 0);
    treadmill.SetMeasured(0, 0);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
}

TEST(QVXTreadmillControllerTest, StagesSetTheGradeFirstAndASpeedOfZeroStops)
{
    // Device and protocol are declared before the controller that receives their addresses, so
    // they outlive it.
    const QVXExternalDevice device = TreadmillDevice();
    QVXExProtocol protocol = StagedProtocol({{5.0, 4.0}, {0.0, 10.0}});
    QVXTreadmillController treadmill(&device, &protocol);
    treadmill.Start();
    treadmill.GoToStage(1);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 5.0);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(1), 4.0);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStartRequested);

    // The stop that follows the grade brings both set-points to their minimums.
    treadmill.GoToStage(2);
    // Stage 2 asks for grade 10 and speed 0. Were the grade set after the stop, its set-point
    // would end at 10 instead of 0.
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 1.0);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(1), 0.0);

    // Stage numbers are held to the protocol.
    treadmill.GoToStage(0);
    // Stage 0 is taken as stage 1, hence speed 5; stage 9 is taken as stage 2, whose zero speed
    // requests a stop again.
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 5.0);
    treadmill.GoToStage(9);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
}

TEST(QVXTreadmillControllerTest, WithoutStagesAStageChangesNothing)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    treadmill.SetSetpoint(0, 3.0);
    treadmill.GoToStage(1);
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), 3.0);
}

TEST(QVXTreadmillControllerTest, RampStepsFollowTheProfile)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    treadmill.SetMinimum(0, 1.6);
    treadmill.SetMaximum(0, 16.0);
    treadmill.SetupRamp(4.8, 10.0, 600);
    // Preparing the ramp moves nothing: the reading stays at 0, even below the minimum of 1.6,
    // until the first step.
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(0), 0.0);
    EXPECT_TRUE(treadmill.RampStep(300));
    // The expected speed is 3.0 mph converted, about 4.83 km/h, and not exactly the 4.8 given to
    // the set-up.
    EXPECT_DOUBLE_EQ(treadmill.GetSetpoint(0), QVXErgometerController::ConvertMPHToKPH(3.0));
    EXPECT_NEAR(treadmill.GetSetpoint(1), 6.1, 1e-9);
    EXPECT_NEAR(treadmill.RampGrade(600), 16.0, 1e-9);
}
