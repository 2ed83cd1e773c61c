/*
 * Drives an SVC screen with the status and data messages of a test controller and checks what it
 * shows, files, plots and stores. Each test opens the screen, gives it a controller and then posts
 * messages in the order a manoeuvre would send them. Points go into the controller's trace before
 * a data message names them, and a result is completed before the status that returns the screen
 * to waiting. The checks read the widgets as well as the visit, the settings and the captured
 * message boxes, which the tests reach through the fixture. Message boxes gather over a whole
 * test, so later checks see earlier ones too.
 */
#include "QVXPFScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedReports.h"
#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXSVCCtrl.h"
#include "QVXResComboBox.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace pftests;

namespace
{
// STATUS is posted with a state and a substate, DATA_READY with the number of points stored so far
// and a flag.
constexpr uint32_t STATUS = QVXTestController::MSG_STATUS;
constexpr uint32_t DATA_READY = QVXTestController::MSG_DATA_READY;

class QVXSVCDlgTest : public ScreenTest<SVCScreen>
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Set before any test opens the screen, so the grid's columns don't hang on the defaults.
        // VC comes first, and the filing test relies on finding it in grid column 2.
        settings.SVCDlg.nColVarID = {QVXSVCEffort::VCSVC, QVXSVCEffort::ICSVC, QVXSVCEffort::ERVSVC, -1, -1};
    }

    // Passing false opens the visit as an older one, which the screen offers for review only. The
    // controller is handed over after opening in both cases.
    std::unique_ptr<SVCScreen> OpenWithController(bool newest = true)
    {
        auto screen = Open(newest);
        screen->GiveController();
        return screen;
    }

    // A manoeuvre as the worker runs it: it begins, its points are stored,
    // it completes.
    void RunManoeuvre(SVCScreen& screen)
    {
        // A second run in the same test thus comes a minute after the first on the test clock.
        m_wall->Advance(std::chrono::minutes(1));
        screen.Post(STATUS, 12, 33);
        screen.Post(STATUS, 12, 25);
        const QVXSVCSourceData trace = SVCManoeuvre();
        // The points must be stored before DATA_READY names them, because a count above what is
        // stored draws nothing.
        screen.Fill(trace);
        screen.Post(DATA_READY, uintptr_t(trace.GetTracePointCount()), 0);
        // The result has to be there before the waiting status. A manoeuvre that reaches STATUS 0
        // without one ends with nothing filed.
        screen.Complete(trace);
        screen.Post(STATUS, 0, 32);
    }

    std::string Status(SVCScreen& screen) { return screen.StatusBox()->toPlainText().toStdString(); }
};
} // namespace

TEST_F(QVXSVCDlgTest, TheControllersStatusesStepTheScreenThroughAManoeuvre)
{
    auto screen = OpenWithController();
    EXPECT_EQ(Status(*screen), "Press Start button to START test.");
    EXPECT_FALSE(screen->LiveGraph()->isVisible());

    // This one status is enough to move a waiting screen into a running manoeuvre, without the
    // 12/33 that RunManoeuvre posts first.
    screen->Post(STATUS, 12, 25);
    EXPECT_TRUE(screen->IsRunning());
    EXPECT_EQ(screen->StartButton()->text(), "Stop");
    EXPECT_FALSE(screen->ZeroFlowButton()->isVisible());
    EXPECT_TRUE(screen->LiveGraph()->isVisible());
    EXPECT_EQ(Status(*screen), "Perform normal tidal breathing...");
    screen->Post(STATUS, 11, 0);
    EXPECT_EQ(Status(*screen), "Perform an SVC - Inspire and expire fully.");

    // Too few breaths: refused, nothing filed; the controller waits again.
    screen->Post(STATUS, 8, 0);
    EXPECT_FALSE(screen->LiveGraph()->isVisible());
    // The refusal has already hidden the live graph, but this status is what brings the Start
    // prompt and the zero flow button back.
    screen->Post(STATUS, 0, 32);
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_TRUE(screen->ZeroFlowButton()->isVisible());
    EXPECT_EQ(Status(*screen), "Press Start button to START test.");
    EXPECT_EQ(visit.visit.GetSVCEfforts().GetCount(), 0);

    // Automatic zeroing while waiting; an unknown zeroing substate is a fault.
    QVXCapturedReports faults;
    screen->Post(STATUS, 96, 32);
    EXPECT_EQ(Status(*screen), "Zeroing flowmeter ...");
    screen->Post(STATUS, 96, 16);
    screen->Post(STATUS, 96, 17);
    screen->Post(STATUS, 96, 5);
    // Substates 32, 16 and 17 went through the same path, so a single message shows that 5 alone
    // was reported.
    EXPECT_EQ(faults.Messages(), std::vector<std::string>{"Invalid auto zero flow substate: 5."});

    screen->Post(STATUS, 12, 25);
    // A timeout ends the run by itself: the screen stops running with no STATUS 0 after it.
    screen->Post(STATUS, 24, 0);
    EXPECT_FALSE(screen->IsRunning());
    // The list holds the boxes of the whole test in order, from the refused effort to the timeout,
    // so an extra box from any step would fail here.
    EXPECT_EQ(messages.BoxTexts(), (std::vector<std::string>{"Invalid Effort", "Flow offset is out of range.",
                                                             "Communication Error:  Timed Out"}));
}

