// The test-screen base and the effort grid, on the FVC screen.
#include "QVXPFScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXEarlierRunSettings.h"
#include "QVXFVCCtrl.h"
#include "QVXResComboBox.h"
#include "QVXTestFolder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace pftests;

namespace
{
// Opens the FVC screen on a visit the test fills with efforts. Message boxes are captured, so a
// test can check both that one came up and that none did.
class QVXTestDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        settings.General.nOperatingMode = 1;
        // Entry n belongs to grid column n + 2, as column 1 holds the row labels; -1 leaves a
        // column without a variable.
        settings.FVCDlg.nColVarID = {QVXFVCDlg::VAR_FVC, QVXFVCDlg::VAR_FEV1, QVXFVCDlg::VAR_FEV6, -1, -1};
    }

    // With newest false the screen opens as for an older visit. The screen works on the fixture's
    // settings and visit, so tests can change these before opening and read them afterwards.
    std::unique_ptr<FVCScreen> Open(bool newest = true)
    {
        QVXTestScreenContext context = ContextFor(visit, settings);
        context.newestVisit = newest;
        auto screen = std::make_unique<FVCScreen>(context);
        screen->SetAvailableArea(QRect(0, 0, 800, 600));
        screen->OnInitDialog();
        screen->show();
        return screen;
    }

    // Column 1's text of every row, with "(hidden)" after hidden rows.
    static std::vector<std::string> Labels(QVXFVCDlg& screen)
    {
        std::vector<std::string> labels;
        // Row 1 is the header, so label 0 belongs to row 2.
        for (int row = 2; row <= screen.Grid()->GetRowCount(); ++row)
        {
            std::string label = screen.Grid()->GetCellText(1, row);
            if (screen.Grid()->IsRowHidden(row))
                label += " (hidden)";
            labels.push_back(label);
        }
        return labels;
    }

    // Pre: two efforts; Post: one.
    void FileTwoStages()
    {
        // The order counts: the first two efforts must be filed before StartStage moves the visit
        // on to Post.
        visit.File(At(9, 0), 3.0, 3.5);
        visit.File(At(9, 5), 3.1, 3.6);
        visit.StartStage(2, At(9, 30));
        visit.File(At(9, 40), 2.5, 3.0);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXStravoRegistry settings;
    PFVisit visit;
};
} // namespace

TEST(QVXTestDlgNumberTest, TheCounterShowsTwoDigitsAtLeast)
{
    // The minus sign counts towards the two characters, so -3 gets no zero; 123 shows that longer
    // numbers are not cut.
    const std::pair<int, const char*> cases[] = {{0, "00"}, {5, "05"}, {10, "10"}, {-3, "-3"}, {123, "123"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(QVXTestDlg::NumberText(number), text) << number;
}

TEST_F(QVXTestDlgTest, AnOlderVisitOpensForReviewOnly)
{
    visit.File(At(9, 0), 3.0, 3.5);
    auto screen = Open(false);
    EXPECT_TRUE(screen->StartButton()->isHidden());
    EXPECT_TRUE(screen->CounterBox()->isHidden());
    EXPECT_TRUE(screen->StageList()->isHidden());
    EXPECT_TRUE(screen->StatusBox()->isHidden());
    EXPECT_EQ(screen->GetTestController(), nullptr);
    // The stored efforts are still listed: predicted, the effort, its best-of.
    EXPECT_EQ(screen->Grid()->GetRowCount(), 5);
}

TEST_F(QVXTestDlgTest, TheStageListHidesChallengeStagesInPrimaryCareAndOnlyMovesForward)
{
    settings.General.nOperatingMode = 0;
    // The odd capitals are deliberate input: the challenge stage must be recognised whatever the
    // case of its name. With it hidden, Post moves up to list index 1.
    PFVisit mixedCase({{"Pre", 1}, {"cHLG", 2}, {"Post", 3}});
    QVXTestScreenContext context = ContextFor(mixedCase, settings);
    FVCScreen primaryCare(context);
    primaryCare.SetAvailableArea(QRect(0, 0, 800, 600));
    primaryCare.OnInitDialog();
    QVXResComboBox* list = primaryCare.StageList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "Post");

    settings.General.nOperatingMode = 1;
    auto screen = Open();
    list = screen->StageList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "Pre");
    // The same stage again: nothing.
    EXPECT_FALSE(screen->AdvanceStage(list));
    EXPECT_TRUE(messages.BoxTexts().empty());
    // Forward to Post, then back to Chlg: refused, Post stays.
    list->setCurrentIndex(2);
    // Setting the index in code does not make a combo box emit activated, so the test emits it as
    // a user's choice would.
    list->activated(2);
    // List indexes count from 0 and the stages here from 1, so entry 2 is stage 3.
    EXPECT_EQ(visit.visit.GetLastPFProtocolStageIndex(), 3);
    // The new stage gets its row at the bottom at once, before it has any effort.
    EXPECT_EQ(screen->Grid()->GetCellText(1, screen->Grid()->GetRowCount()), "[-] Post");
    list->setCurrentIndex(1);
    list->activated(1);
    EXPECT_EQ(messages.BoxTexts(), (std::vector<std::string>{"You cannot return to an earlier stage."}));
    // After the refusal the list must be put back, or it would show a stage the visit is not in.
    EXPECT_EQ(list->currentText(), "Post");
    EXPECT_EQ(visit.visit.GetLastPFProtocolStageIndex(), 3);
}

