#include "QVXFanSpeedTestController.h"

#include "QVXControllerTestRig.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

using namespace controllertests;

namespace
{
using Point = QVXFanSpeedTestController::FAN_SPEED_PNT;

// A canopy analyzer at 100 Hz whose O2 and CO2 inputs change every frame.
QVXSimConfig CanopyConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_O2Pct, 0}, {CHAN_CO2Pct, 1}, {CHAN_Flow, 2}};
    config.switchOutputs = {{IOSW_GXVacuum, 0}};
    config.autoFrames = 1;
    return config;
}

double O2At(int frame)
{
    return 20.0 + frame;
}
double CO2At(int frame)
{
    return 0.5 * frame;
}

class QVXFanSpeedTestControllerTest : public ::testing::Test
{
protected:
    QVXFanSpeedTestControllerTest()
    {
        UnpluggedDevices().clear();
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
        Sim().SetGenerator(
            [this](int frame, int slot)
            {
                if (slot == 0 && onFrame)
                    onFrame(frame);
                return slot == 0 ? O2At(frame) : slot == 1 ? CO2At(frame) : 0.0;
            });
        controller.SetPause([](int) {});
        controller.SetPointList(&points);
    }
    ~QVXFanSpeedTestControllerTest() override
    {
        controller.StopThread();
        UnpluggedDevices().clear();
        QVXSetSteadyClock(nullptr);
    }
    QVXSimIOMan& Sim() { return *sims.made.at(0); }

    std::vector<Point> Points()
    {
        std::lock_guard<std::mutex> lock(controller.PointListMutex());
        return points;
    }
    // Waits, bounded, until the run has made this many points.
    bool PointsReach(size_t count)
    {
        for (int round = 0; round < 20000000; ++round)
        {
            if (Points().size() >= count)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // The means of points first .. first + 24.
    static std::pair<double, double> BlockMeans(const std::vector<Point>& list, size_t first)
    {
        double o2 = 0.0;
        double co2 = 0.0;
        for (size_t index = first; index < first + 25; ++index)
        {
            o2 += list.at(index).o2;
            co2 += list.at(index).co2;
        }
        return {o2 / 25, co2 / 25};
    }
    std::vector<uintptr_t> Announced() const
    {
        std::vector<uintptr_t> indexes;
        for (const auto& post : window.Of(QVXTestController::MSG_DATA_READY))
        {
            EXPECT_EQ(post.second, 0);
            indexes.push_back(post.first);
        }
        return indexes;
    }

    QVXFreshSettings settings;
    QVXSimIOManScope sims{{SIM_IOMAN}, CanopyConfig()};
    QVXVKTRBoss boss{MakeTestDevice};
    RecordingWindow window;
    std::vector<Point> points;
    std::function<void(int frame)> onFrame;
    QVXFanSpeedTestController controller{&boss, &window};
};
} // namespace

// Accepting takes the latest complete block as it stands at that moment,
// never a block still to come; before the first block nothing is written.
TEST_F(QVXFanSpeedTestControllerTest, AcceptingWritesTheLatestCompleteBlockAtThatMoment)
{
    // Before the run: an old list, and old canopy settings.
    points.assign(3, Point{});
    boss.SetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FIO2, 21.0);
    boss.SetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FICO2, 0.04);
    auto canopy = [&](int id)
    {
        std::lock_guard<std::mutex> lock(controller.SetupMutex());
        return boss.GetDevSpecDouble(0, id);
    };
    std::atomic<int> frames{0};
    std::atomic<int> acceptedEarly{-1};
    std::atomic<int> acceptedLater{-1};
    std::atomic<double> writtenAtOnce{0.0};
    onFrame = [&](int)
    {
        const int made = ++frames;
        // Frame 10 lies in the first block, frame 40 in the second.
        if (made == 10)
            acceptedEarly = controller.Accept() ? 1 : 0;
        if (made == 40)
        {
            acceptedLater = controller.Accept() ? 1 : 0;
            writtenAtOnce = canopy(QVXFanSpeedTestController::SETUP_CANOPY_FIO2);
        }
    };
    ASSERT_TRUE(controller.StartThread());
    ASSERT_TRUE(PointsReach(30));
    // The accept of frame 10 had no block to take.
    EXPECT_EQ(acceptedEarly.load(), 0);
    ASSERT_TRUE(PointsReach(60));
    EXPECT_TRUE(boss.GetSwitchState(IOSW_GXVacuum));
    ASSERT_TRUE(controller.StopThread());

    const std::vector<Point> list = Points();
    // The run started a new list: the first point is at time 0, then 10 ms apart.
    ASSERT_GE(list.size(), 76u);
    for (size_t index = 0; index < list.size(); ++index)
        EXPECT_DOUBLE_EQ(list[index].time, index / 100.0) << index;
    // The point at index 0 only starts the trace: block 1 is points 1..25.
    const auto first = BlockMeans(list, 1);
    EXPECT_EQ(acceptedLater.load(), 1);
    EXPECT_DOUBLE_EQ(writtenAtOnce.load(), first.first);
    EXPECT_DOUBLE_EQ(canopy(QVXFanSpeedTestController::SETUP_CANOPY_FIO2), first.first);
    EXPECT_DOUBLE_EQ(canopy(QVXFanSpeedTestController::SETUP_CANOPY_FICO2), first.second);
}

