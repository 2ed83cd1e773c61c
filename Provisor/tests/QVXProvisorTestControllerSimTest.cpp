/*
 * Runs the program's test controller on its own thread against a simulated analyzer cart. Send
 * posts a command, the cart feeds samples of the chosen scenario, and the controller puts points
 * into a vector shared under a lock and reports its progress to the waiting window. Tests wait on
 * the window for reports and poll the boss for its sampling state.
 */
#include "QVXProvisorTestController.h"

#include "QVXHwSetupSettings.h"
// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXSimulatedAnalyzerCart.h"
#pragma pop_macro("signals")
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Scenario = QVXAnalyzerScenario;
using Status = controllertests::WaitingWindow::Status;
using Point = QVXProvisorTestController::FLOW_CAL_PNT;

// Must differ from 1, the algorithm a stroke puts in force, or a missing restore would go
// unnoticed.
constexpr int KEPT_ALGORITHM = 7;

// The lock and the points are declared after the controller and so are destroyed before it, while
// the controller's thread uses them through the pointers it was given. TearDown must therefore end
// the thread first.
class QVXProvisorTestControllerSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cart.IsConnected());
        cart.Boss().SetDevSpecInt(0, HWS_FSTAlgorithm, KEPT_ALGORITHM);
        controller.SetTestParameters(0, true, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, QVXChanModel(), 1,
                                     &lock, &points);
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait.
        controller.SetDataTimeoutMs(10000);
    }
    void TearDown() override
    {
        EXPECT_TRUE(controller.StopThread());
        cart.StopFeeding();
    }

    // The first command starts the thread; a later one, such as an abort, goes to the thread
    // already running. If the thread does not start, nothing is posted.
    void Send(int command)
    {
        if (controller.GetThreadState() == QVXTestController::THREAD_ENDED)
        {
            ASSERT_TRUE(controller.StartThread());
        }
        controller.PostThreadCommand(command, 0);
    }

    // The hardware's own state changes post nothing: it is watched.
    static bool Until(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + controllertests::WaitingWindow::LIMIT;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::vector<Point> Points()
    {
        std::lock_guard<std::mutex> locked(lock);
        return points;
    }

    QVXSimulatedAnalyzerCart cart{QVXSimulatedAnalyzerCart::Unit(false)};
    controllertests::WaitingWindow window;
    QVXProvisorTestController controller{&cart.Boss(), &window};
    std::mutex lock;
    std::vector<Point> points;
};
} // namespace

TEST_F(QVXProvisorTestControllerSimTest, AWithdrawalIsRecordedFromItsStartAndEndsWithItsCode)
{
    const int rate = cart.Boss().GetMainDeviceSampleRate();
    ASSERT_GT(rate, 0);
    cart.Simulator().SetScenario(Scenario::SyringeStrokeAt(-1.0));
    cart.StartFeeding();
    Send(QVXProvisorTestController::COMMAND_STROKE_WITHDRAW);
    ASSERT_TRUE(window.WaitForStatus({QVXProvisorTestController::STATUS_STROKE_WITHDRAWAL, 16}));
    const std::vector<Point> stroke = Points();
    ASSERT_GT(stroke.size(), 100u);
    EXPECT_EQ(stroke.front().time, 0.0);
    EXPECT_NEAR(stroke.front().volume, 0.0, 0.05);
    EXPECT_LT(stroke.back().volume, -2.0);
    for (const Point& point : stroke)
        ASSERT_LT(point.flow, 0.0);
    const std::vector<int> announced = window.DataReadyCounts();
    ASSERT_FALSE(announced.empty());
    // Points are announced by index at steps of a twentieth of a second: at 100 samples a second
    // these would be 5, 10, 15.
    EXPECT_EQ(announced.front(), rate / 20);
    for (int index : announced)
        EXPECT_EQ(index % (rate / 20), 0);
    // The flow algorithm in force before the stroke is back.
    ASSERT_TRUE(Until([&] { return !cart.Boss().IsSampling(); }));
    // The end report can come before the controller has finished with the hardware, so the
    // settings are read once sampling has stopped.
    EXPECT_EQ(cart.Boss().GetDevSpecInt(0, HWS_FSTAlgorithm), KEPT_ALGORITHM);
    EXPECT_EQ(cart.Boss().GetDevSpecInt(0, HWS_PneumoType), 0);
}

TEST_F(QVXProvisorTestControllerSimTest, AnAbortEndsAStrokeWithoutAnEndReportAndRestoresTheAlgorithm)
{
    cart.Simulator().SetScenario(Scenario::SyringeStrokeAt(-1.0));
    cart.StartFeeding();
    Send(QVXProvisorTestController::COMMAND_STROKE_WITHDRAW);
    // The abort is sent once sampling has begun, so that it meets a stroke under way and not one
    // still waiting to start.
    ASSERT_TRUE(Until([&] { return cart.Boss().IsSampling(); }));
    EXPECT_EQ(cart.Boss().GetDevSpecInt(0, HWS_FSTAlgorithm), 1);
    Send(QVXProvisorTestController::COMMAND_ABORT);
    ASSERT_TRUE(Until([&] { return !cart.Boss().IsSampling(); }));
    // With the thread ended no late report can come in, which makes the counts of zero below
    // final.
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(window.Count({QVXProvisorTestController::STATUS_STROKE_WITHDRAWAL, 16}), 0);
    EXPECT_EQ(window.Count({QVXProvisorTestController::STATUS_STROKE_WITHDRAWAL, 47}), 0);
    EXPECT_EQ(cart.Boss().GetDevSpecInt(0, HWS_FSTAlgorithm), KEPT_ALGORITHM);
}

TEST_F(QVXProvisorTestControllerSimTest, ZeroingReportsItsStartAndWhetherTheSwitchAnswered)
{
    Send(QVXProvisorTestController::COMMAND_ZERO_FLOW);
    ASSERT_TRUE(window.WaitFor([&] { return window.Statuses().size() >= 2; }));
    // Done when the zeroing switch took the command, failed otherwise.
    const int result = cart.Boss().GetSwitchState(IOSW_ZeroFlow) ? 16 : 17;
    // The start, 32, must come first and the outcome second.
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{96, 32}, {96, result}}));
}
