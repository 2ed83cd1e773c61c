#include "QVXSpiroTestController.h"

#include "QVXWaitingWindow.h"
#include "QVXSimulatedAnalyzerCart.h"

#include "QVXBlobData.h"
#include "QVXCalibrationRecord.h"
#include "QVXPatient.h"
#include "QVXSVCEffort.h"
#include "QVXVisit.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using Scenario = QVXAnalyzerScenario;
using Status = controllertests::WaitingWindow::Status;

constexpr int COMMAND_START = QVXSpiroTestController::COMMAND_START;

struct SVCResults
{
    double vitalCapacity = 0.0;
    double inspiratoryCapacity = 0.0;
    double expiratoryReserve = 0.0;
};

SVCResults Calculate(QVXSVCEffort& effort)
{
    effort.Calculate(nullptr);
    const double vitalCapacity = effort.GetVariable(QVXSVCEffort::VCSVC);
    const double inspiratoryCapacity = effort.GetVariable(QVXSVCEffort::ICSVC);
    // As the effort derives it once the visit is there.
    return {vitalCapacity, inspiratoryCapacity, vitalCapacity - inspiratoryCapacity};
}

// The manoeuvre sampled directly as the controller samples it: sample n at
// n x 0.01 s from the start of the stream (shifted by a number of
// samples), every fourth a trace point.
SVCResults DirectResults(int points, int shiftSamples)
{
    const Scenario svc(Scenario::Kind::SlowVitalCapacity);
    QVXSVCEffort effort;
    for (int point = 1; point <= points; ++point)
    {
        const int sample = 4 * point;
        effort.GetSVCSourceData().AddTracePoint(
            {svc.At((sample + shiftSamples) * 0.01).volumeL, sample * 0.01});
    }
    return Calculate(effort);
}

// Trace points that cover the manoeuvre and half a second of stillness.
const int MANEUVER_POINTS = int(std::ceil((Scenario::SvcEnd() + 0.5) / 0.04));

class QVXSpiroTestControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cart.IsConnected());
        controller.SetPause([](int) {});
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait (the
        // analyzer-gone test sets its own once data flows).
        controller.SetDataTimeoutMs(10000);
        visit.SetPatient(&patient);
        cart.Simulator().SetScenario(Scenario(Scenario::Kind::SlowVitalCapacity));
        cart.StartFeeding();
    }
    void TearDown() override
    {
        EXPECT_TRUE(controller.StopThread());
        cart.StopFeeding();
    }

    void Start(bool waitForCommand)
    {
        controller.SetTestParameters(&visit, &effort, &calibration, waitForCommand);
        ASSERT_TRUE(controller.StartThread());
    }

    QVXSimulatedAnalyzerCart cart;
    controllertests::WaitingWindow window;
    QVXSpiroTestController controller{&cart.Boss(), &window};
    QVXPatient patient;
    QVXVisit visit;
    QVXCalibrationRecord calibration;
    QVXSVCEffort effort;
};
} // namespace

TEST_F(QVXSpiroTestControllerTest, SnapshotsTakenWhileTheWorkerAppendsAreConsistent)
{
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(COMMAND_START, 0);
    const auto deadline = std::chrono::steady_clock::now() + controllertests::WaitingWindow::LIMIT;
    int seen = 0;
    while (seen < 200)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        const QVXSVCSourceData snapshot = controller.GetSVCTraceSnapshot();
        const int points = snapshot.GetTracePointCount();
        ASSERT_GE(points, seen);
        // A point every fourth sample, each whole in the copy.
        for (int point = seen; point < points; ++point)
            ASSERT_NEAR(snapshot.GetValue(CHAN_Time, point), 0.04 * (point + 1), 1e-9) << point;
        seen = points;
    }
}

