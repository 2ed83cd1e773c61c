/*
 * Drives the FVC screen without a real analyzer and checks what the operator sees: grades,
 * messages, the effort grid, the review graph and the start and stop of a run. The fixture
 * supplies settings, a visit and captured message boxes; a test files efforts into the visit,
 * opens the screen on it and then clicks cells and buttons or calls the handlers a controller
 * would call. Efforts live in the visit's collection, and the grid and graph are compared with it
 * after each step. Where a device matters, a fake instrument is attached to a boss that is handed
 * to the screen. Clocks and a few static options are shared by the whole process, so tests that
 * change them put them back.
 */
#include "QVXPFScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXFakeInstrument.h"
#include "QVXLogRing.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXClock.h"
#include "QVXFVCCtrl.h"
#include "QVXFVCTestController.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace pftests;

namespace
{
// Gives each test its own settings, visit and message capture. Efforts must be filed before Open
// if the screen is to list them from the start.
class QVXFVCDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        // Mode 1 is the default here; tests that expect coaching texts such as "blast out harder"
        // switch to mode 0 before opening the screen.
        settings.General.nOperatingMode = 1;
        // FEV1 is the second variable and appears in grid column 3, the column the tests read
        // values from.
        settings.FVCDlg.nColVarID = {QVXFVCDlg::VAR_FVC, QVXFVCDlg::VAR_FEV1, QVXFVCDlg::VAR_FEV6, -1, -1};
    }

    // The screen keeps using the fixture's visit and settings, so tests can inspect both after
    // acting on it. It is shown because Qt reports a child as visible only when its window is.
    // Without hardware there is no analyzer to start.
    std::unique_ptr<FVCScreen> Open(QVXVKTRBoss* hardware = nullptr)
    {
        QVXTestScreenContext context = ContextFor(visit, settings);
        context.hardware = hardware;
        auto screen = std::make_unique<FVCScreen>(context);
        screen->SetAvailableArea(QRect(0, 0, 800, 600));
        screen->OnInitDialog();
        screen->show();
        return screen;
    }

    // The palette's Base role is the colour a text box paints behind its text.
    static QColor Background(QTextEdit* box) { return box->palette().color(QPalette::Base); }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXStravoRegistry settings;
    PFVisit visit;
};

// The stage's best-of effort after efforts of these FEV1 and FEV6.
std::string GradeOf(std::vector<std::pair<double, double>> efforts)
{
    // The best-of effort goes in last, because GradeStage writes the grade onto it as well as
    // returning it and the check below looks at the last item.
    QVXFVCEffortsCollection collection;
    QVXPFProtocolStage stage;
    stage.SetLabel("Pre");
    stage.SetIndex(1);
    for (const auto& [fev1, fev6] : efforts)
    {
        QVXFVCEffort effort;
        effort.Clear();
        effort.SetProtocolStage(stage);
        // The efforts are entered as selected ones, as if their boxes had been ticked.
        effort.SetSelected(true, 0);
        effort.SetVariable(QVXFVCDlg::VAR_FEV1, fev1);
        effort.SetVariable(QVXFVCDlg::VAR_FEV6, fev6);
        collection.Append(effort);
    }
    QVXFVCEffort bestOf;
    bestOf.Clear();
    bestOf.SetProtocolStage(stage);
    // The artificial flag and the stage kind mark this as the stage's best-of, not a measured
    // effort.
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    collection.Append(bestOf);
    const std::string grade = QVXFVCDlg::GradeStage(collection, stage);
    EXPECT_EQ(collection.GetItemAs(collection.GetCount() - 1)->GetFVLATSCodes(), grade);
    return grade;
}
} // namespace

