/*
 * Drives the MVV screen without an instrument: each test fills a visit, opens the screen over it
 * and hands it finished breathing or controller status codes in place of a live collection. What
 * comes back is read from three sides: the grid's cells, the efforts held by the visit, and the
 * texts and graphs on the screen. Since an effort's index in the collection is not its grid row,
 * the tests translate with GetEffortRow or GetRowEffortIndex before they touch a cell.
 */
#include "QVXPFScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXMVVCtrl.h"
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
class QVXMVVDlgTest : public ScreenTest<MVVScreen>
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // MVV stands first in the list, so the tests find it in grid column 2, right after the
        // tick in column 1.
        settings.MVVDlg.nColVarID = {QVXMVVDlg::VAR_MVV, 49, 50, -1, -1};
    }
};
} // namespace

// The string is read from its end: "10" gives the line of '0' first, then that of '1'. An unknown
// code such as 'x' still gets a line, " ?", and line breaks stand only between lines.
TEST(QVXMVVCodeMessageTest, CodesBecomeLinesLastCodeFirst)
{
    struct Case
    {
        const char* codes;
        const char* message;
    } cases[] = {
        {"0", " MVV12/MVV6 Below 0.8"},
        {"10", " MVV12/MVV6 Below 0.8\n Maneuver Time Below 6 Seconds"},
        {"1x", " ?\n Maneuver Time Below 6 Seconds"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVXMVVDlg::CodeMessage(test.codes), test.message) << test.codes;
}

TEST_F(QVXMVVDlgTest, AnOlderVisitOpensForReviewOnly)
{
    visit.FileMVV(At(9, 0), 120.0, true);
    auto screen = Open(false);
    EXPECT_TRUE(screen->StartButton()->isHidden());
    EXPECT_TRUE(screen->StatusBox()->isHidden());
    EXPECT_TRUE(screen->CounterBox()->isHidden());
    EXPECT_TRUE(screen->StageList()->isHidden());
    // With no controller there is nothing that could start a collection, whatever the widgets
    // show.
    EXPECT_EQ(screen->GetTestController(), nullptr);
    // The stored effort is listed with its MVV.
    const int row = screen->GetEffortRow(visit.MVVEfforts().GetCount() - 1);
    // Stops the test before a cell is read from a row that was not found.
    ASSERT_GT(row, 0);
    EXPECT_EQ(screen->Grid()->GetCellText(2, row), "120");
}

TEST_F(QVXMVVDlgTest, TheBestEffortOfItsStageIsTickedAloneAndBecomesTheStageResult)
{
    // 1.5 L at 40 breaths a minute: about 60 L/min.
    const QVXMVVEffort breathing = MVVBreathing(1.5, 1.5, 12.0);
    struct Case
    {
        const char* name;
        double earlierVentilation;
        bool newTicked;
    } cases[] = {
        {"better than before", 50.0, true},
        {"not the best", 500.0, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case has its own visit, so the effort filed by the first case cannot compete in the
        // second. It is declared before the context and the screen, and therefore outlives both.
        PFVisit mvvVisit;
        mvvVisit.FileMVV(At(9, 0), test.earlierVentilation, true);
        // The earlier one is the stage's result so far.
        int first = -1, second = -1;
        mvvVisit.visit.SelectStageEffort(PF_TEST_TYPE_MVV, mvvVisit.MVVEfforts().GetCount() - 1,
                                         QVXPFEffort::KindPre, first, second);
        QVXTestScreenContext context = ContextFor(mvvVisit, settings);
        MVVScreen screen(context);
        screen.SetAvailableArea(QRect(0, 0, 800, 600));
        screen.OnInitDialog();
        QVXMVVEffortsCollection& efforts = mvvVisit.MVVEfforts();
        const int earlier = efforts.GetCount() - 1;
        screen.Complete(breathing);

        const int newest = efforts.GetCount() - 1;
        // Exactly one effort was added, at the end, so the index kept in "earlier" still names the
        // same effort.
        ASSERT_EQ(newest, earlier + 1);
        // The tolerance leaves 57 to 63, well above the 50 of the first case and far below the 500
        // of the second.
        EXPECT_NEAR(efforts.GetItem(newest)->GetVariable(QVXMVVEffort::MVV), 60.0, 3.0);
        const int newRow = screen.GetEffortRow(newest);
        const int earlierRow = screen.GetEffortRow(earlier);
        ASSERT_GT(newRow, 0);
        EXPECT_EQ(screen.Grid()->GetCellText(1, newRow), test.newTicked ? "1" : "0");
        EXPECT_EQ(screen.Grid()->GetCellText(1, earlierRow), test.newTicked ? "0" : "1");
        // The tick is checked twice, as the grid's text and as the effort's own flag, because the
        // two could drift apart.
        EXPECT_EQ(efforts.GetItem(newest)->IsSelected(0), test.newTicked);
        EXPECT_EQ(efforts.GetItem(earlier)->IsSelected(0), !test.newTicked);
        // The first stage's result is the reference effort.
        if (test.newTicked)
        {
            EXPECT_EQ(efforts.GetItem(newest)->GetEffortTypeID(), QVXPFEffort::KindPre);
        }
        // The new effort is on the review graph in its row's colour.
        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 1);
        ASSERT_GE(efforts.GetItem(newest)->GetGraphColorIndex(), 0);
        EXPECT_EQ(screen.Grid()->GetBackColor(2, newRow), efforts.GetItem(newest)->GetGraphColor());
    }
}

TEST_F(QVXMVVDlgTest, NothingOfTheLiveTraceIsLeftBesideTheGrid)
{
    auto screen = Open();
    screen->Complete(MVVBreathing(1.5, 1.5, 12.0));
    // Makes sure an effort is drawn, so that the pixel counts below are not taken from an empty
    // review graph.
    ASSERT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    EXPECT_EQ(UnpaintedPixels(*screen->ReviewGraphControl()), 0);
    EXPECT_EQ(UnpaintedPixels(*screen->LiveGraph()), 0);
    QVXSaveScreen(*screen, "QVXMVVDlgFiled");
}

// Five seconds is under the limit of six, yet the effort is kept: one effort in the visit, one
// store, and the finding in the status box instead of a message box.
TEST_F(QVXMVVDlgTest, AShortManoeuvreIsFiledStoredAndItsFindingShownInRed)
{
    auto screen = Open();
    screen->Complete(MVVBreathing(1.5, 1.5, 5.0));
    ASSERT_EQ(visit.MVVEfforts().GetCount(), 1);
    EXPECT_EQ(screen->StatusBox()->toPlainText(), " Maneuver Time Below 6 Seconds");
    EXPECT_EQ(screen->StatusBox()->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(stores, 1);
    // The live graph's volume axis is sized from the new effort's trace.
    EXPECT_NEAR(screen->LiveGraph()->LiveState().previousVolumeRange, 1.5, 0.01);
    EXPECT_TRUE(messages.BoxTexts().empty()) << ::testing::PrintToString(messages.BoxTexts());
}

// A collection the controller ended at the longest time its trace stores
// says so with its end: refused with why, or filed.
TEST_F(QVXMVVDlgTest, ACollectionEndedAtTheLongestStoredTimeSaysWhyWithItsEnd)
{
    const std::string stopped =
        "The effort was stopped at 327 seconds, the longest time an effort can be stored. ";
    auto screen = Open();
    screen->Status(QVXTestController::STATUS_LONGEST_EFFORT, 327);
    screen->Status(QVXTestController::STATUS_INVALID_EFFORT, 0);
    EXPECT_EQ(visit.MVVEfforts().GetCount(), 0);
    screen->Status(QVXTestController::STATUS_LONGEST_EFFORT, 327);
    screen->Complete(MVVBreathing(1.5, 1.5, 12.0));
    EXPECT_EQ(visit.MVVEfforts().GetCount(), 1);
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{stopped + "Invalid Effort: fewer than five breaths were recorded.",
                                        stopped + "It has been filed."}));
}