TEST_F(QVXSpiroTestControllerTest, AManoeuvreOnTheAnalyzerCalculatesAsTheManoeuvreSampledDirectly)
{
    Start(true);
    // No calibration at all: reported, and the wait for the operator begins.
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{6, 0x01}, {0, 32}}));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForDataReady(MANEUVER_POINTS));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForStatus({9, 0}));
    ASSERT_TRUE(window.WaitForStatus({0, 32}, 2)) << "armed again for the next manoeuvre";
    EXPECT_EQ(window.Statuses(),
              (std::vector<Status>{{6, 0x01}, {0, 32}, {12, 33}, {12, 25}, {11, 0}, {9, 0}, {0, 32}}));

    // Every point was announced with the count so far.
    const QVXSVCSourceData& data = effort.GetSVCSourceData();
    const int points = data.GetTracePointCount();
    ASSERT_GE(points, MANEUVER_POINTS);
    EXPECT_EQ(window.DataReadyCounts().front(), 1);
    EXPECT_EQ(window.DataReadyCounts().back(), points);
    EXPECT_EQ(data.GetDataState(), 1);
    EXPECT_DOUBLE_EQ(data.GetValue(CHAN_Time, 0), 0.04);
    // Five tidal peaks; the end of the slow expiration is not confirmed.
    EXPECT_EQ(data.GetBreathCount(), Scenario::SVC_TIDAL_BREATHS);

    const SVCResults acquired = Calculate(effort);
    const SVCResults direct = DirectResults(points, 0);
    SVCResults quantisation;
    for (int shift : {-1, 1})
    {
        const SVCResults shifted = DirectResults(points, shift);
        quantisation.vitalCapacity =
            std::max(quantisation.vitalCapacity, std::fabs(shifted.vitalCapacity - direct.vitalCapacity));
        quantisation.inspiratoryCapacity =
            std::max(quantisation.inspiratoryCapacity,
                     std::fabs(shifted.inspiratoryCapacity - direct.inspiratoryCapacity));
        quantisation.expiratoryReserve = std::max(
            quantisation.expiratoryReserve, std::fabs(shifted.expiratoryReserve - direct.expiratoryReserve));
    }
    // On paper: VC 4.0 L, IC 2.8 L from the end-expiratory level, ERV the
    // rest.
    EXPECT_NEAR(direct.vitalCapacity, Scenario::SVC_VITAL_CAPACITY, 0.002);
    EXPECT_NEAR(direct.inspiratoryCapacity, Scenario::SVC_INSPIRATORY_CAPACITY, 0.002);
    EXPECT_NEAR(direct.expiratoryReserve, Scenario::SVC_VITAL_CAPACITY - Scenario::SVC_INSPIRATORY_CAPACITY,
                0.004);
    EXPECT_NEAR(acquired.vitalCapacity, direct.vitalCapacity, quantisation.vitalCapacity + 0.01);
    EXPECT_NEAR(acquired.inspiratoryCapacity, direct.inspiratoryCapacity,
                quantisation.inspiratoryCapacity + 0.01);
    EXPECT_NEAR(acquired.expiratoryReserve, direct.expiratoryReserve, quantisation.expiratoryReserve + 0.01);
}

TEST_F(QVXSpiroTestControllerTest, AManoeuvreFinishedWithThreeBreathsIsInvalidAndEmptied)
{
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(COMMAND_START, 0);
    // The third tidal peak is confirmed at 5.27 s, the fourth at 7.27 s.
    ASSERT_TRUE(window.WaitForDataReady(int(6.0 / 0.04)));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForStatus({8, 0}));
    EXPECT_EQ(effort.GetSVCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(window.Count({11, 0}), 0);
    EXPECT_EQ(window.Count({9, 0}), 0);
}

// A manoeuvre left running ends at the last point whose time its trace can
// store (16-bit hundredths: 327.67 s), long before its own point limit
// (32,766 points of 0.04 s), and is evaluated and filed whole, saying why it
// ended; the trace stores and reads back without a clamped value.
TEST_F(QVXSpiroTestControllerTest, AManoeuvreLeftRunningEndsAtTheLongestTimeItsTraceStores)
{
    QVXCapturedReports reports;
    // The analyzer kept further ahead: 32,764 samples go faster.
    cart.StopFeeding();
    cart.StartFeeding(1000);
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(COMMAND_START, 0);
    // On a busy machine the points take a while: the wait goes on while
    // they come.
    for (int stored = 0; !window.WaitForStatus({9, 0});)
    {
        const std::vector<int> counts = window.DataReadyCounts();
        ASSERT_FALSE(counts.empty());
        ASSERT_GT(counts.back(), stored) << "no further point";
        stored = counts.back();
    }
    const std::vector<Status> statuses = window.Statuses();
    const auto longest = std::find(statuses.begin(), statuses.end(), Status{10, 327});
    // The controller may already be waiting for the next manoeuvre.
    ASSERT_GE(statuses.end() - longest, 2);
    EXPECT_EQ(std::vector<Status>(longest, longest + 2), (std::vector<Status>{{10, 327}, {9, 0}}));

    const QVXSVCSourceData& data = effort.GetSVCSourceData();
    ASSERT_EQ(data.GetTracePointCount(), 8191);
    EXPECT_NEAR(data.GetValue(CHAN_Time, 8190), 327.64, 1e-9);
    EXPECT_EQ(data.GetBreathCount(), Scenario::SVC_TIDAL_BREATHS);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXSVCSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetTracePointCount(), data.GetTracePointCount());
    for (int point = 0; point < data.GetTracePointCount(); point += 97)
        EXPECT_NEAR(read.GetValue(CHAN_Time, point), data.GetValue(CHAN_Time, point), 1e-9) << point;
    EXPECT_NEAR(read.GetValue(CHAN_Time, 8190), 327.64, 1e-9);
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST_F(QVXSpiroTestControllerTest, WithTheWaitForCommandFlagBreathingNeverStartsAManoeuvre)
{
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    // 10 s of breathing at up to 0.94 L/s reach the controller.
    const int enough = cart.Simulator().GetPacketsSent() + 2000;
    while (cart.Simulator().GetPacketsSent() < enough)
        std::this_thread::yield();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{6, 0x01}, {0, 32}}));
    EXPECT_FALSE(cart.Boss().IsSampling());
}