TEST(QVXFVCGradeTest, TheGradeFollowsTheSpreadOfTheTwoLargestFEV1AndFEV6)
{
    // With FEV6 no more than 0.08 apart, an FEV1 spread of 0.08 gives a, 0.12 gives b, 0.18 gives
    // c and 0.25 gives d. No effort at all gives f, and a single one gives d because there is
    // nothing to compare it with. In the last case 3.05 and 3.0 are compared and 2.0 is left out.
    struct Case
    {
        std::vector<std::pair<double, double>> efforts;
        const char* grade;
    } cases[] = {
        {{}, "f"},
        {{{3.0, 3.5}}, "d"},
        {{{3.0, 3.5}, {3.08, 3.58}}, "a"},
        {{{3.0, 3.5}, {3.12, 3.52}}, "b"},
        {{{3.0, 3.5}, {3.18, 3.52}}, "c"},
        {{{3.0, 3.5}, {3.25, 3.52}}, "d"},
        // FEV6 apart: B at best, however close FEV1 is.
        {{{3.0, 3.5}, {3.02, 3.7}}, "b"},
        // The two largest count, a third smaller one does not.
        {{{2.0, 2.5}, {3.0, 3.5}, {3.05, 3.55}}, "a"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(GradeOf(test.efforts), test.grade) << test.efforts.size();
}

TEST(QVXFVCGradeTest, AStageWithoutABestOfEffortGetsNoGrade)
{
    QVXFVCEffortsCollection collection;
    QVXPFProtocolStage stage;
    stage.SetLabel("Pre");
    // This differs from the grade f above: there a best-of effort existed without measured ones,
    // here there is none to carry a grade.
    EXPECT_EQ(QVXFVCDlg::GradeStage(collection, stage), "");
}

TEST(QVXFVCATSMessageTest, CodesBecomeTextsLastCodeFirst)
{
    // The string is read backwards, so "24" yields the text of 4 and then that of 2. The mode
    // picks the table of texts: 2 is Cough in mode 1 but unknown in mode 0, and an unknown code
    // becomes a question mark. Some codes are silent and leave no separator either, as "mz5" shows
    // in mode 1, although 5 has a text in mode 0.
    struct Case
    {
        const char* codes;
        int operatingMode;
        const char* message;
    } cases[] = {
        {"24", 1, "end of test criteria, Cough"},
        {"0", 1, "rejected by user"},
        {"AB", 1, "FEV1 variation, FVC Variation"},
        {"2x", 1, "?, Cough"},
        {"mz5", 1, ""},
        {"56", 0, "blow out longer, don't hesitate"},
        {"a2", 0, "?, ?"},
        {"mz", 0, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVXFVCDlg::ATSMessage(test.codes, test.operatingMode), test.message) << test.codes;
}

TEST_F(QVXFVCDlgTest, PeakFlowsMoreThanOneLitrePerSecondApartAskToBlastOutHarder)
{
    settings.General.nOperatingMode = 0;
    // The peak flows are the last figures, 8.0 and 6.9: a difference of 1.1, just over the limit.
    visit.File(At(9, 0), 3.0, 3.50, 8.0);
    visit.File(At(9, 5), 3.0, 3.55, 6.9);
    auto screen = Open();
    screen->CheckPeakFlowAndFEV6();
    EXPECT_EQ(screen->StatusBox()->toPlainText(), "blast out harder");
    EXPECT_EQ(Background(screen->StatusBox()), QColor(255, 0, 0));

    // Here the peak flows are only 0.5 apart, so the first advice does not apply. The figures
    // before them differ by 0.20 instead of 0.05, which brings up the other one.
    PFVisit close;
    close.File(At(9, 0), 3.0, 3.50, 8.0);
    close.File(At(9, 5), 3.0, 3.30, 7.5);
    QVXTestScreenContext context = ContextFor(close, settings);
    FVCScreen other(context);
    other.SetAvailableArea(QRect(0, 0, 800, 600));
    other.OnInitDialog();
    other.CheckPeakFlowAndFEV6();
    EXPECT_EQ(other.StatusBox()->toPlainText(), "deeper breath");
}

// The peak-flow report holds the patient's flows: its owner's alone,
// whether the run makes it or adds to one others could read.
TEST_F(QVXFVCDlgTest, ThePeakFlowReportIsItsOwnersAlone)
{
    settings.General.nOperatingMode = 0;
    visit.File(At(9, 0), 3.0, 3.50, 8.0);
    visit.File(At(9, 5), 3.0, 3.55, 6.9);
    const std::string path = QVXLogFilePath("FVC.txt");
    // Under this mask a file created with the usual permissions would be readable by everyone, so
    // 0600 can only come from the code that writes the report. The mask belongs to the process and
    // is restored at the end.
    const mode_t mask = ::umask(022);
    // A static switch that affects every screen, hence turned off again after the loop.
    QVXFVCDlg::SetPeakFlowReport(true);
    // The first round lets the screen create the report. The second widens the existing file to
    // 0644 and expects the next write to narrow it again.
    for (const bool there : {false, true})
    {
        if (there)
        {
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }
        auto screen = Open();
        screen->CheckPeakFlowAndFEV6();
        struct stat status = {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << there;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << there;
        EXPECT_GT(status.st_size, 0) << there;
    }
    QVXFVCDlg::SetPeakFlowReport(false);
    ::umask(mask);
}

TEST_F(QVXFVCDlgTest, StoredGraphPropertiesOfTheWrongSizeAreIgnoredAndFiveHundredBytesAreWrittenBack)
{
    // One byte short of the 500 the screen writes, so the block must be dropped whole and not read
    // in part.
    settings.FVCDlg.GraphProps.assign(499, 0x5A);
    auto screen = Open();
    // The defaults: the graph type a fresh control has.
    QVXFVCCtrl fresh;
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), fresh.GetGraphType());
    // A click on the review graph turns its type between 3 and 2.
    screen->ReviewGraphControl()->SetGraphType(2);
    QTest::mouseClick(screen->ReviewGraphControl(), Qt::LeftButton);
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), 3);
    QTest::mouseClick(screen->ReviewGraphControl(), Qt::LeftButton);
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), 2);
    // Leaving the screen is what writes the graph properties back, and both blocks come out at
    // full size whatever was loaded.
    screen->OnBack();
    EXPECT_EQ(settings.FVCDlg.GraphProps.size(), 500u);
    EXPECT_EQ(settings.FVCDlg.RTGraphProps.size(), 500u);
}

