#include "QVXStrapRawTestController.h"

#include "QVXControllerTestRig.h"
#include "QVXSVCEffort.h"
#include "QVXStrapRawEffort.h"
#include "QVXStrapTestRig.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <future>

using namespace controllertests;
using namespace straptests;
using S = QVXStrapTestController;

namespace
{
class QVXStrapRawTestControllerTest : public StrapFixture
{
protected:
    // Runs the test until the screen has seen the status, then stops it.
    void RunUntil(std::pair<int, int> last, bool startOnCommand = true, double threshold = 0.01,
                  bool autoClose = false)
    {
        controller.SetTestParameters(nullptr, &strapEffort, &svcEffort, nullptr, startOnCommand, 0.2,
                                     threshold, 4, autoClose);
        RunController(controller, last);
    }

    QVXStrapRawEffort strapEffort;
    QVXSVCEffort svcEffort;
    QVXStrapRawTestController controller{&boss, &window};
};

int PointsAfterClosure(const QVXStrapSourceData& trace)
{
    return trace.GetTracePointCount() - trace.GetClosedShutterStartIndex();
}
} // namespace

TEST_F(QVXStrapRawTestControllerTest, AnEffortRunsTidalOpenAndClosedPhasesOnTheOperatorsStarts)
{
    QVXCapturedReports reports;
    window.Answer({{{0, 32}, 4}, {{12, 0}, 4}, {{31, 32}, 4}, {{31, 0}, 4}});
    // An unknown command in the open phase is reported and ignored.
    window.Answer({{{31, 32}, 7}});
    bool shutterClosedAtEnd = true;
    window.onStatus = [&](std::pair<int, int> status)
    {
        if (status == std::make_pair(9, 0))
            shutterClosedAtEnd = Sim().GetSwitchOutput(SHUTTER_OUTPUT);
    };
    RunUntil({9, 0});

    const auto statuses = window.Statuses();
    const std::vector<std::pair<int, int>> expected{{97, 16}, {0, 32},  {12, 32}, {12, 25}, {12, 0},
                                                    {12, 26}, {31, 32}, {31, 0},  {31, 26}, {32, 32},
                                                    {32, 25}, {32, 26}, {9, 0}};
    ASSERT_GE(statuses.size(), expected.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>(statuses.begin(), statuses.begin() + long(expected.size()))),
              expected);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid test status: 7."});

    const QVXStrapSourceData trace = controller.GetStrapTraceSnapshot();
    EXPECT_EQ(trace.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    const int openStart = trace.GetOpenPantStartIndex();
    ASSERT_GT(openStart, 0);
    ASSERT_GT(trace.GetClosedShutterStartIndex(), openStart);
    // Flow is stored from the open phase on only.
    const std::vector<double>& flows = *trace.GetChannelData(CHAN_Flow);
    for (int index = 0; index < openStart; ++index)
        ASSERT_EQ(flows[size_t(index)], 0.0) << index;
    EXPECT_NE(flows[size_t(openStart) + 10], 0.0);
    // Six tidal breaths and one more, four panting breaths and one more;
    // the SVC trace stops at the closed phase.
    const QVXSVCSourceData svc = controller.GetSVCTraceSnapshot();
    EXPECT_EQ(svc.GetPeakCount(), 12);
    EXPECT_GT(svc.GetTracePointCount(), openStart);
    EXPECT_LT(svc.GetTracePointCount(), trace.GetClosedShutterStartIndex());
    // The mouth pressure came back at once: the phase ends 3 s after the
    // closure; the shutter closed once and opened again.
    EXPECT_EQ(PointsAfterClosure(trace), 300);
    EXPECT_EQ(ShutterCloses(), 1);
    EXPECT_FALSE(shutterClosedAtEnd);
    // Four-second breaths: 15 a minute, times 1000.
    const auto rates = window.Of(QVXTestController::MSG_VALUE);
    ASSERT_FALSE(rates.empty());
    for (const auto& rate : rates)
    {
        EXPECT_EQ(rate.first, uintptr_t(CHAN_BreathFreq));
        EXPECT_NEAR(double(rate.second), 15000.0, 100.0);
    }
    // Every stored point is announced with the count.
    const auto ready = window.Of(QVXTestController::MSG_DATA_READY);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.front().first, 1u);
}

