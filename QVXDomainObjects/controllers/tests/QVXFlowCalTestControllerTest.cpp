#include "QVXFlowCalTestController.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimStart.h"
#include "QVXFlowCartTypes.h"
#include "QVXSimulatedAnalyzerCart.h"
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace
{
using controllertests::FlowCartTypes;
using Scenario = QVXAnalyzerScenario;
using Status = controllertests::WaitingWindow::Status;
using Point = QVXFlowCalTestController::FLOW_CAL_PNT;

constexpr double THRESHOLD = 0.05;
// The simulated unit's flow reads this much low: its sensor gives less
// pressure than the stored calibration expects.
constexpr double GAIN_ERROR = 1.03;

// A unit whose stored square-root gains are 3 % below the sensor's own,
// with a calibration syringe at the sensor.
QVXAnalyzerSimulator::Config MiscalibratedUnit()
{
    QVXAnalyzerSimulator::Config config = QVXSimulatedAnalyzerCart::Unit(false);
    config.flow.lowSqrtGain *= GAIN_ERROR;
    config.flow.highSqrtGain *= GAIN_ERROR;
    return config;
}

class QVXFlowCalTestControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cart.IsConnected());
        controller.SetPause([](int) {});
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait.
        controller.SetDataTimeoutMs(10000);
    }
    void TearDown() override
    {
        EXPECT_TRUE(controller.StopThread());
        cart.StopFeeding();
    }

    // One run of the screen: a stroke at the mean flow, until it ends.
    void Stroke(double meanFlow)
    {
        cart.Simulator().SetScenario(Scenario::SyringeStrokeAt(meanFlow));
        controller.SetTestParameters(false, Scenario::SYRINGE_VOLUME, meanFlow < 0.0 ? -THRESHOLD : THRESHOLD,
                                     nullptr, &lock, &points);
        cart.StartFeeding();
        ASSERT_TRUE(controller.StartThread());
        ASSERT_TRUE(controllertests::WaitingWindow::WaitForThreadEnd(controller));
        cart.StopFeeding();
    }

    std::vector<Point> Points()
    {
        std::lock_guard<std::mutex> locked(lock);
        return points;
    }

    QVXSimulatedAnalyzerCart cart{MiscalibratedUnit()};
    controllertests::WaitingWindow window;
    QVXFlowCalTestController controller{&cart.Boss(), &window};
    std::mutex lock;
    std::vector<Point> points;
};
} // namespace

TEST_F(QVXFlowCalTestControllerTest, SyringeStrokesGiveTheVolumeThatYieldsTheSensorsGainError)
{
    const int rate = cart.Boss().GetMainDeviceSampleRate();
    ASSERT_EQ(rate, 200);
    for (double meanFlow : {1.0, -0.5, 3.0})
    {
        SCOPED_TRACE(meanFlow);
        window.Mark();
        Stroke(meanFlow);
        EXPECT_EQ(window.Statuses(), (std::vector<Status>{{9, 0}}));
        const std::vector<Point> stroke = Points();
        ASSERT_GT(stroke.size(), 100u);

        // Points at the native rate; the filling zeroed the volume, so the
        // stroke starts within a sample of 0 and ends at the syringe's
        // volume as the sensor reads it.
        for (size_t index = 0; index < stroke.size(); ++index)
            ASSERT_DOUBLE_EQ(stroke[index].time, double(index) / rate) << index;
        EXPECT_NEAR(stroke.front().volume, 0.0, 0.002);
        const double strokeVolume = std::fabs(stroke.back().volume);
        // The calibration's factor: the syringe's volume over the stroke's.
        // What the stroke's ends below the threshold take away stays within
        // the tolerance at these flows.
        EXPECT_NEAR(Scenario::SYRINGE_VOLUME / strokeVolume, GAIN_ERROR, 0.003);
        // Only stroke flow is stored.
        for (const Point& point : stroke)
            ASSERT_GE(point.flow * (meanFlow < 0.0 ? -1.0 : 1.0), THRESHOLD);

        // Announced every tenth point (50 ms at 200 Hz), never point 0.
        for (int index : window.DataReadyCounts())
        {
            EXPECT_GT(index, 0);
            EXPECT_EQ(index % 10, 0);
        }
        EXPECT_EQ(int(window.DataReadyCounts().size()), int(stroke.size() - 1) / 10);
        EXPECT_FALSE(controller.IsStopped());
        EXPECT_FALSE(cart.Boss().IsSampling());
    }
}

