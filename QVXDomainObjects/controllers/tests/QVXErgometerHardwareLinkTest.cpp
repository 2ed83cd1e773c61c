/*
 * Runs treadmill requests through QVXErgometerHardwareLink::Tick to a simulated treadmill line and
 * checks the commands that arrive there. Start, Stop and SetSetpoint act on the controller, and a
 * Tick then carries them to the device and moves the state on. The fixture owns the clock, the
 * simulator and the hardware manager, so timeouts pass without real waiting. The last test needs
 * none of this and checks the conversion to volts alone.
 */
#include "QVXErgometerHardwareLink.h"

#include "QVXBikeController.h"
#include "QVXTreadmillController.h"

#include "QVXExternalDevice.h"
#include "QVXIOManFactory.h"
#include "QVXSettingsKey.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXTrackMasterIOMan.h"
#include "QVXTrackMasterSim.h"
#include "QVXVKTRBoss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

namespace
{
constexpr int TREADMILL_HARDWARE_TYPE = 48;
// Has to agree with the COM4 value that SetUp writes, since that entry leads this port number to
// the simulator.
constexpr int TREADMILL_PORT = 4;

QVXExternalDevice Treadmill()
{
    QVXExternalDevice device;
    device.SetID(9);
    QVXExternalDeviceChannel speed;
    speed.SetParamsDefID(QVXTreadmillController::SPEED_VARIABLE);
    speed.SetMin(0.0);
    speed.SetMax(16.0);
    speed.SetUnitsPerVolt(1.0);
    QVXExternalDeviceChannel grade;
    grade.SetParamsDefID(QVXTreadmillController::GRADE_VARIABLE);
    grade.SetMin(0.0);
    grade.SetMax(20.0);
    grade.SetUnitsPerVolt(1.0);
    device.GetChannels().Append(speed);
    device.GetChannels().Append(grade);
    return device;
}

// The cart's hardware manager with a treadmill on a simulated line.
class QVXErgometerHardwareLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock, the port entry and the manager's maker are all in place before the device is
        // attached and connected, so that the connection already uses them.
        QVXSetSteadyClock(clock);
        ASSERT_TRUE(simulator.IsReady());
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
            .SetValue("COM4", QVXSettingsValue::String(simulator.GetPortPath()));
        // The maker registered before is kept so that TearDown can put it back; the registration
        // would otherwise outlast this test.
        previousMaker = QVXRegisterIOMan(
            "QVXTrackMasterIOMan",
            [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
            {
                auto manager = std::make_unique<QVXTrackMasterIOMan>(deviceIndex, hwType, comPort, setup);
                manager->SetLineSettleMs(0);
                return manager;
            });
        // The result is the device's index; the tests pass this 0 to Tick and GetDevice.
        ASSERT_EQ(
            boss.AttachDevice(HARDWARE_TYPE(TREADMILL_HARDWARE_TYPE), HARDWARE_COM_PORT(TREADMILL_PORT)), 0);
        ASSERT_TRUE(boss.ConnectDevice(0));
    }
    void TearDown() override
    {
        boss.DeactivateAllChannels();
        // Devices go before the maker and the clock are given back, so no manager made here
        // outlives the setup it was made under.
        boss.DetachAllDevices();
        QVXRegisterIOMan("QVXTrackMasterIOMan", previousMaker);
        QVXSetSteadyClock(nullptr);
    }

    // Runs the call while the clock moves on, so its waits for answers that
    // never come end.
    template <typename Call> void WhileClockRuns(Call call)
    {
        // The async policy is needed: a deferred call would never report ready and the loop would
        // not end. The call runs on its own thread while this one moves the clock by 100 ms a
        // turn.
        auto done = std::async(std::launch::async, call);
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        {
            clock->Advance(std::chrono::milliseconds(100));
            std::this_thread::yield();
        }
        // Passes on an exception thrown by the call.
        done.get();
    }

    // Returns the commands logged since the previous call and moves the mark to the end of the
    // log. Calling it and dropping the result therefore skips what was sent so far, such as the
    // commands of the connection.
    std::vector<std::string> NewCommands()
    {
        const std::vector<std::string> all = simulator.Commands();
        // The min keeps the start within the log should it be shorter than the mark.
        std::vector<std::string> fresh(all.begin() + long(std::min(seen, all.size())), all.end());
        seen = all.size();
        return fresh;
    }