// The open-phase flow that the resistance is calculated from is read from an
// active channel: an inactive one need not follow the breathing at all.
TEST_F(QVXStrapRawTestControllerTest, ThePantingFlowComesFromAnActiveChannel)
{
    window.Answer({{{0, 32}, 4}, {{12, 0}, 4}, {{31, 32}, 4}, {{31, 0}, 4}});
    std::vector<bool> flowActive;
    window.onStatus = [&](std::pair<int, int> status)
    {
        if (status == std::make_pair(31, 32) || status == std::make_pair(32, 32))
            flowActive.push_back(boss.GetDevice(0)->IsChannelActive(CHAN_Flow));
    };
    RunUntil({9, 0});
    EXPECT_EQ(flowActive, (std::vector<bool>{true, true}));
}

TEST_F(QVXStrapRawTestControllerTest, WithTheMouthPressureLowTheShutterStaysClosedFiveSeconds)
{
    breathing.closedMouthPressure = -1.0;
    window.Answer({{{0, 32}, 4}, {{12, 0}, 4}, {{31, 0}, 4}});
    RunUntil({9, 0});
    EXPECT_EQ(PointsAfterClosure(controller.GetStrapTraceSnapshot()), 500);
}

TEST_F(QVXStrapRawTestControllerTest, AWeakStrapSignalHoldsTheStartBackWhateverTheSignsOfTheVolts)
{
    struct Case
    {
        const char* name;
        Breathing::Strap ab;
        Breathing::Strap chest;
        Breathing::Strap vert;
        bool weak;
    };
    const Case cases[] = {
        {"all swing", {1.0, 0.1}, {1.0, 0.1}, {1.0, 0.1}, false},
        // All-negative volts swing as well as positive ones.
        {"all negative, all swing", {-3.0, 0.1}, {-2.0, 0.1}, {-1.5, 0.1}, false},
        // A flat negative strap has no swing at all.
        {"flat negative chest", {1.0, 0.1}, {-2.0, 0.0}, {1.0, 0.1}, true},
        {"all negative, flat vertical", {-3.0, 0.1}, {-2.0, 0.1}, {-1.5, 0.0}, true},
        {"small vertical swing", {1.0, 0.1}, {1.0, 0.1}, {1.0, 0.004}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXStrapRawEffort effort;
        QVXSVCEffort svc;
        ScriptedWindow screen;
        QVXStrapRawTestController raw(&boss, &screen);
        breathing.ab = test.ab;
        breathing.chest = test.chest;
        breathing.vert = test.vert;
        // Start is pressed at the prompt; a weak breath holds it back, and
        // the test is stopped at the tenth breath.
        screen.Answer({{{0, 32}, 4}, {{12, 0}, 4}});
        int breaths = 0;
        raw.SetTestParameters(nullptr, &effort, &svc, nullptr, true, 0.2, 0.01, 4, false);
        screen.controller = &raw;
        raw.SetPause([](int) {});
        ASSERT_TRUE(raw.StartThread());
        while (breaths < 10 && raw.GetThreadState() != QVXTestController::THREAD_ENDED)
        {
            breaths = raw.GetSVCTraceSnapshot().GetPeakCount();
            std::this_thread::yield();
        }
        EXPECT_TRUE(raw.StopThread());
        EXPECT_GE(breaths, 10);
        EXPECT_EQ(screen.Count({12, 48}) > 0, test.weak);
        EXPECT_EQ(screen.Count({12, 26}) > 0, !test.weak);
        if (test.weak)
        {
            EXPECT_EQ(screen.Count({31, 32}), 0);
            EXPECT_EQ(screen.Statuses().back(), std::make_pair(8, 0));
        }
    }
}

TEST_F(QVXStrapRawTestControllerTest, AutomaticClosingGoesOnToThePantingAtTheSixthBreath)
{
    window.Answer({{{0, 32}, 4}, {{31, 0}, 4}});
    RunUntil({9, 0}, true, 0.01, true);
    const auto statuses = window.Statuses();
    EXPECT_EQ(window.Count({12, 0}), 0);
    const auto ending = std::find(statuses.begin(), statuses.end(), std::make_pair(12, 26));
    ASSERT_NE(ending, statuses.end());
    EXPECT_EQ(*(ending + 1), std::make_pair(31, 32));
    // Six tidal breaths, four panting breaths and one more.
    EXPECT_EQ(controller.GetSVCTraceSnapshot().GetPeakCount(), 11);
}

TEST_F(QVXStrapRawTestControllerTest, OnCommandBreathingAloneNeverStartsAnEffort)
{
    // Twenty seconds of breathing, then the screen gives up.
    std::promise<void> breathed;
    bool told = false;
    Sim().SetGenerator(
        [&](int frame, int slot)
        {
            if (frame == 2000 && !told)
            {
                told = true;
                breathed.set_value();
            }
            return breathing.Value(frame, slot, false);
        });
    controller.SetTestParameters(nullptr, &strapEffort, &svcEffort, nullptr, true, 0.2, 0.01, 4, false);
    controller.SetPause([](int) {});
    window.controller = &controller;
    ASSERT_TRUE(controller.StartThread());
    breathed.get_future().wait();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(window.Statuses(), (std::vector<std::pair<int, int>>{{97, 16}, {0, 32}}));
}

TEST_F(QVXStrapRawTestControllerTest, WithoutCommandBreathingStartsAtOnceAndARepeatAfterFiveSeconds)
{
    std::vector<int> framesAt;
    window.onStatus = [&](std::pair<int, int> status)
    {
        if (status.first == 0)
            framesAt.push_back(Sim().GetFrameNumber());
    };
    // The first effort is rejected in the tidal phase; the run is watched
    // until the second effort may start.
    window.Answer({{{12, 25}, 9}});
    window.awaitedTimes = 2;
    RunUntil({0, 31}, false);
    const auto statuses = window.Statuses();
    ASSERT_EQ(framesAt.size(), 4u);
    EXPECT_EQ(statuses[2], std::make_pair(0, 31));
    EXPECT_EQ(statuses[3], std::make_pair(12, 32));
    EXPECT_GE(window.Count({8, 0}), 1);
    // Armed at the first sample; a repeat after 500 samples at 100 Hz.
    // (The instrument may have made one frame ahead of the controller.)
    EXPECT_LE(framesAt[1] - framesAt[0], 2);
    EXPECT_NEAR(framesAt[3] - framesAt[2], 501, 1);
}

TEST_F(QVXStrapRawTestControllerTest, TheTankIsPumpedUpForAtMostFifteenSeconds)
{
    struct Case
    {
        int pressurizedAfterMs;
        std::vector<std::pair<int, int>> statuses;
        int pausedMs;
    };
    const Case cases[] = {
        {600, {{97, 25}, {97, 16}, {0, 32}}, 600},
        {-1, {{97, 25}, {97, 17}}, S::TANK_TIMEOUT_MS},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pressurizedAfterMs);
        QVXStrapRawEffort effort;
        QVXSVCEffort svc;
        ScriptedWindow screen;
        QVXStrapRawTestController raw(&boss, &screen);
        TankPressurized() = false;
        paused = 0;
        Sim().switchWrites.clear();
        onPause = [&](int pausedMs)
        {
            if (test.pressurizedAfterMs >= 0 && pausedMs >= test.pressurizedAfterMs)
                TankPressurized() = true;
        };
        raw.SetTestParameters(nullptr, &effort, &svc, nullptr, true, 0.2, 0.01, 4, false);
        screen.controller = &raw;
        screen.awaited = test.statuses.back();
        int pausedAtEnd = -1;
        screen.onStatus = [&](std::pair<int, int> status)
        {
            if (status == test.statuses.back())
                pausedAtEnd = paused;
        };
        raw.SetPause(
            [&](int milliseconds)
            {
                paused += milliseconds;
                onPause(paused);
            });
        std::future<void> reached = screen.reached.get_future();
        ASSERT_TRUE(raw.StartThread());
        reached.wait();
        EXPECT_TRUE(raw.StopThread());
        EXPECT_EQ(screen.Statuses(), test.statuses);
        EXPECT_EQ(pausedAtEnd, test.pausedMs);
        // The pump ran only while the tank was pumped up.
        const std::vector<std::pair<int, bool>> pump(
            std::find(Sim().switchWrites.begin(), Sim().switchWrites.end(), std::make_pair(1, true)),
            Sim().switchWrites.end());
        ASSERT_GE(pump.size(), 2u);
        EXPECT_EQ(pump[1], std::make_pair(1, false));
    }
}