TEST_F(QVXFVCDlgTest, StartWithoutTheAnalyzerSaysSoAndStaysIdle)
{
    QVXFakeInstrumentMaker maker;
    // Can be attached like any other device but refuses to connect, so the failure appears only
    // once the screen tries to use it.
    class Unplugged : public QVXFakeInstrument
    {
    public:
        using QVXFakeInstrument::QVXFakeInstrument;
        bool Connect() override { return false; }
        bool IsConnected() const override { return false; }
    };
    QVXVKTRBoss boss([](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR>
                     { return std::make_unique<Unplugged>(type, port, index); });
    boss.AttachDevice(HARDWARE_TYPE(21), HARDWARE_COM_PORT(3));
    auto screen = Open(&boss);
    QCoreApplication::sendPostedEvents();
    // Counted after the pending events have run, so a box raised while opening is not taken for
    // the answer to Start.
    const size_t before = messages.BoxTexts().size();
    screen->StartButton()->click();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(messages.BoxTexts().size(), before + 1);
    EXPECT_EQ(messages.BoxTexts().back(), "Communication Error");
    // The refused start must leave no trace: the button still offers Start, the prompt is back and
    // the live graph stays hidden.
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->StartButton()->text(), "Start");
    EXPECT_EQ(screen->StatusBox()->toPlainText(), "Press Start button to START test.");
    EXPECT_TRUE(screen->LiveGraph()->isHidden());
}

namespace
{
// An analyzer whose flowmeter asks for zeroing when told to, and that may
// refuse the zero-flow switch.
class ZeroingInstrument : public QVXFakeInstrument
{
public:
    using QVXFakeInstrument::QVXFakeInstrument;
    // Claims just the two switches the zeroing involves.
    bool HasSwitch(int switchId) const override
    {
        return switchId == IOSW_NoFlowSolenoids || switchId == IOSW_ZeroFlow;
    }
    // Only the zero-flow switch can be due, and only when the test says so. Both times are set to
    // zero because the caller passes them in to be filled.
    bool IsIODue(int switchId, int& secondsOff, int& maximumOffTime) override
    {
        secondsOff = maximumOffTime = 0;
        return switchId == IOSW_ZeroFlow && due;
    }
    // The callback runs before the switch is set or refused, so a test can look at the screen in
    // the middle of zeroing. A refusal applies to switching on alone and returns before the base
    // class records anything; switching off still goes through.
    bool SetSwitch(int switchId, bool on) override
    {
        if (on && whileSwitchedOn)
            whileSwitchedOn();
        return !(on && refuse) && QVXFakeInstrument::SetSwitch(switchId, on);
    }

    bool due = false;
    bool refuse = false;
    // Whatever this captures must outlive the instrument or be cleared first.
    std::function<void()> whileSwitchedOn;
};
} // namespace