TEST_F(QVXTestDlgTest, AGridOfMoreThanTwentyOneRowsMakesRoomForItsScrollBar)
{
    auto screen = Open();
    QVXEffortGrid* grid = screen->Grid();
    // Taken before any change of the row count, to prove later that the right edge stays where it
    // was.
    const int right = grid->geometry().right();
    grid->SetRowCount(21);
    screen->LayoutGridAndGraph(grid, screen->ReviewGraphControl(), 700, 2, 5);
    const int narrow = grid->width();
    grid->SetRowCount(22);
    // The same arguments as before, so the row count alone accounts for the difference in width.
    // 21 rows is the last count without the extra 20 pixels.
    screen->LayoutGridAndGraph(grid, screen->ReviewGraphControl(), 700, 2, 5);
    EXPECT_EQ(grid->width(), narrow + 20);
    // It grows to the left; the graph ends 10 pixels before it.
    EXPECT_EQ(grid->geometry().right(), right);
    EXPECT_EQ(screen->ReviewGraphControl()->width(), grid->x() - 10);
}

TEST_F(QVXTestDlgTest, AStageRowsNameIsNeverCutAndTheGridMakesRoomForIt)
{
    PFVisit baseline({{"Baseline", 1}, {"Post", 2}});
    baseline.File(At(9, 0), 3.0, 3.5);
    QVXTestScreenContext context = ContextFor(baseline, settings);
    FVCScreen screen(context);
    screen.SetAvailableArea(QRect(0, 0, 800, 600));
    screen.OnInitDialog();
    screen.show();
    QVXEffortGrid* grid = screen.Grid();
    // Row 3 is the first stage's row, after the header and the predicted values.
    ASSERT_EQ(grid->GetCellText(1, 3), "[-] Baseline");
    // Measured in the font the model gives for this very cell, which need not be the grid's own.
    const QFontMetrics metrics(grid->model()->data(grid->model()->index(3, 1), Qt::FontRole).value<QFont>());
    const int columnPixels = grid->columnWidth(1);
    EXPECT_GT(columnPixels, metrics.horizontalAdvance("[-] Baseline"));
    // The grid's width counts the widened column.
    EXPECT_GE(grid->width(), columnPixels + grid->columnWidth(2));
    QVXSaveScreen(screen, "QVXTestDlgBaselineStage");
}