TEST_F(QVXStrapRawTestControllerTest, AShutterThatNeverReachesItsClosingVolumeWaitsForTheOperator)
{
    window.Answer({{{0, 32}, 4}, {{12, 0}, 4}, {{31, 0}, 4}});
    // Closing only 5 L below the end of the panting: never.
    std::atomic<int> samplesInPhase{0};
    window.onStatus = [&](std::pair<int, int> status)
    {
        if (status == std::make_pair(32, 32))
            samplesInPhase = 0;
    };
    controller.SetTestParameters(nullptr, &strapEffort, &svcEffort, nullptr, true, 5.0, 0.01, 4, false);
    // The operator rejects the effort after twenty seconds of it.
    Sim().SetGenerator(
        [&](int frame, int slot)
        {
            if (slot == 0 && ++samplesInPhase == 2000 && window.Count({32, 32}) == 1)
                controller.PostThreadCommand(S::COMMAND_REJECT, 0);
            return breathing.Value(frame, slot, false);
        });
    RunController(controller, {8, 0});
    const auto statuses = window.Statuses();
    const auto invalid = std::find(statuses.begin(), statuses.end(), std::make_pair(8, 0));
    ASSERT_GE(invalid - statuses.begin(), 2);
    EXPECT_EQ((std::vector<std::pair<int, int>>(invalid - 2, invalid + 1)),
              (std::vector<std::pair<int, int>>{{32, 32}, {32, 26}, {8, 0}}));
    EXPECT_EQ(ShutterCloses(), 0);
    EXPECT_EQ(controller.GetStrapTraceSnapshot().GetClosedShutterStartIndex(), -1);
}