TEST_F(QVXFVCDlgTest, TheIdleTimerZeroesTheFlowmeterWhenDueAndSaysWhenTheOffsetIsOutOfRange)
{
    struct Case
    {
        const char* name;
        bool due;
        bool refuse;
        // The state the fake should have recorded afterwards. A refused switch never reaches the
        // record, so it stays false there even though zeroing was due.
        bool switchedOn;
        std::vector<std::string> messages;
    } cases[] = {
        {"not due", false, false, false, {}},
        {"due", true, false, true, {}},
        {"refused", true, true, false, {"Flow offset is out of range."}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXVKTRBoss boss([](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR>
                         { return std::make_unique<ZeroingInstrument>(type, port, index); });
        boss.AttachDevice(HARDWARE_TYPE(21), HARDWARE_COM_PORT(3));
        // The boss owns the device and hands it out by its base type; the cast gives access to the
        // test's own flags.
        auto* instrument = dynamic_cast<ZeroingInstrument*>(boss.GetDevice(0));
        ASSERT_NE(instrument, nullptr);
        auto screen = Open(&boss);
        // Set once the screen is open, so that any zeroing seen comes from the idle timer call
        // below.
        instrument->due = test.due;
        instrument->refuse = test.refuse;
        std::string shownWhileZeroing;
        instrument->whileSwitchedOn = [&]
        { shownWhileZeroing = screen->StatusBox()->toPlainText().toStdString(); };
        // A capture of its own for each case, made after opening, keeps other boxes out of the
        // comparison.
        QVXCapturedMessages caseMessages;
        screen->OnIdleTimer();
        EXPECT_EQ(instrument->switches[IOSW_ZeroFlow], test.switchedOn);
        // The text is caught during the switching, because the prompt to press Start has replaced
        // it by the time the timer call returns.
        EXPECT_EQ(shownWhileZeroing, test.due ? "Zeroing flowmeter ..." : "");
        EXPECT_EQ(caseMessages.BoxTexts(), test.messages);
        EXPECT_EQ(screen->StatusBox()->toPlainText(), "Press Start button to START test.");
        // The callback refers to a string that is destroyed before the screen and the boss, so it
        // must not run during their teardown.
        instrument->whileSwitchedOn = nullptr;
    }
}

TEST_F(QVXFVCDlgTest, AFlaggedEffortShowsItsMessageBesideItsRowUntilTheTimerHidesIt)
{
    visit.File(At(9, 0), 3.0, 3.5, 8.0, 4.0, "24");
    visit.File(At(9, 5), 3.1, 3.6);
    auto screen = Open();
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    // GetEffortRow turns a position in the collection into a grid row. The second effort was filed
    // without codes, so clicking it must bring up no message.
    const int clean = screen->GetEffortRow(efforts.GetFirstEvaluatedEffortIndex() + 1);
    screen->Grid()->ClickCell(2, clean);
    EXPECT_TRUE(screen->EffortMessageBox()->isHidden());

    const int flagged = screen->GetEffortRow(efforts.GetFirstEvaluatedEffortIndex());
    // The exclamation mark beside the check box is how the grid marks an effort with codes.
    ASSERT_EQ(screen->Grid()->GetCheckCaption(1, flagged), "!");
    screen->Grid()->ClickCell(2, flagged);
    QTextEdit* box = screen->EffortMessageBox();
    ASSERT_TRUE(box->isVisible());
    // The codes "24" in mode 1, worded as ATSMessage words them.
    EXPECT_EQ(box->toPlainText(), "end of test criteria, Cough");
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 0, 0));
    // Its line shows whole, without a scroll bar.
    QCoreApplication::processEvents();
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    // A Qt rectangle's right edge is its last pixel inside, so one more is where the grid has to
    // begin: the box touches it without covering it.
    EXPECT_EQ(box->geometry().right() + 1, screen->Grid()->x());
    QVXSaveScreen(*screen, "QVXFVCDlgEffortMessage");

    // The single-shot timer of two seconds hides it; run it out now.
    QTimer* hider = nullptr;
    // The screen offers no access to this timer, so it is picked out by being single-shot, running
    // and set to two seconds.
    for (QTimer* timer : screen->findChildren<QTimer*>())
        if (timer->isSingleShot() && timer->isActive() && timer->interval() == 2000)
            hider = timer;
    ASSERT_NE(hider, nullptr);
    // Restarting with zero makes it fire on the next pass of the event loop, which the wait below
    // provides.
    hider->start(0);
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->isHidden(); }, 5000));
}