TEST_F(QVXSVCDlgTest, OnlyStoredPointsNamedWithoutAFlagAreDrawnLive)
{
    auto screen = OpenWithController();
    screen->Post(STATUS, 12, 25);
    const QVXSVCSourceData trace = SVCManoeuvre();
    QVXSVCSourceData firstTen;
    // Ten points are stored, which makes 4 and 10 valid counts below and 11 one too many.
    for (int point = 0; point < 10; ++point)
        firstTen.AddTracePoint({trace.GetValue(CHAN_Volume, point), trace.GetValue(CHAN_Time, point)});
    screen->Fill(firstTen);

    // Four points are stored, so it is the flag of 1 that keeps them from being drawn.
    screen->Post(DATA_READY, 4, 1);
    EXPECT_EQ(screen->LivePointsDrawn(), 0);
    // More points than are stored.
    screen->Post(DATA_READY, 11, 0);
    // The message is dropped whole. It is not cut down to the ten points that exist.
    EXPECT_EQ(screen->LivePointsDrawn(), 0);
    screen->Post(DATA_READY, 4, 0);
    EXPECT_EQ(screen->LivePointsDrawn(), 4);
    // A message the screen was late for: the points before it are drawn too.
    screen->Post(DATA_READY, 10, 0);
    // The count is a running total, not an increment: 4 and then 10 leave 10 points drawn, not 14.
    EXPECT_EQ(screen->LivePointsDrawn(), 10);
    // A restarted trace starts the live graph afresh.
    screen->Post(STATUS, 12, 33);
    EXPECT_EQ(screen->LivePointsDrawn(), 0);
}

TEST_F(QVXSVCDlgTest, AFinishedManoeuvreIsFiledListedPlottedAndStored)
{
    auto screen = OpenWithController();
    RunManoeuvre(*screen);

    QVXSVCEffortsCollection& efforts = visit.visit.GetSVCEfforts();
    // The effort and its stage's best-of.
    ASSERT_EQ(efforts.GetCount(), 2);
    // Item 0 is the manoeuvre itself; the best-of follows it.
    const QVXPFEffort* filed = efforts.GetItem(0);
    EXPECT_NEAR(filed->GetVariable(QVXSVCEffort::VCSVC), QVXAnalyzerScenario::SVC_VITAL_CAPACITY, 0.05);
    EXPECT_NEAR(filed->GetVariable(QVXSVCEffort::ICSVC), QVXAnalyzerScenario::SVC_INSPIRATORY_CAPACITY, 0.1);
    EXPECT_EQ(visit.visit.GetVisitLog().GetItemAs(visit.visit.GetVisitLog().GetCount() - 1)->GetText(),
              "IDS_SVC");
    const int row = screen->GetEffortRow(0);
    // Stops here if the effort has no row below the first, since the cell check needs a real one.
    ASSERT_GT(row, 0);
    EXPECT_EQ(screen->Grid()->GetCellText(2, row), "4.00");
    // Two items are filed but one curve is plotted, so the best-of adds none of its own.
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    EXPECT_GE(filed->GetGraphColorIndex(), 0);
    EXPECT_FALSE(screen->LiveGraph()->isVisible());
    // The effort and its best-of are stored together in one go, not one store for each.
    EXPECT_EQ(stores, 1);
    EXPECT_FALSE(screen->IsRunning());
    // Beside the grid nothing of the live trace is left.
    EXPECT_EQ(UnpaintedPixels(*screen->ReviewGraphControl()), 0);
    EXPECT_EQ(UnpaintedPixels(*screen->LiveGraph()), 0);
    QVXSaveScreen(*screen, "QVXSVCDlgFiled");
}