TEST_F(QVXTestDlgTest, AVariablesNameInTheHeaderIsNeverCutAndTheGridMakesRoomForIt)
{
    settings.FVCDlg.nColVarID = {QVXFVCDlg::VAR_FEV1_FEV6, QVXFVCDlg::VAR_FVC, QVXFVCDlg::VAR_FEFMAX, -1, -1};
    visit.File(At(9, 0), 3.0, 3.5);
    auto screen = Open();
    QVXEffortGrid* grid = screen->Grid();
    // The header shows each name beside its list's arrow, as the list draws it.
    const auto textRoom = [&](int column, QComboBox*& list)
    {
        // The header's lists are index widgets of row 1. A missing one gives -1, since a gtest
        // assertion cannot be used in a function that returns a value; the caller asserts on the
        // pointer.
        list = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(1, column)));
        if (list == nullptr)
            return -1;
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The rectangle comes from the column and row sizes, not from the list's present geometry.
        // The style then takes off the arrow and the frame, leaving the room for the text.
        option.rect = QRect(0, 0, grid->columnWidth(column), grid->rowHeight(1));
        return list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    };
    const auto expectAllShown = [&]
    {
        // Columns 2 to 4 hold the chosen variables; column 5 is set to -1 and has no name to fit.
        for (int column = 2; column <= 4; ++column)
        {
            QComboBox* list = nullptr;
            const int room = textRoom(column, list);
            // Leaves this lambda only; the test itself goes on after the call.
            ASSERT_NE(list, nullptr) << column;
            EXPECT_GE(room, list->fontMetrics().horizontalAdvance(list->currentText()))
                << list->currentText().toStdString();
        }
        int columns = 0;
        for (int column = 1; column <= 5; ++column)
            columns += grid->columnWidth(column);
        EXPECT_GE(grid->width(), columns);
        EXPECT_EQ(screen->ReviewGraphControl()->width(), grid->x() - 10);
    };
    ASSERT_EQ(grid->GetCellText(2, 1), "FEV1/FEV6");
    expectAllShown();
    QVXSaveScreen(*screen, "QVXTestDlgLongHeader");
    // A name chosen in a header later widens its column too.
    grid->ChooseDropDownEntry(4, 1, 5);
    ASSERT_EQ(grid->GetCellText(4, 1), "FEV1/FEV6");
    expectAllShown();
}

TEST_F(QVXTestDlgTest, AStatusShowsOnTheOneLineOfItsBoxWithoutAScrollBar)
{
    auto screen = Open();
    QTextEdit* box = screen->StatusBox();
    // Every status text of the string table ends in a line end.
    EXPECT_EQ(box->toPlainText(), "Press Start button to START test.");
    // A line end left on the text would open a second, empty block.
    EXPECT_EQ(box->document()->blockCount(), 1);
    // Lets pending layout work finish, so that the scroll bar's range is up to date when it is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    QVXSaveScreen(*screen, "QVXTestDlgStatusBox");
}

TEST_F(QVXTestDlgTest, AVisitWithoutEffortsShowsTheHeaderRowOnly)
{
    auto screen = Open();
    // One list per value column and nothing else: lists made for earlier
    // builds of the grid do not linger.
    int shownLists = 0;
    // The search also finds hidden lists, which are skipped; only those on view count.
    for (QComboBox* list : screen->Grid()->findChildren<QComboBox*>())
    {
        if (!list->isVisible())
            continue;
        ++shownLists;
        // No list may lie over column 1, which holds the labels.
        EXPECT_GE(list->x(), screen->Grid()->columnViewportPosition(2));
    }
    // Columns 2 to 5 have one each, the blank column 5 included.
    EXPECT_EQ(shownLists, 4);
    EXPECT_EQ(screen->Grid()->GetRowCount(), 1);
    // The header lists the variables after a blank entry, the settings'
    // variables chosen, a negative one left blank.
    EXPECT_EQ(screen->Grid()->GetCellText(2, 1), "FVC");
    EXPECT_EQ(screen->Grid()->GetCellText(4, 1), "FEV6");
    EXPECT_EQ(screen->Grid()->GetCellText(5, 1), "");
}

TEST_F(QVXTestDlgTest, DisplayModesComeFromTheSettingsAndCycleWithoutPercentChangeAlone)
{
    // A stored 3 shows the same label as 2. The clicks below go from 0 to %P, %P/C and back to
    // ABS.
    const std::pair<int, const char*> stored[] = {{0, "ABS"}, {1, "%P"}, {2, "%P/C"}, {3, "%P/C"}};
    for (const auto& [mode, label] : stored)
    {
        settings.General.nDataDisplayMode = mode;
        auto screen = Open();
        EXPECT_EQ(screen->Grid()->GetCellText(1, 1), label) << mode;
    }
    settings.General.nDataDisplayMode = 0;
    visit.File(At(9, 0), 3.0, 3.5);
    auto screen = Open();
    // Opening shows the stored mode; only a click makes it the user's.
    EXPECT_FALSE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\Stravo\\General", "nDataDisplayMode"));
    std::vector<std::string> labels;
    for (int click = 0; click < 3; ++click)
    {
        screen->Grid()->ClickCell(1, 1);
        labels.push_back(screen->Grid()->GetCellText(1, 1));
        // Each click writes the new mode to the settings at once, not only when the screen closes.
        EXPECT_EQ(settings.General.nDataDisplayMode, screen->GetDisplayMode());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"%P", "%P/C", "ABS"}));
    EXPECT_TRUE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\Stravo\\General", "nDataDisplayMode"));
}