TEST_F(QVXFVCDlgTest, UncheckingAnEffortRedrawsThePlottedBestOfFromItsNewValues)
{
    visit.File(At(9, 0), 3.0, 3.5);
    visit.File(At(9, 5), 3.4, 3.9);
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    efforts.UpdateStateFlag(); // real efforts: their boxes can be ticked
    auto screen = Open();
    const int first = efforts.GetFirstEvaluatedEffortIndex();
    // The two measured efforts come first and the stage's best-of follows them.
    const int bestOf = first + 2;
    ASSERT_NE(efforts.GetItem(bestOf)->GetEffortArtificial(), 0);
    // Column 1 is the check box: both efforts are ticked so that the best-of draws on both. The
    // click on column 2 further down plots a row instead.
    screen->Grid()->ClickCell(1, screen->GetEffortRow(first));
    screen->Grid()->ClickCell(1, screen->GetEffortRow(first + 1));
    const int bestOfRow = screen->GetEffortRow(bestOf);
    screen->Grid()->ClickCell(2, bestOfRow);
    // A reference to the graph's own collection, so the later checks see what is plotted without
    // another click on the row.
    QVXFVCEffortsCollection& plotted = screen->ReviewGraphControl()->FVC().Efforts();
    ASSERT_EQ(plotted.GetCount(), 1);
    const double before = efforts.GetItem(bestOf)->GetVariable(QVXFVCDlg::VAR_FEV1);

    // A second click on the same box unticks the stronger effort, leaving the best-of to be worked
    // out from the first alone.
    screen->Grid()->ClickCell(1, screen->GetEffortRow(first + 1));
    const double after = efforts.GetItem(bestOf)->GetVariable(QVXFVCDlg::VAR_FEV1);
    // If the value had not moved, the comparisons that follow would hold even for a graph that was
    // never redrawn.
    ASSERT_NE(after, before);
    ASSERT_EQ(plotted.GetCount(), 1);
    EXPECT_EQ(plotted.GetItemAs(0)->GetVariable(QVXFVCDlg::VAR_FEV1), after);
    // The best-of must still have a curve colour after the update, and its row must show the same
    // one.
    EXPECT_GE(efforts.GetItem(bestOf)->GetGraphColorIndex(), 0);
    EXPECT_EQ(screen->Grid()->GetBackColor(2, bestOfRow), efforts.GetItem(bestOf)->GetGraphColor());
    char shown[16];
    // The grid shows two decimals, so the new value is formatted alike before comparing.
    std::snprintf(shown, sizeof shown, "%.2f", after);
    EXPECT_EQ(screen->Grid()->GetCellText(3, bestOfRow), shown);
}

TEST_F(QVXFVCDlgTest, CheckingAnEffortThatChangesTheReferenceRefreshesTheChangeColumns)
{
    settings.General.nDataDisplayMode = 2; // percent of predicted, then change
    // Otherwise every value column is refreshed anyway.
    const bool bestFVCForFlows = QVXFVCEffort::GetUseBestFVCForFlows();
    // The option is static and would reach later tests, so its old value is put back at the end.
    QVXFVCEffort::SetUseBestFVCForFlows(false);
    visit.File(At(9, 0), 3.1, 3.5);
    visit.StartStage(2, At(9, 30));
    visit.File(At(9, 40), 2.5, 3.0);
    QVXFVCEffortsCollection& efforts = visit.Efforts();
    efforts.UpdateStateFlag(); // real efforts: their boxes can be ticked
    auto screen = Open();
    // One entry stands between the two filed efforts, so the second stage's is two places after
    // the first.
    const int post = screen->GetEffortRow(efforts.GetFirstEvaluatedEffortIndex() + 2);
    ASSERT_GT(post, 0);
    // Nothing selected: the reference has no FEV1 yet.
    EXPECT_EQ(screen->Grid()->GetCellText(3, post), " ");

    // Ticking the first stage's effort gives the reference its FEV1, which the row of the other
    // stage needs for its change column.
    screen->Grid()->ClickCell(1, screen->GetEffortRow(efforts.GetFirstEvaluatedEffortIndex()));
    const QVXPFEffort* reference = efforts.GetKind2Effort();
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(reference->GetVariable(QVXFVCDlg::VAR_FEV1), 0.0);
    char change[16];
    // The change is the effort's 2.5 against the reference, in whole percent with a sign. With a
    // reference of 3.1 that is 2.5 / 3.1 - 1, or -19.35 percent, shown as -19.
    std::snprintf(change, sizeof change, "%+3.0f",
                  (2.5 / reference->GetVariable(QVXFVCDlg::VAR_FEV1) - 1.0) * 100.0);
    EXPECT_EQ(screen->Grid()->GetCellText(3, post), change);
    QVXFVCEffort::SetUseBestFVCForFlows(bestFVCForFlows);
}