TEST_F(QVXMVVDlgTest, FoldingTheLastStageLeavesTheGridsLastRowAsItWas)
{
    // MVV efforts have no best-of rows: the last row is a measured effort.
    visit.FileMVV(At(9, 0), 100.0, false);
    visit.StartStage(2, At(9, 30));
    visit.FileMVV(At(9, 40), 90.0, false);
    visit.FileMVV(At(9, 45), 95.0, false);
    auto screen = Open();
    QVXEffortGrid& grid = *screen->Grid();
    const int last = grid.GetRowCount();
    int postRow = -1;
    // Stage headings have no effort index. The loop keeps the last one it meets, which makes it
    // Post and not an earlier stage.
    for (int row = 3; row <= last; ++row)
        if (screen->GetRowEffortIndex(row) == -1)
            postRow = row;
    ASSERT_EQ(grid.GetCellText(1, postRow), "[-] Post");
    // Post has two efforts below it, 9:40 and 9:45, and the second is the grid's last row.
    ASSERT_EQ(last, postRow + 2);

    grid.ClickCell(1, postRow);
    EXPECT_EQ(grid.GetCellText(1, postRow), "[+] Post");
    EXPECT_TRUE(grid.IsRowHidden(postRow + 1));
    EXPECT_FALSE(grid.IsRowHidden(last));
    // The last row is hidden by hand before unfolding. A click that showed every row of the stage
    // would pass the checks above but fail here.
    grid.SetRowHidden(last, true);
    grid.ClickCell(1, postRow);
    EXPECT_FALSE(grid.IsRowHidden(postRow + 1));
    EXPECT_TRUE(grid.IsRowHidden(last));
}
