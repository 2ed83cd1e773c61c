/*
 * Takes the flow setup step through its wizard pages with made-up syringe strokes and checks its
 * answers, the pages reached and the values stored and reported. The fixture plays the wizard:
 * Begin starts the step and confirms the entry page, Enter opens a page, and Report hands over one
 * stroke and carries out the step's answer, so a single call may end on another page. Strokes
 * alternate between withdrawal and injection, each on its own page, and a test's settings reach
 * the step through the shared registry object, filled in before Begin. The last two tests need no
 * step and check the stroke graph and the alignment panel alone.
 */
#include "QVXFlowSetup.h"

#include "QVXCalLog.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXEarlierRunSettings.h"
#include "QVXFlowCalPnl.h"
#include "QVXFlowSetupPnl.h"
#include "QVXFlowSetupTables.h"
#include "QVXFlowShapeTblResultsPnl.h"
#include "QVXFormat.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStepTest.h"
#include "QVXProvisorTestController.h"
#include "QVXSimIOMan.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKEdit.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXWaitingWindow.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Controller = QVXProvisorTestController;
constexpr double SYRINGE_L = 3.0;

QVXSimConfig IdleUnit()
{
    // Samples of nothing: a stroke the controller starts never begins.
    QVXSimConfig config;
    config.channelSlots = {{CHAN_LoFlowV, 0}, {CHAN_HiFlowV, 1}, {CHAN_FlowV, 2}};
    config.autoFrames = 1;
    return config;
}

// A stroke of the syringe: constant flow (negative for a withdrawal) until
// the volume is moved, its volts proportional to the flow.
std::vector<FLOW_CAL_PNT> Stroke(bool withdrawal, double flowLps, double volumeL)
{
    const double sign = withdrawal ? -1.0 : 1.0;
    // Samples are 0.01 s apart, so 3 L at 2 L/s gives 3 / 2 * 100 = 150 of them. The floor of two
    // keeps a very short stroke from ending up with one point or none.
    const int samples = std::max(2, int(volumeL / flowLps * 100.0));
    std::vector<FLOW_CAL_PNT> points;
    for (int k = 0; k < samples; ++k)
    {
        FLOW_CAL_PNT point;
        point.time = k * 0.01;
        point.loVolts = sign * flowLps;
        point.hiVolts = sign * flowLps * 0.5;
        point.flowVolts = sign * flowLps;
        point.flow = sign * flowLps;
        // Counting from k + 1 makes the last sample hold exactly the full volume, so volume checks
        // in the tests see volumeL and not one sample less.
        point.volume = sign * volumeL * (k + 1) / samples;
        points.push_back(point);
    }
    return points;
}

// Holds one step and the page it is on. Each test gets a fresh fixture, and a test that starts the
// step several times does so on the same object, so Start has to clear what the earlier run left.
class QVXFlowSetupTest : public QVXProvisorStepTest
{
protected:
    QVXFlowSetupTest() : QVXProvisorStepTest("QVXProvisorFlowIOMan", IdleUnit()) {}
    void SetUp() override
    {
        QVXProvisorStepTest::SetUp();
        registry.syringeVol = SYRINGE_L;
        // One effort per target lets a single accepted stroke move the step on; tests of repeated
        // efforts raise this before Begin.
        registry.numEfforts = 1;
    }
    void TearDown() override
    {
        // The controller is stopped before the captured reports are read. A report still held here
        // fails the test, so a test that expects one has to collect it elsewhere.
        step.StopController();
        for (const std::string& message : reports.Messages())
            ADD_FAILURE() << message;
    }