TEST_F(QVXFlowCalTestControllerTest, AStrokeThatNeverStartsWaitsUntilTheScreenStopsIt)
{
    cart.Simulator().SetScenario(Scenario(Scenario::Kind::RoomAirAtRest));
    points.assign(3, Point{});
    controller.SetTestParameters(false, Scenario::SYRINGE_VOLUME, THRESHOLD, nullptr, &lock, &points);
    cart.StartFeeding();
    ASSERT_TRUE(controller.StartThread());
    const int enough = cart.Simulator().GetPacketsSent() + 2000;
    while (cart.Simulator().GetPacketsSent() < enough)
        std::this_thread::yield();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_TRUE(Points().empty()) << "the run empties the list first";
    EXPECT_EQ(window.Count({9, 0}), 0);
    EXPECT_FALSE(cart.Boss().IsSampling());
}

// `QVXAnalyzerSim --type <type> --scenario syringe --on-cart`, as `make run`
// starts it: on every cart type the technician's strokes read the syringe's
// volume each way within a percent, as the flow calibration screen runs them
// (a stroke each way, the screen's stroke threshold).
TEST(QVXFlowCalTestControllerCartTest, TheSyringeReadsItsVolumeOnTheCartOfEveryType)
{
    constexpr double STROKE_THRESHOLD = 0.075;
    for (int type : FlowCartTypes())
    {
        SCOPED_TRACE(type);
        QVXFreshSettings settings;
        QVXAnalyzerSimStart::Options options;
        options.hwType = type;
        options.kind = Scenario::Kind::SyringeStroke;
        options.onCart = true;
        QVXSimulatedAnalyzerCart cart(QVXAnalyzerSimStart::Configure(options));
        ASSERT_TRUE(cart.IsConnected());
        QVXAnalyzerSimStart::Prepare(cart.Simulator(), options);
        // The room the workstation reads where the analyzer has no sensors.
        const QVXAnalyzerSimulator::Room room = QVXAnalyzerSimCalibration::SettingsRoom();
        cart.Boss().SetEnvironment(room.temperatureCelsius, room.pressureMmHg, room.humidityPercent);
        controllertests::WaitingWindow window;
        QVXFlowCalTestController controller(&cart.Boss(), &window);
        controller.SetPause([](int) {});
        controller.SetDataTimeoutMs(10000);
        std::mutex lock;
        std::vector<Point> points;
        for (bool inject : {false, true})
        {
            controller.SetTestParameters(false, Scenario::SYRINGE_VOLUME,
                                         inject ? STROKE_THRESHOLD : -STROKE_THRESHOLD, nullptr, &lock,
                                         &points);
            cart.StartFeeding();
            ASSERT_TRUE(controller.StartThread());
            ASSERT_TRUE(controllertests::WaitingWindow::WaitForThreadEnd(controller));
            cart.StopFeeding();
            EXPECT_TRUE(controller.StopThread());
            std::lock_guard<std::mutex> locked(lock);
            ASSERT_FALSE(points.empty()) << inject;
            EXPECT_NEAR(std::fabs(points.back().volume), Scenario::SYRINGE_VOLUME,
                        0.01 * Scenario::SYRINGE_VOLUME)
                << inject;
            EXPECT_EQ(points.back().volume > 0.0, inject);
        }
    }
}