// An effort the controller stopped at the longest time its traces store
// ends the run as Stop does; filed, it is listed and plotted, and the box
// says why it stopped; rejected, the box says why it stopped and why it is
// invalid.
TEST_F(QVXFVCDlgTest, AnEffortStoppedAtTheLongestStoredTimeEndsTheRunAndSaysWhy)
{
    const std::string stopped =
        "The effort was stopped at 163 seconds, the longest time an effort can be stored. ";
    struct Case
    {
        bool valid;
        std::string box;
    };
    const Case cases[] = {
        {true, stopped + "It has been filed."},
        {false, stopped + "Invalid Effort: the forced breaths moved 0.25 L or less."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.valid ? "filed" : "invalid");
        // Each round opens a new screen on the same visit, so the second starts with what the
        // first filed. Counts are therefore compared with those taken before the effort.
        auto screen = Open();
        // Running as Start leaves it.
        screen->SetRunning(true);
        screen->StartButton()->setText("Stop");
        screen->LiveGraph()->show();
        const int before = visit.Efforts().GetCount();
        const size_t messagesBefore = messages.BoxTexts().size();
        // The controller reports the long effort first and its outcome afterwards. The screen has
        // to hold the reason until then, since one box is to tell both.
        screen->Status(QVXTestController::STATUS_LONGEST_EFFORT, 163);
        if (test.valid)
            screen->Complete(FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0));
        else
            screen->Status(QVXTestController::STATUS_INVALID_EFFORT, QVXFVCTestController::INVALID_TOO_SMALL);
        EXPECT_FALSE(screen->IsRunning());
        EXPECT_EQ(screen->StartButton()->text(), "Start");
        EXPECT_FALSE(screen->LiveGraph()->isVisible());
        ASSERT_EQ(messages.BoxTexts().size(), messagesBefore + 1);
        EXPECT_EQ(messages.BoxTexts().back(), test.box);
        if (test.valid)
        {
            // More than before, not exactly one more, because filing can add a best-of effort
            // along with the measured one.
            EXPECT_GT(visit.Efforts().GetCount(), before);
            EXPECT_GT(screen->GetEffortRow(visit.Efforts().GetFirstEvaluatedEffortIndex()), 0);
            EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
        }
        else
            EXPECT_EQ(visit.Efforts().GetCount(), before);
        // The next effort's end is its own again.
        screen->Status(QVXTestController::STATUS_INVALID_EFFORT, QVXFVCTestController::INVALID_TOO_SMALL);
        EXPECT_EQ(messages.BoxTexts().back(), "Invalid Effort");
    }
}

TEST_F(QVXFVCDlgTest, ANewBestOfEffortOfAMiddleStageBecomesAFurtherResultUnlessTheVisitKeepsIt)
{
    // Pins the time of day ten minutes after the second stage begins, so the result does not
    // depend on when the test runs.
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 12, 9, 40, 0));
    QVXSetWallClock(wall);
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // A visit for each round, because completing an effort adds to it.
        PFVisit challenge;
        challenge.File(At(9, 0), 3.0, 3.5);
        challenge.StartStage(1, At(9, 30));
        challenge.visit.SetKeepStageKind(keep);
        FVCScreen screen(ContextFor(challenge, settings));
        screen.SetAvailableArea(QRect(0, 0, 800, 600));
        screen.OnInitDialog();
        screen.Complete(FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0));
        QVXFVCEffortsCollection& efforts = challenge.Efforts();
        // The best-of is appended after the completed effort, so it is the last item.
        const QVXPFEffort* last = efforts.GetItem(efforts.GetCount() - 1);
        ASSERT_NE(last->GetEffortArtificial(), 0);
        EXPECT_EQ(last->GetProtocolStage().GetLabel(), "Chlg");
        // With the flag set the best-of keeps the stage kind; without it, the new one is filed as
        // a challenge result.
        EXPECT_EQ(last->GetEffortTypeID(), keep ? QVXPFEffort::KindStage : QVXPFEffort::KindChallenge);
    }
    // Taken out again so that later tests do not run at this fixed time.
    QVXSetWallClock(nullptr);
}

