/*
 * Runs the bike controller against a simulated driver library and compares the exact driver calls,
 * in order, with those expected. The probe logs the calls, and NewCalls hands over those made
 * since it was last asked, so each check covers only the steps just before it. Driver answers
 * travel back through the probe's Notify to the controller, as they would through a screen. A test
 * clock stands in for the steady clock, so a timeout of seconds passes at once.
 */
#include "QVXCardioContBikeController.h"

#include "QVXErgometerSimProbe.h"

#include "QVXCapturedReports.h"
#include "QVXExProtocol.h"
#include "QVXTestClock.h"

#include <gtest/gtest.h>

namespace
{
using Calls = std::vector<std::string>;

class QVXCardioContBikeControllerTest : public ::testing::Test
{
protected:
    // The clock is set for the whole process, so TearDown must take it out again or later tests
    // would run on a clock that stands still.
    void SetUp() override { QVXSetSteadyClock(clock); }
    void TearDown() override { QVXSetSteadyClock(nullptr); }

    std::unique_ptr<QVXCardioContBikeController> StartedBike(QVXExProtocol* protocol = nullptr,
                                                             double maximumWatts = 500.0)
    {
        const QVXExternalDevice device = SimulatedDriverBike(maximumWatts);
        auto bike = std::make_unique<QVXCardioContBikeController>(&device, protocol);
        bike->SetCommandPause(std::chrono::milliseconds(0));
        // Set before Initialize, so that a notification finds its controller from the first driver
        // call on. The pointer does not own the bike: the test must keep the returned one alive
        // while the driver can still notify.
        probe.ergometer = bike.get();
        EXPECT_TRUE(bike->Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 2, &QVXErgometerSimProbe::Notify, &probe));
        EXPECT_TRUE(bike->Start());
        probe.NewCalls();
        return bike;
    }

    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
    QVXErgometerSimProbe probe{QVX_ERGOMETER_PROGRAM_FOLDER, SIM_BIKE_DRIVER};
};
} // namespace

TEST_F(QVXCardioContBikeControllerTest, WithoutAUsableDeviceNothingIsLoaded)
{
    QVXExternalDevice noDriver = SimulatedDriverBike(300.0);
    noDriver.SetID(QVXCardioContBikeController::NO_DRIVER_DEVICE_ID);
    // The cast gives both list entries the same pointer type; with a bare nullptr the type of the
    // list could not be deduced.
    for (const QVXExternalDevice* device : {&noDriver, static_cast<QVXExternalDevice*>(nullptr)})
    {
        QVXCardioContBikeController bike(device, nullptr);
        bike.SetCommandPause(std::chrono::milliseconds(0));
        EXPECT_TRUE(bike.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 2, nullptr, nullptr));
        EXPECT_TRUE(bike.Start());
        EXPECT_FALSE(bike.IsLibraryLoaded());
        // The device asked for 300 W, but its limits are not taken when its ID says it has no
        // driver: the built-in 500 W and the cadence range of 0 to 100 stay.
        EXPECT_DOUBLE_EQ(bike.GetMaximum(0), 500.0);
        EXPECT_DOUBLE_EQ(bike.GetMaximum(1), 100.0);
        EXPECT_DOUBLE_EQ(bike.GetMinimum(1), 0.0);
        EXPECT_EQ(bike.GetType(), 1);
    }
    EXPECT_EQ(probe.AllCalls(), Calls{});
}

TEST_F(QVXCardioContBikeControllerTest, StartingSetsThePowerRangeAndAZeroLoad)
{
    const QVXExternalDevice device = SimulatedDriverBike(400.0);
    QVXCardioContBikeController bike(&device, nullptr);
    bike.SetCommandPause(std::chrono::milliseconds(0));
    ASSERT_TRUE(bike.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 2, nullptr, nullptr));
    EXPECT_EQ(probe.NewCalls(), (Calls{"InitLib", "WhatDevice", "InitializeSerial 2 9600"}));
    EXPECT_TRUE(bike.Start());
    EXPECT_EQ(probe.NewCalls(), (Calls{"Start 2", "SetMinMaxWatt 0 400", "SetLoad 0"}));

    // Another answer than 0 or 2 starts nothing more but is no failure.
    probe.Control("start-result", 1);
    EXPECT_TRUE(bike.Start());
    // Neither the power range nor the zero load follows this answer, although Start still returns
    // true.
    EXPECT_EQ(probe.NewCalls(), (Calls{"Start 2"}));

    QVXCapturedReports reports;
    probe.Control("start-result", QVX_ERGOMETER_START_FAILED);
    EXPECT_FALSE(bike.Start());
    EXPECT_EQ(reports.Messages(), (Calls{"Failure starting device."}));
}