TEST_F(QVXTestDlgTest, PercentCellsAreBlankWithoutAPredictedValueAndModeThreeFollowsTheStage)
{
    FileTwoStages();
    visit.visit.SetPredictedValue(PF_TEST_TYPE_FVC, QVXFVCDlg::VAR_FVC, 5.0, 0.5);
    // A predicted value of 0 cannot be divided by, so the FEV1 cells must come out blank.
    visit.visit.SetPredictedValue(PF_TEST_TYPE_FVC, QVXFVCDlg::VAR_FEV1, 0.0, 0.0);
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    settings.General.nDataDisplayMode = 1; // %P
    auto screen = Open();
    QVXEffortGrid* grid = screen->Grid();
    const int preRow = screen->GetEffortRow(efforts.GetFirstEvaluatedEffortIndex());
    ASSERT_GT(preRow, 0);
    EXPECT_EQ(grid->GetCellText(2, preRow), " 80"); // FVC 4.0 of 5.0
    EXPECT_EQ(grid->GetCellText(3, preRow), " ");   // FEV1 predicted 0

    // %P/C: the Pre stage in per cent of predicted, Post as change from
    // the reference (kind 2) effort.
    screen->Grid()->ClickCell(1, 1);
    ASSERT_EQ(grid->GetCellText(1, 1), "%P/C");
    EXPECT_EQ(grid->GetCellText(2, preRow), " 80");
    QVXPFEffort* reference = efforts.GetKind2Effort();
    // The collection ends with the best-of entry of the Post stage, so the effort filed there is
    // the last but one.
    const int postIndex = efforts.GetCount() - 2;
    const int postRow = screen->GetEffortRow(postIndex);
    ASSERT_GT(postRow, 0);
    if (reference != nullptr && reference->GetVariable(QVXFVCDlg::VAR_FEV1) != 0.0)
    {
        char expected[16];
        // The sign is always printed and the width is at least three. With a reference FEV1 of
        // 3.1, for example, 2.5 / 3.1 - 1 is -19.4 per cent and the cell reads -19.
        std::snprintf(expected, sizeof expected, "%+3.0f",
                      (2.5 / reference->GetVariable(QVXFVCDlg::VAR_FEV1) - 1.0) * 100.0);
        EXPECT_EQ(grid->GetCellText(3, postRow), expected);
    }
    else
        EXPECT_EQ(grid->GetCellText(3, postRow), " ");
}

TEST_F(QVXTestDlgTest, StageGroupsFoldKeepingTheirBestOfRowAndStayFoldedThroughARebuild)
{
    FileTwoStages();
    auto screen = Open();
    // Check boxes show "0": efforts filed here are not selected.
    const std::vector<std::string> open{"Pred", "[-] Pre", "0", "0", "", "[-] Post", "0", ""};
    EXPECT_EQ(Labels(*screen), open);

    // Row 3 is the Pre stage's row; a click on its label folds or unfolds the group.
    screen->Grid()->ClickCell(1, 3);
    // Folded rows are hidden, not removed, so the row numbers below them stay the same. The
    // best-of row, with its empty label, remains in view.
    const std::vector<std::string> folded{"Pred", "[+] Pre",  "0 (hidden)", "0 (hidden)",
                                          "",     "[-] Post", "0",          ""};
    EXPECT_EQ(Labels(*screen), folded);
    EXPECT_TRUE(screen->GetHiddenStages()[0].hidden);
    // The rebuild fills the rows anew, so the fold has to be restored from the screen's record of
    // hidden stages.
    screen->RefreshAllEfforts();
    EXPECT_EQ(Labels(*screen), folded);

    screen->Grid()->ClickCell(1, 3);
    EXPECT_EQ(Labels(*screen), open);
}

TEST_F(QVXTestDlgTest, ABlankHeaderChoiceStoresNoVariableForTheColumn)
{
    visit.File(At(9, 0), 3.0, 3.5);
    auto screen = Open();
    screen->Grid()->ChooseDropDownEntry(3, 1, 0);
    // Column 3 is stored at index 1.
    EXPECT_EQ(settings.FVCDlg.nColVarID[1], -1);
    // Row 4 is the first effort, after the header, the predicted values and the stage row. A value
    // cell without a variable holds a single space.
    EXPECT_EQ(screen->Grid()->GetCellText(3, 4), " ");
    screen->Grid()->ChooseDropDownEntry(3, 1, 4);
    EXPECT_EQ(settings.FVCDlg.nColVarID[1], QVXFVCDlg::VAR_FEFMAX);
    screen->OnBack();
    // A new screen has only the settings to go by, so the heading shows that the choice was stored
    // there.
    auto reopened = Open();
    EXPECT_EQ(reopened->Grid()->GetCellText(3, 1), "FEFMax");
}