    // Leaves the step started with page 0 confirmed but no later page entered. A failed ASSERT
    // returns only from this helper, not from the test that called it.
    void Begin(bool mechLung)
    {
        registry.usingMechLung = mechLung;
        step.Start(0, &registry, &boss, &window);
        ASSERT_TRUE(Enter(0));
        ASSERT_TRUE(step.LeavePage(0, false));
    }
    bool Enter(int page)
    {
        // Set before the page is tried, so after a refused entry current names the refused page.
        current = page;
        const bool entered = EnterPage(step, page);
        // The idle unit's strokes never begin: the test hands them over.
        step.StopController();
        return entered;
    }
    // A stroke ends as the controller reports it; the step's answer is
    // carried out as the wizard would.
    int Report(const std::vector<FLOW_CAL_PNT>& points, int data = Controller::PARAM_SUCCEEDED)
    {
        // The points must be in place before the status code arrives, because the step judges the
        // stroke from them while answering.
        step.SetPoints(points);
        // Even stroke indexes are withdrawals and odd ones injections, so the code sent matches
        // the direction the step is waiting for. A test of the wrong direction has to call
        // OnDeviceError itself.
        const int code = step.StrokeIndex() % 2 == 1 ? Controller::STATUS_STROKE_INJECTION
                                                     : Controller::STATUS_STROKE_WITHDRAWAL;
        // Starts empty for each stroke, so lastInstruction cannot carry over the text of an
        // earlier one.
        std::string instruction;
        const int action = step.OnDeviceError(code, data, instruction);
        lastInstruction = instruction;
        if (action == QVXSetup::ACTION_NEXT)
        {
            step.LeavePage(current, false);
            int next = current + 1;
            // Passes over unused pages as the wizard would: by hand, pages 4 and 5 are unused, so
            // an accepted injection on page 3 leads to page 6.
            while (next < QVXFlowSetup::PAGE_COUNT && !step.IsPageUsed(next))
                ++next;
            Enter(next);
        }
        else if (action == QVXSetup::ACTION_ACCEPT_AND_ENTER_PREVIOUS)
        {
            // An accepted injection with efforts still to do goes back to the withdrawal page of
            // the same target, for example from 9 to 8. Other answers, such as a rejection, leave
            // the page as it is.
            step.LeavePage(current, false);
            Enter(current - 1);
        }
        return action;
    }
    // Page 1's zeroing done, then the alignment by hand at its target.
    void AlignByHand()
    {
        ASSERT_TRUE(Enter(1));
        ASSERT_TRUE(Enter(2));
        // Read only once page 2 is entered; the shape tests likewise read their targets after
        // entering page 8.
        const double target = step.TargetFlows().at(0);
        // With three efforts the pages run 2, 3, 2, 3, 2, 3 and then 6, all of it moved by Report.
        for (int effort = 0; effort < registry.numEfforts; ++effort)
        {
            Report(Stroke(true, target, SYRINGE_L));
            Report(Stroke(false, target, SYRINGE_L));
        }
        // Report has already entered page 6, so it only needs leaving here. Page 7 is unused
        // without the lung, which lets the callers go straight to page 8.
        ASSERT_EQ(current, 6);
        step.LeavePage(6, false);
    }

    // Declared before the step, so it is constructed first and still capturing while the step is
    // destroyed.
    QVXCapturedReports reports;
    QVXFlowSetup step{QVXFlowSetup::TAQUEL};
    int current = 0;
    std::string lastInstruction;
};
} // namespace

TEST_F(QVXFlowSetupTest, WithoutTheLungThePagesOfTheSecondAlignmentAndZeroingAreSkipped)
{
    struct Case
    {
        // Type 57 appears with and without the lung because its rate count changes most, from 4 to
        // 9.
        int type;
        bool mechLung;
        int rates;
    } cases[] = {{49, false, 4}, {49, true, 5}, {57, true, 9}, {57, false, 4}, {41, false, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.mechLung ? " lung" : ""));
        registry.nHardwareType = c.type;
        Begin(c.mechLung);
        EXPECT_EQ(step.RateCount(), c.rates);
        for (int page : {4, 5, 7})
            EXPECT_EQ(step.IsPageUsed(page), c.mechLung) << page;
        // Each rate owns two pages. With four rates, page 15 gives (15 - 8) / 2 = 3 and is used,
        // while page 16 gives 4 and is not.
        for (int page = QVXFlowSetup::FIRST_SHAPE_PAGE; page <= QVXFlowSetup::LAST_SHAPE_PAGE; ++page)
            EXPECT_EQ(step.IsPageUsed(page), (page - QVXFlowSetup::FIRST_SHAPE_PAGE) / 2 < c.rates) << page;
    }
}

TEST_F(QVXFlowSetupTest, ZeroingReportsWriteTheTextGoOnOrGoBack)
{
    Begin(false);
    QVXCapturedMessages messages;
    std::string instruction;
    EXPECT_EQ(step.OnDeviceError(96, 32, instruction), QVXSetup::ACTION_NONE);
    EXPECT_EQ(instruction, "Zeroing the flow...");
    EXPECT_EQ(step.OnDeviceError(96, 16, instruction), QVXSetup::ACTION_NEXT);
    EXPECT_EQ(step.OnDeviceError(96, 17, instruction), QVXSetup::ACTION_BACK);
    // Exactly one box text also proves that the progress and success reports raised none.
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"Error zeroing flow!"});
}

