/*
 * Checks the plain bike controller with no driver behind it: power from a ramp, a protocol stage
 * or a direct set-point is held to the channel's limits and read back. Ramp and stage power is
 * also rounded to whole watts. Without a device the measured power follows the set-point, while
 * with one it waits for a reported reading.
 */
#include "QVXBikeController.h"

#include "QVXExProtocol.h"
#include "QVXExternalDevice.h"

#include <gtest/gtest.h>

TEST(QVXBikeControllerTest, RampIsRoundedToWholeWattsAndHeldToTheMaximum)
{
    QVXBikeController bike(nullptr, nullptr);
    bike.SetupRamp(25.0, 0.0, 0);
    struct Case
    {
        int seconds;
        double watts;
    };
    // At 25 W a minute, 1 s gives 0.42 W and rounds to 0, and 24 s gives exactly 10 W. 3000 s
    // would be 1250 W, so the default maximum of 1000 W holds.
    const Case cases[] = {{0, 0.0}, {1, 0.0}, {24, 10.0}, {600, 250.0}, {2400, 1000.0}, {3000, 1000.0}};
    for (const Case& test : cases)
    {
        EXPECT_TRUE(bike.RampStep(test.seconds));
        EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), test.watts) << test.seconds;
        EXPECT_DOUBLE_EQ(bike.GetMeasured(0), test.watts) << test.seconds;
    }

    // A negative rate loads nothing, even below a negative lower limit.
    bike.SetMinimum(0, -100.0);
    // 600 s at this rate would be -250 W, and the lower limit alone would turn that into -100 W;
    // the expected 0 shows that the sign of the rate decides.
    bike.SetupRamp(-25.0, 0.0, 0);
    EXPECT_TRUE(bike.RampStep(600));
    EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), 0.0);
}

TEST(QVXBikeControllerTest, StagePowerIsRoundedBeforeItBecomesTheSetPoint)
{
    QVXExProtocol protocol;
    protocol.SetRamp(false);
    QVXExProtocolStage stage;
    stage.SetWatts(152.5);
    protocol.GetStages().Append(stage);
    stage.SetWatts(1200.0);
    protocol.GetStages().Append(stage);
    QVXBikeController bike(nullptr, &protocol);
    // Stages are counted from 1. The half watt of 152.5 rounds up to 153, and the second stage's
    // 1200 W is cut to 1000 W.
    bike.GoToStage(1);
    EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), 153.0);
    bike.GoToStage(2);
    EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), 1000.0);
}

TEST(QVXBikeControllerTest, ADeviceGivesPowerLimitsAndReadingsInThousandths)
{
    QVXExternalDevice device;
    device.SetID(12);
    QVXExternalDeviceChannel power;
    power.SetParamsDefID(QVXBikeController::POWER_VARIABLE);
    power.SetMin(25.0);
    power.SetMax(400.0);
    power.SetUnitsPerVolt(50.0);
    device.GetChannels().Append(power);
    QVXBikeController bike(&device, nullptr);
    EXPECT_EQ(bike.GetType(), 1);
    EXPECT_EQ(bike.GetExternalDeviceID(), 12);
    EXPECT_DOUBLE_EQ(bike.GetUnitsPerVolt(0), 50.0);
    // The device describes only its power channel, so the other indexes fall back to 1 unit per
    // volt and a minimum of 0.
    EXPECT_DOUBLE_EQ(bike.GetUnitsPerVolt(1), 1.0);
    EXPECT_DOUBLE_EQ(bike.GetMinimum(2), 0.0);

    EXPECT_TRUE(bike.SetSetpoint(0, 500.0));
    EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), 400.0);
    EXPECT_DOUBLE_EQ(bike.GetMeasured(0), 0.0);
    bike.SetMeasured(0, 123456);
    bike.SetMeasured(1, 61000);
    EXPECT_DOUBLE_EQ(bike.GetMeasured(0), 123.456);
    EXPECT_DOUBLE_EQ(bike.GetMeasured(1), 61.0);

    EXPECT_TRUE(bike.Start());
    EXPECT_EQ(bike.GetState(), QVXErgometerController::StateRunning);
    // A reset drops the load but leaves the bike running; a stop ends it.
    EXPECT_TRUE(bike.Reset());
    // The load falls to the device's minimum of 25 W, not to zero, because the limits still apply
    // after a reset.
    EXPECT_DOUBLE_EQ(bike.GetSetpoint(0), 25.0);
    EXPECT_EQ(bike.GetState(), QVXErgometerController::StateRunning);
    EXPECT_TRUE(bike.Stop());
    EXPECT_EQ(bike.GetState(), QVXErgometerController::StateStopped);
}
