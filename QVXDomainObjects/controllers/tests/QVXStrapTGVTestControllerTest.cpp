#include "QVXStrapTGVTestController.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXSVCEffort.h"
#include "QVXStrapTGVEffort.h"
#include "QVXStrapTestRig.h"

#include <gtest/gtest.h>

using namespace straptests;

namespace
{
class QVXStrapTGVTestControllerTest : public StrapFixture
{
protected:
    // The strap TGV screen's defaults, with the closed time given.
    void RunUntil(std::pair<int, int> last, int closedShutterDuration = 2, bool autoClose = false)
    {
        controller.SetTestParameters(nullptr, &strapEffort, &svcEffort, nullptr, true, 0.1, 0.5, 0.01, 8,
                                     closedShutterDuration, autoClose);
        RunController(controller, last);
    }
    int PointsAfterClosure()
    {
        const QVXStrapSourceData trace = controller.GetStrapTraceSnapshot();
        return trace.GetTracePointCount() - trace.GetClosedShutterStartIndex();
    }

    QVXStrapTGVEffort strapEffort;
    QVXSVCEffort svcEffort;
    QVXStrapTGVTestController controller{&boss, &window};
};
} // namespace

TEST_F(QVXStrapTGVTestControllerTest, AnEffortIsTidalBreathingThenTheClosedShutter)
{
    QVXStrapTGVTestController fresh(&boss, &window);
    EXPECT_EQ(fresh.GetOpenShutterBreaths(), 6);
    EXPECT_EQ(fresh.GetClosedShutterDuration(), 3);
    EXPECT_EQ(fresh.GetPctTidal(), 0.5);

    // Start pressed before the prompt does nothing.
    window.Answer({{{0, 32}, 4}, {{12, 25}, 4}, {{12, 0}, 4}});
    RunUntil({9, 0});
    const auto statuses = window.Statuses();
    const std::vector<std::pair<int, int>> expected{{97, 16}, {0, 32},  {12, 32}, {12, 25}, {12, 0},
                                                    {12, 26}, {32, 32}, {32, 25}, {32, 26}, {9, 0}};
    ASSERT_GE(statuses.size(), expected.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>(statuses.begin(), statuses.begin() + long(expected.size()))),
              expected);

    // Eight tidal breaths and the one after the Start; a rate from the
    // second on, none in the closed phase.
    EXPECT_EQ(controller.GetSVCTraceSnapshot().GetPeakCount(), 9);
    EXPECT_EQ(window.Of(QVXTestController::MSG_VALUE).size(), 8u);

    const QVXStrapSourceData trace = controller.GetStrapTraceSnapshot();
    EXPECT_EQ(trace.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(trace.GetOpenPantStartIndex(), -1);
    for (double flow : *trace.GetChannelData(CHAN_Flow))
        ASSERT_EQ(flow, 0.0);
    // The Volume is flat from the closure on.
    const std::vector<double>& volumes = *trace.GetChannelData(CHAN_Volume);
    const size_t closure = size_t(trace.GetClosedShutterStartIndex());
    ASSERT_GT(closure, 1u);
    for (size_t index = closure; index < volumes.size(); ++index)
        ASSERT_EQ(volumes[index], volumes[closure - 1]) << index;
    EXPECT_NE(volumes[closure - 1], volumes[closure - 2]);
    EXPECT_EQ(ShutterCloses(), 1);
}

// Tidal breathing nobody ends fills the traces: the effort ends with the
// last point they hold, time and all (16-bit hundredths: 327.67 s), says
// why, and is filed whole without a clamped or refused point.
TEST_F(QVXStrapTGVTestControllerTest, AnEffortLeftRunningEndsWithTheLastPointItsTracesHold)
{
    QVXCapturedReports reports;
    window.Answer({{{0, 32}, 4}});
    RunUntil({9, 0});
    // Why it ended comes just before the end.
    const auto statuses = window.Statuses();
    const auto complete = std::find(statuses.begin(), statuses.end(), std::make_pair(9, 0));
    ASSERT_NE(complete, statuses.end());
    ASSERT_NE(complete, statuses.begin());
    EXPECT_EQ(*(complete - 1), std::make_pair(QVXTestController::STATUS_LONGEST_EFFORT, 327));
    EXPECT_EQ(window.Count({QVXTestController::STATUS_LONGEST_EFFORT, 327}), 1);
    EXPECT_EQ(ShutterCloses(), 0);

    const QVXStrapSourceData strap = controller.GetStrapTraceSnapshot();
    const QVXSVCSourceData svc = controller.GetSVCTraceSnapshot();
    for (const QVXSourceData* trace :
         {static_cast<const QVXSourceData*>(&strap), static_cast<const QVXSourceData*>(&svc)})
    {
        const int count = trace->GetTracePointCount();
        ASSERT_GT(count, 30000);
        EXPECT_LE(trace->GetValue(CHAN_Time, count - 1), 327.67);
        QVXBlobData blob;
        ASSERT_TRUE(trace->ToBlob(blob));
    }
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST_F(QVXStrapTGVTestControllerTest, TheClosedTimeEndsThePhaseAfterTheMouthPressureRule)
{
    struct Case
    {
        int duration;
        double closedMouthPressure;
        int points;
    };
    // Two seconds come before the three-second rule; with four the rule
    // ends it at three seconds, or at four when the pressure stays low.
    const Case cases[] = {{2, 1.0, 200}, {2, -1.0, 200}, {4, 1.0, 300}, {4, -1.0, 400}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.duration * 10 + int(test.closedMouthPressure));
        QVXStrapTGVEffort effort;
        QVXSVCEffort svc;
        ScriptedWindow screen;
        QVXStrapTGVTestController tgv(&boss, &screen);
        breathing.closedMouthPressure = test.closedMouthPressure;
        screen.Answer({{{0, 32}, 4}, {{12, 0}, 4}});
        screen.controller = &tgv;
        screen.awaited = {9, 0};
        tgv.SetTestParameters(nullptr, &effort, &svc, nullptr, true, 0.1, 0.5, 0.01, 8, test.duration, false);
        tgv.SetPause([](int) {});
        std::future<void> reached = screen.reached.get_future();
        ASSERT_TRUE(tgv.StartThread());
        reached.wait();
        EXPECT_TRUE(tgv.StopThread());
        const QVXStrapSourceData trace = tgv.GetStrapTraceSnapshot();
        EXPECT_EQ(trace.GetTracePointCount() - trace.GetClosedShutterStartIndex(), test.points);
    }
}

TEST_F(QVXStrapTGVTestControllerTest, AutomaticClosingFollowsTheLastTidalBreath)
{
    window.Answer({{{0, 32}, 4}});
    RunUntil({9, 0}, 2, true);
    EXPECT_EQ(window.Count({12, 0}), 0);
    EXPECT_EQ(window.Count({12, 26}), 1);
    EXPECT_EQ(controller.GetSVCTraceSnapshot().GetPeakCount(), 8);
    EXPECT_EQ(PointsAfterClosure(), 200);
}