TEST_F(QVXFlowSetupTest, AStrokeInTheOtherDirectionStartsThePageAgainWithoutCounting)
{
    Begin(false);
    ASSERT_TRUE(Enter(2));
    EXPECT_EQ(flags, QVXSetup::DISABLE_NEXT);
    EXPECT_EQ(text, "Performing flow alignment.\n抽出");
    std::string instruction;
    // Page 2 waits for a withdrawal, so an injection is reported directly; Report would have
    // picked the matching code.
    EXPECT_EQ(step.OnDeviceError(Controller::STATUS_STROKE_INJECTION, 16, instruction),
              QVXSetup::ACTION_ENTER_AGAIN);
    EXPECT_EQ(step.EffortCount(), 0);
    EXPECT_DOUBLE_EQ(step.StrokeStats().at(0).volume, 0.0);
}

TEST_F(QVXFlowSetupTest, RejectedStrokesAreAskedToBeRepositionedAndDoNotCount)
{
    Begin(false);
    AlignByHand();
    ASSERT_TRUE(Enter(8));
    EXPECT_EQ(flags, QVXSetup::DISABLE_BACK | QVXSetup::DISABLE_NEXT);
    const double target = step.TargetFlows().at(0);
    // Each stroke breaks one rule alone. The first has full volume and the exact flow, so only its
    // data value rejects it; the second moves 2.22 L, under three quarters of 3 L (2.25 L); the
    // third is full but 30 % too fast.
    struct Case
    {
        std::vector<FLOW_CAL_PNT> points;
        int data;
        std::string text;
    } cases[] = {
        {Stroke(true, target, SYRINGE_L), Controller::PARAM_STARTED_TOO_SOON,
         "Stroking started too soon!\nReposition syringe for withdrawal."},
        {Stroke(true, target, 0.74 * SYRINGE_L), 16, "Volume too low!\nReposition syringe for withdrawal."},
        {Stroke(true, 1.3 * target, SYRINGE_L), 16,
         "Flow not close enough to guideline!\nReposition syringe for withdrawal."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A rejection keeps the step on page 8 with its effort count at zero, so the next case can
        // start from the same state.
        EXPECT_EQ(Report(c.points, c.data), QVXSetup::ACTION_NONE);
        EXPECT_EQ(lastInstruction, c.text);
        EXPECT_EQ(step.EffortCount(), 0);
        EXPECT_EQ(current, 8);
    }
    // Within 15 % of the guideline and three quarters of the syringe.
    EXPECT_EQ(Report(Stroke(true, 1.14 * target, 0.76 * SYRINGE_L)), QVXSetup::ACTION_NEXT);
    EXPECT_EQ(current, 9);
}

TEST_F(QVXFlowSetupTest, AnAlignmentStrokeIsNeverTooSmallAndTheLungIsNeverOffItsGuideline)
{
    Begin(false);
    ASSERT_TRUE(Enter(2));
    // Half the syringe at the alignment target: accepted.
    EXPECT_EQ(Report(Stroke(true, step.TargetFlows().at(0), 0.5 * SYRINGE_L)), QVXSetup::ACTION_NEXT);

    // The same step is started again, now with the lung, to show that the guideline check depends
    // on that setting.
    Begin(true);
    ASSERT_TRUE(Enter(2));
    // Twice the target with the lung: no guideline check.
    EXPECT_EQ(Report(Stroke(true, 2.0 * step.TargetFlows().at(0), SYRINGE_L)), QVXSetup::ACTION_NEXT);
    EXPECT_EQ(current, 3);
}

TEST_F(QVXFlowSetupTest, ThreeEffortsPerTargetStoreTheirMeansAndPassThroughToTheResults)
{
    // Set before Begin, and read by AlignByHand too, which then performs three alignment efforts.
    registry.numEfforts = 3;
    Begin(false);
    AlignByHand();
    ASSERT_TRUE(Enter(8));
    const std::vector<double> targets = step.TargetFlows();
    ASSERT_EQ(targets.size(), 4u);
    // Volumes of 2.9, 3.0 and 3.1 L at each target: their mean is stored.
    for (size_t target = 0; target < targets.size(); ++target)
        for (int effort = 0; effort < 3; ++effort)
        {
            const double volume = SYRINGE_L + 0.1 * (effort - 1);
            ASSERT_EQ(current, int(8 + 2 * target));
            // The count covers finished efforts of the current target only, so it is back at 0
            // when the next target's page opens.
            EXPECT_EQ(step.EffortCount(), effort);
            Report(Stroke(true, targets[target], volume));
            // Only the second effort's text is checked: its withdrawal was just accepted, and the
            // injection page now asks for a repeat.
            if (effort == 1)
            {
                EXPECT_EQ(text, "Shape table generation (follow guidelines closely)\nINJECT again") << target;
            }
            // The first two injections return to the withdrawal page and the third moves on to the
            // next target, or after the fourth target past the unused shape pages to the results.
            const int action = Report(Stroke(false, targets[target], volume));
            EXPECT_EQ(action,
                      effort < 2 ? QVXSetup::ACTION_ACCEPT_AND_ENTER_PREVIOUS : QVXSetup::ACTION_NEXT);
        }
    ASSERT_EQ(current, QVXFlowSetup::RESULTS_PAGE);
    // Four targets with two strokes each give eight entries. The mean of 2.9, 3.0 and 3.1 is 3.0;
    // the tolerance allows for rounding in the sum.
    for (size_t stroke = 0; stroke < 8; ++stroke)
        EXPECT_NEAR(step.StrokeStats()[stroke].volume, SYRINGE_L, 1e-9) << stroke;
    EXPECT_TRUE(step.IsComplete());
    EXPECT_EQ(step.ShapeTable().GetSize(), 4097);
    // The table's centre entry holds no transfer factor (no flow at 0 V):
    // the chart plots every other one.
    EXPECT_DOUBLE_EQ(step.ShapeTable().GetPointY(2048), 0.0);
    EXPECT_EQ(step.ResultsPnl()->ShownPointCount(), 4096);
    EXPECT_DOUBLE_EQ(step.ResultsPnl()->StfAxisMin(), 0.8);
    EXPECT_GE(step.ResultsPnl()->StfAxisMax(), 1.1);
    EXPECT_EQ(step.InsShape().stf.size(), 4u);
    // Checks that the colour agrees with the verdict, whichever verdict these strokes give.
    EXPECT_EQ(colour, step.HasFailed() ? QVXSetup::FAILED_RED : QVXSetup::PASSED_GREEN);
    step.ResultsPnl()->resize(560, 420);
    QVXSaveScreen(*step.ResultsPnl(), "ProvisorFlowResultsPanel");

    // What is stored is what the report reads back.
    step.StoreToDevice();
    QVXCalLog report;
    step.ReportResults(report);
    // Header, syringe, two alignments of four rows, then three sections of
    // eight rows.
    ASSERT_EQ(report.Rows().size(), 1u + 1u + 2u * 5u + 3u * 9u);
    EXPECT_EQ(report.Rows()[1].value, "3.0");
    // Rows 0 to 11 are the header, the syringe and the alignments, and row 12 is the first
    // section's heading. Withdrawals follow in 13 to 16 with negative flows, injections in 17 to
    // 20. The third section's heading is row 30, so row 31 is its first value.
    EXPECT_EQ(report.Rows()[13].label, QVXFormat("   %.3f L/S", -targets[0]));
    EXPECT_EQ(report.Rows()[17].label, QVXFormat("   %.3f L/S", targets[0]));
    EXPECT_EQ(report.Rows()[31].min, "0.8000");
}

TEST_F(QVXFlowSetupTest, AReportFromTheOlderThreeRateValuesOrWithoutStrokes)
{
    step.Start(0, &registry, &boss, &window);
    boss.SetDevSpecDateTime(0, HWS_FlowSetupDate, QVXOleDateTime(2026, 12, 1, 9, 0, 0));
    boss.SetDevSpecDouble(0, HWS_FSTSyringeVol, 3.0);
    // As the unit's memory gives a list back: padded with zeros.
    boss.SetDevSpecIntArray(0, HWS_FSTTargFlows, {0, 0, 0, 0, 0});
    QVXCalLog alignmentOnly;
    step.ReportResults(alignmentOnly);
    // Target flows that are all zero count as no strokes, leaving 1 + 1 + 2 * 5 = 12 rows and no
    // stroke sections.
    EXPECT_EQ(alignmentOnly.Rows().size(), 12u);

    for (int rate = 0; rate < 3; ++rate)
    {
        // Relies on the three rates' setting ids following one another from the slow one.
        boss.SetDevSpecDouble(0, HWS_FSTInspSlowStrokeVol + rate, 3.0);
        boss.SetDevSpecDouble(0, HWS_FSTExpSlowStrokeVol + rate, 3.0);
        boss.SetDevSpecDouble(0, HWS_FSTInspSlowStrokeV + rate, 0.5 * (rate + 1));
        boss.SetDevSpecDouble(0, HWS_FSTExpSlowStrokeV + rate, 0.5 * (rate + 1));
    }
    QVXCalLog older;
    step.ReportResults(older);
    // Each section is a heading and six rows, three withdrawals and three injections. The flows in
    // the labels below were not written by this test, as the stored target list is still all
    // zeros.
    ASSERT_EQ(older.Rows().size(), 12u + 3u * 7u);
    EXPECT_EQ(older.Rows()[12].label, "Vol (L)");
    EXPECT_EQ(older.Rows()[13].label, "   -0.200 L/S");
    EXPECT_EQ(older.Rows()[15].label, "   -3.750 L/S");
    EXPECT_EQ(older.Rows()[16].label, "   0.200 L/S");
}

TEST_F(QVXFlowSetupTest, ATargetTableOfAnotherSizeThanTheRatesStopsThePage)
{
    // The Direct Connect pneumotach of type 57 has five targets, its rates
    // with the lung nine.
    QVXFlowSetup directConnect(QVXFlowSetup::DIRECT_CONNECT);
    registry.nHardwareType = 57;
    registry.usingMechLung = true;
    directConnect.Start(0, &registry, &boss, &window);
    std::string instruction;
    COLORREF shade = 0;
    QWidget* shown = nullptr;
    int disabled = 0;
    ASSERT_TRUE(directConnect.EnterPage(0, disabled, instruction, shade, shown));
    EXPECT_EQ(instruction,
              "Enter volume of syringe to be used.\nConnect a Direct Connect pneumotach and fully "
              "inject the syringe.");
    directConnect.LeavePage(0, false);
    // Hides the fixture's capture of the same name, so the expected message is collected here
    // instead of failing the test in TearDown.
    QVXCapturedReports reports;
    EXPECT_FALSE(directConnect.EnterPage(8, disabled, instruction, shade, shown));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Disagreement on number of strokes to perform!"});
    // TearDown stops only the fixture's own step, so this one is stopped here.
    directConnect.StopController();
}

// The syringe, the efforts and the lung confirmed on the entry page are the
// technician's, also at the program's defaults: a later default never
// replaces them. Leaving the page by Cancel confirms nothing.
TEST_F(QVXFlowSetupTest, EntryPageValuesConfirmedAtTheirDefaultsStayChoicesThroughRestarts)
{
    const std::string provisorKey = "SoftWare\\Velorant\\Provisor";
    const char* const names[] = {"SyringeVol", "NumEfforts", "UsingMechLung"};
    registry.syringeVol = 3.0;
    registry.numEfforts = 3;
    step.Start(0, &registry, &boss, &window);
    ASSERT_TRUE(Enter(0));
    // Leaving with true is the Cancel case: even after Store, none of the three values may be
    // recorded as a choice.
    step.LeavePage(0, true);
    registry.Store();
    for (const char* name : names)
        EXPECT_FALSE(QVXIsRecordedAsChoice(provisorKey, name)) << name;

    Begin(false);
    registry.Store();
    QVXProvisorRegistry restarted;
    restarted.Load();
    // Loading and storing in a fresh object stands for a restart. The values equal the defaults,
    // so only a mark kept through Load can still tell them from untouched ones.
    restarted.Store();
    for (const char* name : names)
        EXPECT_TRUE(QVXIsRecordedAsChoice(provisorKey, name)) << name;
}

TEST_F(QVXFlowSetupTest, TheEntryPanelStepsTheSyringeByATenthAndShowsTheKeyboardOnlyForTheType30Family)
{
    // 49 is of the type-30 family, 41 of the type-40 one.
    for (int type : {41, 49})
    {
        SCOPED_TRACE(type);
        registry.nHardwareType = type;
        Begin(false);
        step.EntryPnl()->resize(500, 400);
        // A child widget reports itself visible only while its parent is shown, so the panel must
        // be shown before the keyboard is checked.
        step.EntryPnl()->show();
        EXPECT_EQ(step.EntryPnl()->Keyboard()->isVisible(), type == 49);
        step.EntryPnl()->hide();
    }
    QVXFlowSetupPnl& entry = *step.EntryPnl();
    EXPECT_EQ(entry.SyringeEdit()->text().toStdString(), "3.0");
    entry.OnSyringeSpin(1);
    EXPECT_DOUBLE_EQ(registry.syringeVol, 3.1);
    // A hundred steps of 0.1 from 3.1 would reach 13.1, so the value stops at 10.0; a hundred back
    // down would reach 0.0 and stops at 1.0.
    entry.OnSyringeSpin(100);
    EXPECT_DOUBLE_EQ(registry.syringeVol, 10.0);
    entry.OnSyringeSpin(-100);
    EXPECT_DOUBLE_EQ(registry.syringeVol, 1.0);
    entry.EffortsEdit()->SetEditVal(4);
    EXPECT_EQ(registry.numEfforts, 4);
    entry.MechLungCheck()->setChecked(true);
    EXPECT_TRUE(registry.usingMechLung);
}

TEST(QVXFlowCalGraphTest, ALongStrokeWrapsWithABreakAndARejectedEffortLeavesTheOthers)
{
    QVXFlowCalGraph graph;
    graph.SetupVolumeGraph({0xFF00FF}, 1.0, 3.0, {1.0});
    EXPECT_DOUBLE_EQ(graph.GetTimeMax(), 3.0);
    EXPECT_DOUBLE_EQ(graph.GetVolumeMax(), 4.0);
    EXPECT_FALSE(graph.Set(1).shown);
    graph.BeginStroke(0, true);
    EXPECT_TRUE(graph.Set(1).shown);
    auto add = [&](double time, double volume)
    {
        FLOW_CAL_PNT point;
        point.time = time;
        point.volume = volume;
        graph.AddStrokePoint(0, point);
    };
    // The time axis is 3 s long, so the sample at 3.5 s wraps to 0.5. Its volume is replaced by a
    // hole to break the line there, and drawing resumes with the sample at 4.0 s, placed at 1.0.
    for (double time : {0.0, 1.0, 2.0, 3.5, 4.0})
        add(time, -time);
    const QVXFlowCalGraph::Line& trace = graph.Set(2);
    ASSERT_EQ(trace.x.size(), 5u);
    EXPECT_DOUBLE_EQ(trace.x[3], 0.5);
    EXPECT_EQ(trace.y[3], graph.Hole());
    EXPECT_DOUBLE_EQ(trace.x[4], 1.0);
    EXPECT_DOUBLE_EQ(trace.y[4], -4.0);
    graph.EndEffort(0);

    add(0.0, 0.0);
    add(1.0, -1.0);
    // Drops only the two samples added since EndEffort. The six left are the first effort's five
    // and the hole that closed it.
    graph.ClearLastEffort(0);
    // The accepted effort and its closing break stay.
    EXPECT_EQ(graph.Set(2).x.size(), 6u);
    EXPECT_EQ(graph.Set(2).y.back(), graph.Hole());
}

TEST(QVXFlowCalPnlTest, EveryRowHeadingOfTheAlignmentTablesShowsWhole)
{
    // Qt needs an application object before any widget is created, and this test has no fixture to
    // provide one.
    QVXEnsureApplication();
    QVXFlowCalPnl panel;
    panel.resize(640, 360);
    panel.show();
    panel.SetupAlignment(false, {0.5}, {true}, {true}, 7.0, QVXFlowSetupTables::PINK, 4.0,
                         QVXFlowSetupTables::NAVY, 0.1, 1.0);
    const std::vector<std::vector<std::string>> headings{
        {"Low Flow Gain", "Hi Flow Offset", "Hi Flow Gain", "Phase Diff"}, {"Low Flow V", "High Flow V"}};
    const QVXVTKSpreadSheet* tables[] = {panel.AlignmentTable(), panel.StrokeTable()};
    for (size_t table = 0; table < 2; ++table)
    {
        const QVXVTKSpreadModel& sheet = tables[table]->Sheet();
        // Row 0 lies above the headings, hence the offset of one.
        for (size_t row = 0; row < headings[table].size(); ++row)
            EXPECT_EQ(sheet.CellAt(0, int(row) + 1)->text, headings[table][row]);
        // The width the view itself asks to paint the column whole: the
        // cells' margins and the grid line beside the text.
        const QAbstractItemView& view = *tables[table];
        // QTableView makes sizeHintForColumn protected while QAbstractItemView keeps it public, so
        // it is called through the base reference; being virtual, it still runs the table's own
        // version.
        EXPECT_GE(tables[table]->columnWidth(0), view.sizeHintForColumn(0)) << headings[table].front();
    }
    QVXSaveScreen(panel, "ProvisorFlowAlignmentHeadings");
}