// A manoeuvre the controller ended at the longest time its trace stores
// says so with its end: filed, or refused with why.
TEST_F(QVXSVCDlgTest, AManoeuvreEndedAtTheLongestStoredTimeSaysWhyWithItsEnd)
{
    // The text ends with a space because the outcome is appended to it in the same box.
    const std::string stopped =
        "The effort was stopped at 327 seconds, the longest time an effort can be stored. ";
    auto screen = OpenWithController();
    screen->Post(STATUS, 12, 25);
    // The early stop shows no box of its own. Its reason is held until the outcome is known, which
    // is why one box is expected after the refusal.
    screen->Post(STATUS, 10, 327);
    screen->Post(STATUS, 8, 0);
    screen->Post(STATUS, 0, 32);
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{stopped + "Invalid Effort: fewer than four breaths were recorded."});
    EXPECT_EQ(visit.visit.GetSVCEfforts().GetCount(), 0);

    m_wall->Advance(std::chrono::minutes(1));
    screen->Post(STATUS, 12, 25);
    const QVXSVCSourceData trace = SVCManoeuvre();
    screen->Fill(trace);
    screen->Post(DATA_READY, uintptr_t(trace.GetTracePointCount()), 0);
    // Posted before the result is completed, so that the filing message can still begin with the
    // reason.
    screen->Post(STATUS, 10, 327);
    screen->Complete(trace);
    screen->Post(STATUS, 0, 32);
    EXPECT_EQ(messages.BoxTexts().back(), stopped + "It has been filed.");
    // The refused manoeuvre left nothing behind, so these two are the second one's effort and its
    // best-of.
    EXPECT_EQ(visit.visit.GetSVCEfforts().GetCount(), 2);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->StartButton()->text(), "Start");
    // One box for each manoeuvre, with the reason and the outcome joined.
    EXPECT_EQ(messages.BoxTexts().size(), 2u);
}

TEST_F(QVXSVCDlgTest, AStageResultOfTheFirstStageSetsTheBaselineICAndAMiddleStageGivesAFurtherResult)
{
    visit.visit.SetKeepStageKind(false);
    auto screen = OpenWithController();
    RunManoeuvre(*screen);
    // The first stage's best-of is the reference: its IC is the baseline.
    QVXSVCEffortsCollection& efforts = visit.visit.GetSVCEfforts();
    // The pointer is used in the next check, so the test must stop here if no reference was made.
    ASSERT_NE(efforts.GetKind2Effort(), nullptr);
    EXPECT_NEAR(screen->ReviewGraphControl()->SVC().baselineIC,
                efforts.GetKind2Effort()->GetVariable(QVXSVCEffort::ICSVC), 1e-9);

    // The challenge stage's best-of would be a plain stage result.
    screen->StageList()->setCurrentIndex(1);
    // The handler is called directly, so the new stage is in force before the second manoeuvre
    // runs.
    screen->OnStageSelChange();
    RunManoeuvre(*screen);
    // The further result is added after the effort it comes from, so it is the last item.
    EXPECT_EQ(efforts.GetItem(efforts.GetCount() - 1)->GetEffortTypeID(), QVXPFEffort::KindChallenge);
}

TEST_F(QVXSVCDlgTest, BackDuringAManoeuvreEndsItAndAnIdleBackCloses)
{
    auto screen = OpenWithController();
    screen->Post(STATUS, 12, 25);
    screen->OnBack();
    EXPECT_TRUE(screen->isVisible());
    // Back only asks for the end. The screen stays open and running until the controller answers
    // with STATUS 0.
    EXPECT_TRUE(screen->IsRunning());
    // Ended without a result: the grid shows again, not the stopped trace.
    screen->Post(STATUS, 0, 32);
    EXPECT_FALSE(screen->LiveGraph()->isVisible());
    EXPECT_TRUE(screen->Grid()->isVisible());
    // The same call now closes the screen, because no manoeuvre is running any more.
    screen->OnBack();
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(QVXSVCDlgTest, StoredGraphPropertiesOfAnotherSizeAreIgnoredAndFullOnesWrittenBack)
{
    // One byte short of the 500 that are written back below, so the stored block must be passed
    // over, not partly read.
    settings.SVCDlg.GraphProps.assign(499, 0xFF);
    auto screen = OpenWithController();
    // Defaults, with the axes named.
    EXPECT_TRUE(screen->ReviewGraphControl()->GetShowAxisTitles());
    screen->OnBack();
    EXPECT_EQ(settings.SVCDlg.GraphProps.size(), 500u);
    // The live graph's properties are written on closing as well, although the test never set
    // them.
    EXPECT_EQ(settings.SVCDlg.RTGraphProps.size(), 500u);
}

TEST_F(QVXSVCDlgTest, AnOlderVisitOpensForReviewOnlyAndItsEffortsStillPlot)
{
    {
        // The inner block destroys the first screen before the second opens. The filed effort
        // lives on in the visit, where the review finds it.
        auto screen = OpenWithController();
        RunManoeuvre(*screen);
        screen->OnBack();
    }
    auto screen = OpenWithController(false);
    EXPECT_FALSE(screen->StartButton()->isVisible());
    EXPECT_FALSE(screen->StatusBox()->isVisible());
    EXPECT_FALSE(screen->StageList()->isVisible());
    const int row = screen->GetEffortRow(0);
    ASSERT_GT(row, 0);
    // Plotting during review is started by clicking a cell in the effort's row.
    screen->Grid()->ClickCell(2, row);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    // Covers both screens: neither the manoeuvre nor the review, which also gets a controller, may
    // raise a box.
    EXPECT_TRUE(messages.BoxTexts().empty());
}
