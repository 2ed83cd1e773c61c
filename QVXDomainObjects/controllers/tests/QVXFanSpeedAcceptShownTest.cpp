/*
 * Runs the fan speed controller against a simulated analyzer whose O2 and CO2 rise with each
 * frame. At the fortieth frame the simulator's own callback notes the last announced point index
 * and then accepts, so both belong to the same moment of the run. Once the run has stopped, that
 * point is compared with the device settings.
 */
#include "QVXFanSpeedTestController.h"

#include "QVXControllerTestRig.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace controllertests;

namespace
{
using Point = QVXFanSpeedTestController::FAN_SPEED_PNT;

QVXSimConfig RisingCanopyConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_O2Pct, 0}, {CHAN_CO2Pct, 1}, {CHAN_Flow, 2}};
    config.switchOutputs = {{IOSW_GXVacuum, 0}};
    config.autoFrames = 1;
    return config;
}
} // namespace

// The screen shows the newest pair the worker announced; Apply takes the
// reference while the readings still move (the operator is turning the
// fan): what is stored is the pair on show at that moment.
TEST(QVXFanSpeedAcceptShown, AcceptStoresThePairOnShow)
{
    QVXFreshSettings settings;
    UnpluggedDevices().clear();
    QVXSimIOManScope sims{{SIM_IOMAN}, RisingCanopyConfig()};
    QVXVKTRBoss boss{MakeTestDevice};
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
    RecordingWindow window;
    // Declared before the controller, which gets its address, so the list is destroyed after it.
    std::vector<Point> points;
    QVXFanSpeedTestController controller{&boss, &window};
    std::atomic<int> frames{0};
    std::atomic<bool> accepted{false};
    std::atomic<uintptr_t> shownIndex{0};
    sims.made.at(0)->SetGenerator(
        [&](int frame, int slot)
        {
            // Counting only slot 0 counts a frame once. Frame 40 falls after the first block of 26
            // samples and before the second ends at 51.
            if (slot == 0 && ++frames == 40)
            {
                const auto announced = window.Of(QVXTestController::MSG_DATA_READY);
                if (!announced.empty())
                    shownIndex = announced.back().first;
                accepted = controller.Accept();
            }
            return slot == 0 ? 20.0 + 0.01 * frame : slot == 1 ? 0.04 + 0.001 * frame : 0.0;
        });
    controller.SetPause([](int) {});
    controller.SetPointList(&points);
    ASSERT_TRUE(controller.StartThread());
    // Waiting past 40 lets the accept inside the callback finish; if the rounds run out first, the
    // check of accepted fails.
    for (int round = 0; round < 20000000 && frames < 60; ++round)
        std::this_thread::yield();
    ASSERT_TRUE(controller.StopThread());
    ASSERT_TRUE(accepted.load());

    Point shown;
    {
        std::lock_guard<std::mutex> lock(controller.PointListMutex());
        ASSERT_LT(shownIndex.load(), points.size());
        shown = points[shownIndex.load()];
    }
    // The generator's O2 moves 0.01 a frame, twice this tolerance.
    EXPECT_NEAR(boss.GetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FIO2), shown.o2, 0.005);
    EXPECT_NEAR(boss.GetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FICO2), shown.co2, 0.005);
    UnpluggedDevices().clear();
}
