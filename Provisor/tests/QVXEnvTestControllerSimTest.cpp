#include "QVXEnvTestController.h"

#include "QVXHwSetupSettings.h"
// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXSimulatedAnalyzerCart.h"
#pragma pop_macro("signals")
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{
using Status = controllertests::WaitingWindow::Status;

constexpr std::array<double, 3> ROOM{23.0, 740.0, 26.0};
// One step of the analyzer's 16-bit converter over its 20 V, as each
// sensor's scale shows it (degrees, mmHg, percent), with room to spare.
constexpr std::array<double, 3> CONVERTER_STEP{0.031, 0.031, 0.01};
constexpr double LIVE_VALUE_SCALE = 1000.0;
} // namespace

// On every type with room sensors, the simulated unit stands in its room
// and the environmental set-up reads it back: every live reading shown is
// the room (never the input filters' start-up, up to 0.35 % high), the
// offsets come out as the unit's own set-up holds them (0 V) and the
// humidity gain as its gain. So the room typed, which the run stores for
// the simulator's next start, is the room it stood in: nothing creeps.
TEST(QVXEnvTestControllerSimTest, EveryUnitWithRoomSensorsReadsItsRoomBackAsItsSetUpSays)
{
    for (const int type : {20, 30, 32, 49, 65})
    {
        SCOPED_TRACE("type " + std::to_string(type));
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(type);
        config.room = {ROOM[0], ROOM[1], ROOM[2]};
        QVXSimulatedAnalyzerCart cart(config);
        ASSERT_TRUE(cart.IsConnected());
        QVXVKTRBoss& boss = cart.Boss();
        cart.StartFeeding();

        controllertests::WaitingWindow window;
        {
            QVXEnvTestController controller(&boss, &window);
            // The feeder thread can stall on a busy machine for longer than
            // the product's 2 s wait for data, which this test is not about.
            controller.SetDataTimeoutMs(10000);
            controller.SetTargets(ROOM[0], ROOM[1], ROOM[2], boss.GetDevSpecDouble(0, HWS_EnvRHumOffsetV));
            ASSERT_TRUE(controller.StartThread());
            controller.PostThreadCommand(QVXEnvTestController::COMMAND_MEASURE, 0);
            // Three readings of each sensor, then Next.
            ASSERT_TRUE(
                window.WaitFor([&] { return window.Of(QVXEnvTestController::MSG_LIVE_VALUE).size() >= 9; }));
            controller.PostThreadCommand(QVXEnvTestController::COMMAND_ABORT, 0);
            ASSERT_TRUE(window.WaitForStatus({QVXEnvTestController::STATUS_ENVIRONMENT, 16}));
            for (const auto& [sensor, value] : window.Of(QVXEnvTestController::MSG_LIVE_VALUE))
            {
                ASSERT_LT(sensor, ROOM.size());
                EXPECT_NEAR(double(value) / LIVE_VALUE_SCALE, ROOM[sensor], CONVERTER_STEP[sensor])
                    << "sensor " << sensor;
            }
            const int firstSensor = int(QVXEnvTestController::Temperature);
            for (int sensor = firstSensor; sensor <= QVXEnvTestController::Humidity; ++sensor)
            {
                SCOPED_TRACE("sensor " + std::to_string(sensor));
                double offsetV = 0.0, gain = 0.0;
                controller.GetCalibration(sensor, offsetV, gain);
                const double storedGain = boss.GetDevSpecDouble(0, HWS_EnvTempGain + sensor);
                EXPECT_NEAR(offsetV, boss.GetDevSpecDouble(0, HWS_EnvTempOffsetV + sensor),
                            CONVERTER_STEP[size_t(sensor)] / storedGain);
                EXPECT_NEAR(gain, storedGain, storedGain * 1e-3);
            }
            EXPECT_TRUE(controller.StopThread());
        }
        cart.StopFeeding();
    }
}