namespace
{
// An instrument that falls silent after three seconds of samples.
class QVXStrapRawSilenceTest : public StrapFixture
{
protected:
    static QVXSimConfig FallsSilent()
    {
        QVXSimConfig config = StrapConfig();
        config.autoFrameLimit = 300;
        return config;
    }
    QVXStrapRawSilenceTest() : StrapFixture(FallsSilent()) {}
    ~QVXStrapRawSilenceTest() override { QVXSetSteadyClock(nullptr); }
};
} // namespace

TEST_F(QVXStrapRawSilenceTest, SilentHardwareMakesTheEffortInvalidAndEndsTheRun)
{
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);
    QVXStrapRawEffort effort;
    QVXSVCEffort svc;
    QVXStrapRawTestController raw(&boss, &window);
    window.Answer({{{0, 32}, 4}});
    window.controller = &raw;
    raw.SetTestParameters(nullptr, &effort, &svc, nullptr, true, 0.2, 0.01, 4, false);
    raw.SetPause([](int) {});
    Sim().SetGenerator([&](int frame, int slot) { return breathing.Value(frame, slot, false); });
    ASSERT_TRUE(raw.StartThread());
    // Time runs on only once the last frames have been handed over and taken
    // from the device; before that the time-out could not name it.
    const QVXVKTR& device = *boss.GetDevice(0);
    while (raw.GetThreadState() != QVXTestController::THREAD_ENDED)
    {
        if (Sim().GetFramesPublished() >= FallsSilent().autoFrameLimit && !Sim().HasPendingData() &&
            !device.IsDataReady())
            clock->Advance(std::chrono::milliseconds(500));
        std::this_thread::yield();
    }
    EXPECT_TRUE(raw.StopThread());
    EXPECT_EQ(window.Statuses(),
              (std::vector<std::pair<int, int>>{
                  {97, 16}, {0, 32}, {12, 32}, {12, 25}, {24, 1}, {8, 0}, {97, 16}, {0, 32}, {24, 1}}));
    EXPECT_GT(raw.GetStrapTraceSnapshot().GetTracePointCount(), 290);
}