TEST_F(QVXCardioContBikeControllerTest, RampIsHeldToTheBikesMaximum)
{
    auto bike = StartedBike();
    bike->SetupRamp(25.0, 0.0, 0);
    struct Case
    {
        int seconds;
        std::string load;
    };
    // 1500 s would be 625 W: the bike's 500 W maximum holds.
    const Case cases[] = {{0, "SetLoad 0"},     {1, "SetLoad 0"},      {24, "SetLoad 10"},
                          {600, "SetLoad 250"}, {1500, "SetLoad 500"}, {3000, "SetLoad 500"}};
    for (const Case& test : cases)
    {
        EXPECT_TRUE(bike->RampStep(test.seconds));
        EXPECT_EQ(probe.NewCalls(), Calls{test.load}) << test.seconds;
    }
    // This read sends a GetLoad of its own, which is why the log is emptied before the next ramp
    // is compared.
    EXPECT_DOUBLE_EQ(bike->GetMeasured(0), 500.0);

    // A negative rate loads nothing.
    probe.NewCalls();
    bike->SetupRamp(-25.0, 0.0, 0);
    EXPECT_TRUE(bike->RampStep(600));
    EXPECT_EQ(probe.NewCalls(), Calls{"SetLoad 0"});
}

TEST_F(QVXCardioContBikeControllerTest, StagesAndSetPointsAreHeldToThePowerLimits)
{
    QVXExProtocol protocol;
    protocol.SetRamp(false);
    QVXExProtocolStage stage;
    stage.SetWatts(600.0);
    protocol.GetStages().Append(stage);
    auto bike = StartedBike(&protocol);
    bike->GoToStage(1);
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetLoad 500"}));

    // Channel 1 is the cadence, which can be read but not commanded. 80 lies within its range, so
    // it is the channel that is refused, not the value.
    EXPECT_FALSE(bike->SetSetpoint(1, 80.0));
    EXPECT_EQ(probe.NewCalls(), Calls{});
    EXPECT_TRUE(bike->SetSetpoint(0, 720.5));
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetLoad 500"}));
}

TEST_F(QVXCardioContBikeControllerTest, AnUnansweredCadenceRequestResetsTheDriverAfterFiveSeconds)
{
    auto bike = StartedBike();
    // The driver still logs requests from here on but no longer answers them.
    probe.Control("silent", 1);
    Calls sent;
    for (int elapsedMs = 0; elapsedMs <= 5500; elapsedMs += 250)
    {
        bike->GetMeasured(1);
        for (const std::string& call : probe.NewCalls())
            sent.push_back(std::to_string(elapsedMs) + " " + call);
        clock->Advance(std::chrono::milliseconds(250));
    }
    // The request at 0 ms stays outstanding, so the polls after it send nothing. At exactly 5000
    // ms the wait is not yet over; the poll at 5250 ms is the first past it and sends Reset in
    // place of a request. That clears the outstanding one, and the next poll asks again.
    EXPECT_EQ(sent, (Calls{"0 GetRPM", "5250 Reset", "5500 GetRPM"}));
}

TEST_F(QVXCardioContBikeControllerTest, ReadingsComeBackThroughTheScreen)
{
    auto bike = StartedBike();
    EXPECT_TRUE(bike->SetSetpoint(0, 120.0));
    // Each read sends its request, and the answer arrives through Notify before the value is
    // returned, so the first read already gives the new load.
    EXPECT_DOUBLE_EQ(bike->GetMeasured(0), 120.0);
    EXPECT_DOUBLE_EQ(bike->GetMeasured(1), 60.0);
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetLoad 120", "GetLoad", "GetRPM"}));
    bike->Stop();
    EXPECT_EQ(probe.NewCalls(), (Calls{"Stop 2"}));
    EXPECT_FALSE(probe.running);
}