TEST_F(QVXFVCDlgTest, ASyringeGetsNoPredictedMarksAndArmsTheAnalyzerForANonHumanSubject)
{
    // Predictions a patient is shown as marks. In the syringe's round the live graph must hold 3.0
    // instead of the 4.5 set here.
    visit.visit.SetPredictedValue(PF_TEST_TYPE_FVC, QVXFVCDlg::VAR_FVC, 4.5, 0.5);
    visit.visit.SetPredictedValue(PF_TEST_TYPE_FVC, QVXFVCDlg::VAR_FEFMAX, 9.0, 1.0);
    constexpr int HUMAN_MODE_SETUP = 2501;
    struct Case
    {
        bool syringe;
        double predictedFVC;
        double previousFVC;
        int humanMode;
    } cases[] = {
        {false, 4.5, 4.5, 1},
        {true, 3.0, 3.0, 0},
    };
    QVXCapturedReports reports;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.syringe ? "syringe" : "patient");
        // The acquisition waits for data on this clock until the test ends it.
        auto steady = std::make_shared<QVXTestSteadyClock>();
        // Must be in place before the screen opens and starts an acquisition, which then waits on
        // it.
        QVXSetSteadyClock(steady);
        // Set before opening, since the analyzer is already armed for the subject by the time Open
        // returns.
        visit.patient.SetSyringeFlag(test.syringe ? 1 : 0);
        QVXFakeInstrumentMaker maker;
        QVXVKTRBoss boss(maker.Maker());
        boss.AttachDevice(HARDWARE_TYPE(21), HARDWARE_COM_PORT(3));
        auto screen = Open(&boss);
        EXPECT_EQ(boss.GetDevice(0)->GetDevSpecInt(HUMAN_MODE_SETUP), test.humanMode);

        screen->StartButton()->click();
        ASSERT_TRUE(screen->IsRunning());
        EXPECT_EQ(screen->LiveGraph()->LiveState().predictedFVC, test.predictedFVC);
        EXPECT_EQ(screen->LiveGraph()->LiveState().previousFVC, test.previousFVC);
        // The same button now stops the run, but the acquisition ends only after its waits have
        // passed.
        screen->StartButton()->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&]
            {
                // Each poll moves the clock on by three seconds, so those waits elapse without
                // real time passing. The outer limit of ten seconds is real time and catches an
                // acquisition that never ends.
                steady->Advance(std::chrono::seconds(3));
                return !screen->IsAcquiring();
            },
            10000));
        // Armed again after the effort, the same way.
        EXPECT_EQ(boss.GetDevice(0)->GetDevSpecInt(HUMAN_MODE_SETUP), test.humanMode);
        // The screen goes first, while the clock and the device it uses are still there.
        screen.reset();
        QVXSetSteadyClock(nullptr);
    }
}

TEST_F(QVXFVCDlgTest, AClickOnTheReviewGraphTogglesItsGraphTypeBetweenThreeAndTwo)
{
    auto screen = Open();
    QVXFVCCtrl* graph = screen->ReviewGraphControl();
    graph->SetGraphType(2);
    for (short expected : {3, 2, 3})
    {
        // Raises the control's signal directly, without a mouse event, so it is the screen's
        // handler alone that is checked. Starting from 2, three clicks give 3, 2 and 3.
        emit graph->Click();
        EXPECT_EQ(graph->GetGraphType(), expected);
    }
}

// Back during an effort ends it as Stop does and the screen stays: the
// effort's finding is shown with what to do next.
TEST_F(QVXFVCDlgTest, AfterBackDuringAnEffortTheStatusSaysToPressStart)
{
    auto screen = Open();
    // Puts the screen in the state of a run without needing an analyzer.
    screen->SetRunning(true);
    screen->OnBack();
    EXPECT_FALSE(screen->IsRunning());
    // The effort arrives after Back has already ended the run, as it does when an acquisition
    // finishes late.
    screen->Complete(FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0));
    const QString status = screen->StatusBox()->toPlainText();
    // Only the end is compared, because the finding on the effort comes before the prompt.
    EXPECT_TRUE(status.endsWith("Press Start button to START test.")) << status.toStdString();
    QVXSaveScreen(*screen, "QVXFVCDlgAfterBack");
}