    // Members are destroyed in reverse order, so the boss goes before the simulator whose line it
    // uses, and the settings go last.
    QVXFreshSettings settings;
    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
    QVXTrackMasterSim simulator;
    QVXIOManMaker previousMaker;
    QVXVKTRBoss boss;
    size_t seen = 0;
};
} // namespace

TEST_F(QVXErgometerHardwareLinkTest, TheBeltFollowsTheRequestsAndTheStopGoesFirst)
{
    const QVXExternalDevice device = Treadmill();
    QVXTreadmillController treadmill(&device, nullptr);
    NewCommands();

    EXPECT_TRUE(treadmill.Start());
    treadmill.SetSetpoint(0, 8.0);
    treadmill.SetSetpoint(1, 7.0);
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateRunning);
    EXPECT_TRUE(simulator.IsBeltRunning());
    const std::vector<std::string> started = NewCommands();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), "A1");
    // 8 km/h is 5.0 mph.
    EXPECT_NE(std::find(started.begin(), started.end(), "A3 0050"), started.end());
    // The grade is sent in tenths as well: 7.0 % becomes 0070.
    EXPECT_NE(std::find(started.begin(), started.end(), "A4 0070"), started.end());

    EXPECT_TRUE(treadmill.Stop());
    // Stop only records the request; the belt runs on until the next Tick sends A2.
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    const std::vector<std::string> stopped = NewCommands();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.front(), "A2");
    EXPECT_FALSE(simulator.IsBeltRunning());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopped);
}

TEST_F(QVXErgometerHardwareLinkTest, AStopTheTreadmillDidNotTakeIsRequestedAgain)
{
    const QVXExternalDevice device = Treadmill();
    QVXTreadmillController treadmill(&device, nullptr);
    treadmill.Start();
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    ASSERT_TRUE(simulator.IsBeltRunning());

    // The belt still reports its speed, and every try of the belt switch
    // goes unanswered: the request stays.
    ASSERT_TRUE(boss.ActivateChannelOnDevice(0, CHAN_SpeedKPH));
    boss.GetDevice(0)->GetChannel(CHAN_SpeedKPH)->Update(3.0);
    // The second Tick below runs with the clock standing still, so the tries of the first one must
    // use up all five ignored stops.
    simulator.IgnoreStops(5);
    treadmill.Stop();
    WhileClockRuns([&] { QVXErgometerHardwareLink::Tick(boss, 0, treadmill); });
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
    // The treadmill answers again: the next tick stops the belt.
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    EXPECT_FALSE(simulator.IsBeltRunning());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopped);
}

TEST_F(QVXErgometerHardwareLinkTest, ARefusedStopIsSentAgainEveryTickWhileTheSpeedReadsZero)
{
    const QVXExternalDevice device = Treadmill();
    QVXTreadmillController treadmill(&device, nullptr);
    treadmill.Start();
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    ASSERT_TRUE(simulator.IsBeltRunning());

    // No speed channel is active, so the speed reads 0 while the belt runs.
    simulator.IgnoreStops(5);
    treadmill.Stop();
    // Drops the start commands, so that an A2 found later can only come from the stop.
    NewCommands();
    WhileClockRuns([&] { QVXErgometerHardwareLink::Tick(boss, 0, treadmill); });
    // A speed of 0 is not taken as proof that the belt stands; the state waits for the stop to be
    // accepted.
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopRequested);
    QVXErgometerHardwareLink::Tick(boss, 0, treadmill);
    const std::vector<std::string> resent = NewCommands();
    EXPECT_NE(std::find(resent.begin(), resent.end(), "A2"), resent.end());
    EXPECT_FALSE(simulator.IsBeltRunning());
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopped);
}

TEST(QVXErgometerHardwareLinkVoltsTest, SetPointsBecomeVoltsThroughUnitsPerVolt)
{
    QVXBikeController bike(nullptr, nullptr);
    bike.SetSetpoint(0, 200.0);
    bike.SetUnitsPerVolt(0, 50.0);
    // 200 divided by 50 units per volt is 4 V.
    EXPECT_DOUBLE_EQ(QVXErgometerHardwareLink::OutputVolts(bike, 0), 4.0);
    bike.SetUnitsPerVolt(0, 0.0);
    // A factor of 0 cannot be divided by, so the set point goes out unchanged.
    EXPECT_DOUBLE_EQ(QVXErgometerHardwareLink::OutputVolts(bike, 0), 200.0);
}