TEST_F(QVXFanSpeedTestControllerTest, TheFirstBlockTakes26SamplesAndPointsAreAnnouncedFromTheFifthAveraged)
{
    ASSERT_TRUE(controller.StartThread());
    ASSERT_TRUE(PointsReach(52));
    ASSERT_TRUE(controller.StopThread());

    // A stop request while a block fills ends the run after that block.
    const std::vector<Point> list = Points();
    ASSERT_GE(list.size(), 26u);
    EXPECT_EQ((list.size() - 26) % 25, 0u) << list.size();
    const double last = list.size() - 1.0;
    EXPECT_DOUBLE_EQ(controller.GetMeanO2(), BlockMeans(list, size_t(last) - 24).first);

    // Block 1 announces indexes 5..25, block 2 indexes 30..50, and so on.
    std::vector<uintptr_t> expected;
    for (uintptr_t end = 25; end < list.size(); end += 25)
        for (uintptr_t index = end - 20; index <= end; ++index)
            expected.push_back(index);
    EXPECT_EQ(Announced(), expected);

    // Wound up: nothing samples and no channel is active.
    EXPECT_FALSE(boss.IsSampling());
    EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
    EXPECT_EQ(boss.GetSampleFrequency(), 100);
}

TEST_F(QVXFanSpeedTestControllerTest, SilentHardwareKeepsReportingAndAnAcceptWritesNothing)
{
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);
    QVXSimConfig silent = CanopyConfig();
    silent.autoFrameLimit = 0;
    QVXSimIOManScope quiet({SIM_IOMAN}, silent);
    QVXVKTRBoss quietBoss(MakeTestDevice);
    quietBoss.ConnectDevice(quietBoss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
    quietBoss.SetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FIO2, 21.0);
    RecordingWindow quietWindow;
    QVXFanSpeedTestController quietController(&quietBoss, &quietWindow);
    quietController.SetPause([](int) {});
    // The clock runs fast here: the stop must not give up before the worker
    // has seen it.
    quietController.SetStopTimeoutMs(24 * 3600 * 1000);

    ASSERT_TRUE(quietController.StartThread());
    auto timeouts = [&] { return quietWindow.Of(QVXTestController::MSG_STATUS).size(); };
    while (timeouts() < 2)
    {
        clock->Advance(std::chrono::milliseconds(500));
        std::this_thread::yield();
    }
    // No block came: neither an accept nor the command writes 0 over the
    // canopy's settings.
    EXPECT_FALSE(quietController.HasMeans());
    EXPECT_FALSE(quietController.Accept());
    quietController.PostThreadCommand(QVXFanSpeedTestController::COMMAND_ACCEPT, 0);
    const size_t reported = timeouts();
    while (timeouts() < reported + 2)
    {
        clock->Advance(std::chrono::milliseconds(500));
        std::this_thread::yield();
    }
    std::atomic<bool> done{false};
    bool stopped = false;
    std::thread stopper(
        [&]
        {
            stopped = quietController.StopThread();
            done = true;
        });
    while (!done)
    {
        clock->Advance(std::chrono::milliseconds(500));
        std::this_thread::yield();
    }
    stopper.join();
    EXPECT_TRUE(stopped);

    for (const auto& status : quietWindow.Of(QVXTestController::MSG_STATUS))
        EXPECT_EQ(status, (std::pair<uintptr_t, intptr_t>{24, 1}));
    EXPECT_TRUE(quietWindow.Of(QVXTestController::MSG_DATA_READY).empty());
    EXPECT_EQ(quietBoss.GetDevSpecDouble(0, QVXFanSpeedTestController::SETUP_CANOPY_FIO2), 21.0);
}

TEST_F(QVXFanSpeedTestControllerTest, AnUnknownCommandIsReportedAndTheRunGoesOn)
{
    QVXCapturedReports reports;
    ASSERT_TRUE(controller.StartThread());
    controller.PostThreadCommand(7, 0);
    ASSERT_TRUE(PointsReach(80));
    ASSERT_TRUE(controller.StopThread());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid status: 7."});
}

TEST_F(QVXFanSpeedTestControllerTest, AnUnpluggedDeviceEndsTheRunWithoutSampling)
{
    UnpluggedDevices().insert(0);
    boss.DisconnectDevice(0);
    ASSERT_TRUE(controller.StartThread());
    while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        std::this_thread::yield();
    EXPECT_EQ(window.Of(QVXTestController::MSG_STATUS),
              (std::vector<std::pair<uintptr_t, intptr_t>>{{QVXTestController::STATUS_NOT_CONNECTED, 1}}));
    EXPECT_TRUE(Points().empty());
    EXPECT_FALSE(boss.IsSampling());
}