TEST_F(QVXTestDlgTest, AClickOnAValueCellPutsTheEffortOnTheGraphOrTakesItOff)
{
    FileTwoStages();
    auto screen = Open();
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    const int row = screen->GetEffortRow(0);
    ASSERT_GT(row, 0);
    screen->Grid()->ClickCell(2, row);
    ASSERT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    const int colour = efforts.GetItem(0)->GetGraphColorIndex();
    EXPECT_GE(colour, 0);
    // The click was in column 2, yet column 3 is coloured as well: the colour marks the effort's
    // whole row of values.
    EXPECT_EQ(screen->Grid()->GetBackColor(3, row), efforts.GetItem(0)->GetGraphColor());
    // Any value cell of the row toggles the effort, so a second click in another column takes it
    // off again.
    screen->Grid()->ClickCell(3, row);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 0);
    // An index of -1 means the effort is not on the graph.
    EXPECT_EQ(efforts.GetItem(0)->GetGraphColorIndex(), -1);
    EXPECT_EQ(screen->Grid()->GetBackColor(3, row), QVXTestDlg::WHITE);
}

TEST_F(QVXTestDlgTest, ARebuiltGridLeavesNoStageRowColourOnEffortRows)
{
    FileTwoStages();
    // Without variable definitions the value cells are not filled at all.
    QVXFVCDlg screen(ContextFor(visit, settings));
    screen.SetAvailableArea(QRect(0, 0, 800, 600));
    screen.OnInitDialog();
    // A late effort of the first stage moves the rows below it.
    visit.File(At(9, 10), 3.05, 3.55);
    screen.RefreshAllEfforts();
    for (int row = 2; row <= screen.Grid()->GetRowCount(); ++row)
        for (int column = 2; column <= screen.LastVariableColumn(); ++column)
        {
            // Rows that stand for no effort give -1 and are left out, as the stage rows rightly
            // have this colour.
            if (screen.GetRowEffortIndex(row) != -1)
            {
                EXPECT_NE(screen.Grid()->GetBackColor(column, row), QVXTestDlg::CYAN) << row << "," << column;
            }
        }
}

TEST_F(QVXTestDlgTest, WithTheGraphFullANewEffortTakesThePlaceOfTheFirstPlottedOne)
{
    constexpr int GRAPH_CAPACITY = 16;
    // The loop includes the capacity itself, so 17 efforts are filed, one more than the graph
    // holds.
    for (int effort = 0; effort <= GRAPH_CAPACITY; ++effort)
        visit.File(At(9, effort), 3.0 + effort * 0.01, 3.5);
    auto screen = Open();
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    // Rows are looked up from the first evaluated effort on, so the test does not assume that it
    // has index 0.
    const int first = efforts.GetFirstEvaluatedEffortIndex();
    for (int effort = 0; effort < GRAPH_CAPACITY; ++effort)
        screen->Grid()->ClickCell(2, screen->GetEffortRow(first + effort));
    ASSERT_EQ(screen->ReviewGraphControl()->CountEfforts(), GRAPH_CAPACITY);
    const int firstRow = screen->GetEffortRow(first);
    const int lastRow = screen->GetEffortRow(first + GRAPH_CAPACITY);
    // The 17th effort finds the graph full; the count stays at 16 because the first one plotted
    // gives up its place.
    screen->Grid()->ClickCell(2, lastRow);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), GRAPH_CAPACITY);
    EXPECT_EQ(efforts.GetItem(first)->GetGraphColorIndex(), -1);
    // The row of the effort pushed out must lose its colour too, or it would still look plotted.
    EXPECT_EQ(screen->Grid()->GetBackColor(2, firstRow), QVXTestDlg::WHITE);
    EXPECT_GE(efforts.GetItem(first + GRAPH_CAPACITY)->GetGraphColorIndex(), 0);
    // The replacement happens without a message box; if one did come up, its text is printed with
    // the failure.
    EXPECT_TRUE(messages.BoxTexts().empty()) << ::testing::PrintToString(messages.BoxTexts());
}