TEST_F(QVXSpiroTestControllerTest, WithoutTheFlagBreathingStartsAManoeuvreOnlyOnceArmed)
{
    Start(false);
    // At once the first time; 500 samples (5 s) after an effort.
    ASSERT_TRUE(window.WaitForStatus({12, 25}));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{6, 0x01}, {0, 32}, {0, 31}, {12, 33}, {12, 25}}));
    ASSERT_TRUE(window.WaitForDataReady(MANEUVER_POINTS));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForStatus({12, 25}, 2));
    const std::vector<Status> statuses = window.Statuses();
    const std::vector<Status> rearmed(statuses.end() - 5, statuses.end());
    EXPECT_EQ(rearmed, (std::vector<Status>{{9, 0}, {0, 32}, {0, 31}, {12, 33}, {12, 25}}));
}

TEST_F(QVXSpiroTestControllerTest, AnUnknownCommandWhileWaitingIsReportedAndTheWaitGoesOn)
{
    QVXCapturedReports reports;
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(7, 0);
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForStatus({12, 25}));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid spiro test status: 7."});
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{6, 0x01}, {0, 32}, {12, 33}, {12, 25}}));
}

TEST_F(QVXSpiroTestControllerTest, AStopWhileRecordingEndsTheThreadWithoutAnEffort)
{
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForDataReady(50));
    controller.PostThreadCommand(QVXSpiroTestController::COMMAND_STOP, 0);
    ASSERT_TRUE(controllertests::WaitingWindow::WaitForThreadEnd(controller));
    EXPECT_TRUE(controller.IsStopped());
    EXPECT_EQ(window.Count({8, 0}), 0);
    EXPECT_EQ(window.Count({9, 0}), 0);
    EXPECT_EQ(effort.GetSVCSourceData().GetDataState(), 0);
}

TEST(QVXSpiroTestControllerZeroing, AZeroingDueWhileWaitingIsReportedAndThePromptRepeated)
{
    using namespace controllertests;
    QVXFreshSettings settings;
    QVXSimConfig config = FlowVolumeConfig();
    config.switchOutputs = {{IOSW_ZeroFlow, 0}, {IOSW_NoFlowSolenoids, 1}};
    QVXSimIOManScope sims({SIM_IOMAN}, config);
    QVXVKTRBoss boss(MakeTestDevice);
    ASSERT_TRUE(boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1))));
    // The sensor has no solenoids; its zeroing is due a minute after the
    // zero switch went off.
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    boss.GetDevice(0)->GetIOSwitchSettings().SetMaxOfftimes(IOSW_ZeroFlow, {60});
    ASSERT_TRUE(boss.StoreDeviceRegistry(0));
    ASSERT_TRUE(boss.LoadDeviceRegistry(0));
    wall->Advance(std::chrono::seconds(61));

    WaitingWindow window;
    QVXPatient patient;
    QVXVisit visit;
    visit.SetPatient(&patient);
    QVXSVCEffort effort;
    {
        QVXSpiroTestController controller(&boss, &window);
        controller.SetPause([](int) {});
        controller.SetTestParameters(&visit, &effort, nullptr, true);
        ASSERT_TRUE(controller.StartThread());
        ASSERT_TRUE(window.WaitForStatus({0, 32}, 2));
        EXPECT_TRUE(controller.StopThread());
    }
    QVXSetWallClock(nullptr);
    // Zeroed once: the switch is on now, so no longer due.
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{6, 0x01}, {0, 32}, {96, 32}, {96, 16}, {0, 32}}));
    const auto& writes = sims.made.at(0)->switchWrites;
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::make_pair(0, true)), writes.end());
}

TEST_F(QVXSpiroTestControllerTest, AnAnalyzerThatGoesAwayEndsTheThreadWithACommunicationTimeout)
{
    Start(true);
    ASSERT_TRUE(window.WaitForStatus({0, 32}));
    controller.PostThreadCommand(COMMAND_START, 0);
    ASSERT_TRUE(window.WaitForDataReady(50));
    // A short wait keeps the test quick; the rule is the same. Set once the
    // data flows, so that a busy machine's stall of the feeder is no timeout.
    controller.SetDataTimeoutMs(300);
    cart.StopFeeding();
    cart.Simulator().Disappear();
    ASSERT_TRUE(controllertests::WaitingWindow::WaitForThreadEnd(controller));
    // The manoeuvre is dropped at the first timeout, the next wait ends the
    // thread at its own.
    std::vector<int> codes;
    for (const Status& status : window.Statuses())
        codes.push_back(status.first);
    EXPECT_EQ(codes, (std::vector<int>{6, 0, 12, 12, 24, 0, 24}));
    EXPECT_EQ(window.Count({8, 0}), 0);
    EXPECT_EQ(window.Count({9, 0}), 0);
    EXPECT_FALSE(cart.Boss().IsSampling());
}