namespace
{
// A flow sensor without solenoids, whose zeroing falls due a minute after
// its zero switch went off.
class QVXStrapRawZeroingTest : public StrapFixture
{
protected:
    static QVXSimConfig WithoutSolenoids()
    {
        QVXSimConfig config = StrapConfig();
        config.switchOutputs[IOSW_NoFlowSolenoids] = 3;
        return config;
    }
    QVXStrapRawZeroingTest() : StrapFixture(WithoutSolenoids()) {}
    ~QVXStrapRawZeroingTest() override { QVXSetWallClock(nullptr); }
};
} // namespace

TEST_F(QVXStrapRawZeroingTest, WhileWaitingAnUnknownCommandIsReportedAndADueZeroingRepeatsThePrompt)
{
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    boss.GetDevice(0)->GetIOSwitchSettings().SetMaxOfftimes(IOSW_ZeroFlow, {60});
    ASSERT_TRUE(boss.StoreDeviceRegistry(0));
    ASSERT_TRUE(boss.LoadDeviceRegistry(0));
    wall->Advance(std::chrono::seconds(61));

    QVXCapturedReports reports;
    QVXStrapRawEffort effort;
    QVXSVCEffort svc;
    QVXStrapRawTestController raw(&boss, &window);
    raw.SetTestParameters(nullptr, &effort, &svc, nullptr, true, 0.2, 0.01, 4, false);
    bool posted = false;
    window.onStatus = [&](std::pair<int, int> status)
    {
        if (status == std::make_pair(0, 32) && !posted)
        {
            posted = true;
            raw.PostThreadCommand(7, 0);
        }
    };
    window.awaitedTimes = 2;
    RunController(raw, {0, 32});
    // The command is looked at before the zeroing; zeroed once, the switch
    // is on and no zeroing is due any more.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid test status: 7."});
    EXPECT_EQ(window.Statuses(),
              (std::vector<std::pair<int, int>>{{97, 16}, {0, 32}, {96, 32}, {96, 16}, {0, 32}}));
    const auto& writes = Sim().switchWrites;
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::make_pair(2, true)), writes.end());
}

TEST_F(QVXStrapRawTestControllerTest, AControllerDeletedWhileItRunsStopsItsThreadFirst)
{
    auto raw = std::make_unique<QVXStrapRawTestController>(&boss, &window);
    window.Answer({{{0, 32}, 4}});
    window.controller = raw.get();
    window.awaited = {12, 25};
    raw->SetTestParameters(nullptr, &strapEffort, &svcEffort, nullptr, true, 0.2, 0.01, 4, false);
    raw->SetPause([](int) {});
    std::future<void> reached = window.reached.get_future();
    ASSERT_TRUE(raw->StartThread());
    reached.wait();
    raw.reset();
    EXPECT_EQ(window.Statuses().back(), std::make_pair(8, 0));
    EXPECT_FALSE(boss.IsSampling());
}
