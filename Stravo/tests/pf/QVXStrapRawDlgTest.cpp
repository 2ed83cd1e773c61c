/*
 * Plays the controller's part against the raw strap screen: the tests post statuses, values and
 * trace counts as a worker would, then read back prompts, colours, grid, graphs and filed efforts.
 * Post delivers the queued events before it returns, so a check can follow directly. A trace has
 * to be filled into the screen's pending effort before the message that announces it. The screen
 * carries phase, limits, last rate and fault text from one message to the next, so the order of
 * the posts is part of each case. One test uses a worker thread instead, to see which command a
 * click on Start sends.
 */
#include "QVXStrapScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#include "QVXResComboBox.h"
#include "QVXStrapRawEffortsCollection.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pftests;

namespace
{
constexpr uint32_t VALUE = QVXTestController::MSG_VALUE;
constexpr uint32_t DATA_READY = QVXTestController::MSG_DATA_READY;
// Travels as the first argument of a VALUE message; the second is the rate in thousandths, so
// 75000 means 75 a minute.
constexpr int RATE = QVXStrapTestDlg::RATE_VALUE_KIND;
// Upper bound for waits on the worker thread; a wait ends as soon as its condition holds.
constexpr int WAIT_MS = 10000;

class QVXStrapRawDlgTest : public StrapScreenTest<StrapRawScreen>
{
protected:
    // The controller comes after Open and its thread is not started, so nothing but the test fills
    // the pending effort or posts messages.
    std::unique_ptr<StrapRawScreen> OpenWithController()
    {
        auto screen = Open();
        screen->GiveController();
        return screen;
    }
    std::string Rate(StrapRawScreen& screen) { return screen.RateBox()->toPlainText().toStdString(); }
    // The screen shows its verdict as the box's background, which is the palette's Base role.
    QVXColorRef RateColour(StrapRawScreen& screen)
    {
        return QVXFromQColor(screen.RateBox()->palette().color(QPalette::Base));
    }
};
} // namespace

TEST_F(QVXStrapRawDlgTest, TheControllersStatusesStepTheScreenThroughAnEffort)
{
    auto screen = OpenWithController();
    EXPECT_EQ(screen->StatusText(), "Press Start button to START test.");
    // Start waits for the tank.
    EXPECT_FALSE(screen->StartButton()->isVisible());
    EXPECT_FALSE(screen->RateBox()->isVisible());

    // The rows run in order on one screen, and some check what an earlier row left behind: 97/16
    // shows Start but keeps the text of 97/25, and 32/32 keeps both the prompt and the Start
    // button of 31/0.
    const StatusStep steps[] = {
        {97, 25, "Preparing to test.  Please wait ...", QVXTestDlg::YELLOW, false},
        {97, 16, "Preparing to test.  Please wait ...", QVXTestDlg::YELLOW, true},
        {12, 25, "Perform normal tidal breathing...", QVXTestDlg::YELLOW, false},
        {12, 48, "No Strap Signal Detected", QVXTestDlg::RED, false},
        {12, 0, "Press Start button then start panting.", QVXTestDlg::YELLOW, true},
        {31, 32, "Waiting for 4 breaths.", QVXTestDlg::YELLOW, false},
        {31, 0, "Press Start button to close the shutter.", QVXTestDlg::YELLOW, true},
        {32, 32, "Press Start button to close the shutter.", QVXTestDlg::YELLOW, true},
        {96, 32, "Zeroing flowmeter ...", QVXTestDlg::YELLOW, false},
        {96, 16, "Press Start button to START test.", QVXTestDlg::YELLOW, true},
        {97, 17, "Failed to pressurize tank!", QVXTestDlg::RED, false},
    };
    ExpectStatusSteps(*screen, steps,
                      [&](const StatusStep& step)
                      {
                          // Runs after the row's text, colour and Start were checked. With 12/25
                          // the effort counts as running and tidal limits apply.
                          if (step.code == 12 && step.parameter == 25)
                          {
                              EXPECT_TRUE(screen->IsRunning());
                              EXPECT_TRUE(screen->LiveGraph()->isVisible());
                              EXPECT_EQ(screen->RateLimits(), std::make_pair(0, 15));
                          }
                          // The limits move to panting here. The rate has to arrive before the
                          // next row, because 31/0 offers the shutter for a rate within 60 to 120
                          // and reports a fault for one outside.
                          if (step.code == 31 && step.parameter == 32)
                          {
                              EXPECT_EQ(screen->RateLimits(), std::make_pair(60, 120));
                              // He pants at 75 a minute.
                              screen->Post(VALUE, RATE, 75000);
                          }
                      });
    // The statuses alone have not brought the rate box up; the test of an effort with faults sees
    // it after a click on Start.
    EXPECT_FALSE(screen->RateBox()->isVisible());

    ExpectEndAndFaultsAnswered(*screen);
    // Neither the refused effort nor the analyzer faults leave anything in the visit.
    EXPECT_EQ(visit.visit.GetStrapRawEfforts().GetCount(), 0);
}

// The colour is judged on the exact rate and the text is rounded afterwards. So 60.001 shows "60"
// in green while 60.000 shows the same "60" in red, and 119.999 shows "120" in green.
TEST_F(QVXStrapRawDlgTest, TheLiveRateIsGreenOnlyStrictlyInsideThePhasesLimits)
{
    auto screen = OpenWithController();
    struct Case
    {
        int phaseCode;
        long rateThousandths;
        const char* shown;
        QVXColorRef colour;
    };
    // Tidal breathing 0 .. 15; open and closed panting 60 .. 120. A rate of
    // 0 leaves the box as it was.
    const Case cases[] = {
        {12, 14499, "14", QVXTestDlg::GREEN}, {12, 15000, "15", QVXTestDlg::RED},
        {12, 0, "15", QVXTestDlg::RED},       {31, 60000, "60", QVXTestDlg::RED},
        {31, 60001, "60", QVXTestDlg::GREEN}, {32, 119999, "120", QVXTestDlg::GREEN},
        {32, 120000, "120", QVXTestDlg::RED}, {32, -5000, "120", QVXTestDlg::RED},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.rateThousandths);
        // The phase is set before the rate because it chooses the limits: 12/25 for tidal
        // breathing, 31/32 and 32/32 for panting.
        screen->Status(test.phaseCode, test.phaseCode == 12 ? 25 : 32);
        screen->Post(VALUE, RATE, test.rateThousandths);
        EXPECT_EQ(Rate(*screen), test.shown);
        EXPECT_EQ(RateColour(*screen), test.colour);
    }
    // Another kind of value is no rate.
    screen->Post(VALUE, RATE + 1, 90000);
    // Had the other kind been taken for a rate, the box would now read "90".
    EXPECT_EQ(Rate(*screen), "120");
}

// The limits are inclusive here, unlike those of the rate box's colour: 60.000 brings the offer
// although the box paints that rate red.
TEST_F(QVXStrapRawDlgTest, TheShutterIsOfferedOnlyWhileThePatientPants)
{
    auto screen = OpenWithController();
    // Brings the screen to "Waiting for 4 breaths.", the state the first step expects to find
    // unchanged.
    for (auto [code, parameter] : {std::pair{12, 25}, {12, 0}, {31, 32}})
        screen->Status(code, parameter);
    struct Step
    {
        // A rate measured (thousandths a minute), or -1 for the controller's
        // offer to close the shutter (31/0) or 26 for its taking Start (31/26).
        long rateThousandths;
        const char* status;
        QVXColorRef colour;
        bool startShown;
    };
    const char* const close = "Press Start button to close the shutter.";
    // Order matters. The first 15.0 goes unjudged because the controller has not offered the
    // shutter yet; after 31/0 each new rate renews or withdraws the offer; after 31/26 a rate of
    // 15.0 no longer changes it.
    const Step steps[] = {
        // Breathing quietly on through the open-shutter breaths.
        {15000, "Waiting for 4 breaths.", QVXTestDlg::YELLOW, false},
        {-1, "Open Pant Freq < 60 (15.0)", QVXTestDlg::RED, false},
        {15500, "Open Pant Freq < 60 (15.5)", QVXTestDlg::RED, false},
        // He starts panting; the limits themselves are accepted.
        {60000, close, QVXTestDlg::YELLOW, true},
        {130500, "Open Pant Freq > 120 (130.5)", QVXTestDlg::RED, false},
        {120000, close, QVXTestDlg::YELLOW, true},
        // Start taken: the shutter closes after the next breath, whatever
        // it is.
        {26, close, QVXTestDlg::YELLOW, true},
        {15000, close, QVXTestDlg::YELLOW, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.rateThousandths);
        // The two marker values are sorted out first; any other number is posted as a rate.
        if (step.rateThousandths == -1)
            screen->Status(31, 0);
        else if (step.rateThousandths == 26)
            screen->Status(31, 26);
        else
            screen->Post(VALUE, RATE, step.rateThousandths);
        EXPECT_EQ(screen->StatusText(), step.status);
        EXPECT_EQ(screen->StatusColour(), step.colour);
        EXPECT_EQ(screen->StartButton()->isVisible(), step.startShown);
    }
}

TEST_F(QVXStrapRawDlgTest, FaultTextsListTheNewestFaultFirst)
{
    auto screen = OpenWithController();
    struct Case
    {
        const char* codes;
        double frequency;
        const char* text;
    };
    // Each digit is one fault, and the string is read from its end: "01" gives the text of 1
    // (closed) before that of 0 (open). The frequency picks "< 60" or "> 120", and the open text
    // alone quotes it, to one decimal, so 130.56 becomes 130.6.
    const Case cases[] = {
        {"01", 45.0, "Closed Pant Freq < 60, Open Pant Freq < 60 (45.0)"},
        {"0", 130.56, "Open Pant Freq > 120 (130.6)"},
        {"1", 121.0, "Closed Pant Freq > 120"},
        // A rate inside the limits has no text of its own.
        {"0", 90.0, ""},
        {"9", 90.0, "?"},
        {"2", 90.0, ""},
        {"", 45.0, ""},
    };
    for (const Case& test : cases)
    {
        // The text depends on this member as well as on the codes, so it is set before each call.
        screen->m_pantFrequency = test.frequency;
        EXPECT_EQ(screen->FormatEffortErrors(test.codes), test.text) << test.codes;
    }
}

TEST_F(QVXStrapRawDlgTest, AnEffortWithFaultsIsNotFiledAndItsTextStaysUntilStart)
{
    auto screen = Open();
    // The screen owns the controller; the reference is good for as long as the screen keeps it.
    CommandTaker<QVXStrapRawTestController>& worker = screen->GiveRunningController();
    // Commands are read by the worker's loop, so the test goes on only once that thread runs.
    ASSERT_TRUE(
        QVXWaitFor([&] { return worker.GetThreadState() == QVXTestController::THREAD_RUNNING; }, WAIT_MS));
    screen->Status(12, 25);
    // Panting at 50 a minute, open and closed.
    screen->Complete(RawPanting(60.0 / 50.0));
    EXPECT_EQ(screen->StatusText(), "Closed Pant Freq < 60, Open Pant Freq < 60 (50.0)");
    EXPECT_EQ(screen->StatusColour(), QVXTestDlg::RED);
    EXPECT_TRUE(screen->HasEffortError());
    EXPECT_FALSE(screen->LiveGraph()->isVisible());
    EXPECT_EQ(visit.visit.GetStrapRawEfforts().GetCount(), 0);
    EXPECT_EQ(stores, 0);

    // The controller prepares the next effort: the faults stay.
    screen->Status(97, 25);
    // Without a standing fault these statuses would put their own prompts in the box, as the first
    // test shows.
    screen->Status(97, 16);
    screen->Status(0, 32);
    EXPECT_EQ(screen->StatusText(), "Closed Pant Freq < 60, Open Pant Freq < 60 (50.0)");

    // Start is what clears the fault; the 97/16 above is the status that shows the button.
    QTest::mouseClick(screen->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->HasEffortError());
    EXPECT_TRUE(screen->RateBox()->isVisible());
    // The click queues the command for another thread, so its arrival has to be waited for.
    ASSERT_TRUE(QVXWaitFor([&] { return !worker.Commands().empty(); }, WAIT_MS));
    EXPECT_EQ(worker.Commands(), std::vector<int>{QVXStrapTestController::COMMAND_START});
    // The same status that left the fault text alone before now writes its prompt.
    screen->Status(0, 32);
    EXPECT_EQ(screen->StatusText(), "Press Start button to START test.");
}

TEST_F(QVXStrapRawDlgTest, ARateTheCalculationCouldNotCountIsQuotedAsMeasured)
{
    auto screen = OpenWithController();
    for (auto [code, parameter] : {std::pair{12, 25}, {12, 0}, {31, 32}})
        screen->Status(code, parameter);
    // The screen keeps this live rate, and the fault text falls back on it when the trace yields
    // none.
    screen->Post(VALUE, RATE, 15000);
    // Panting traced without its flow: no open-shutter breath counts.
    const QVXStrapSourceData panting = RawPanting();
    QVXStrapSourceData withoutFlow;
    for (int point = 0; point < panting.GetTracePointCount(); ++point)
        withoutFlow.AddTracePoint({panting.GetValue(CHAN_Time, point), 0.0,
                                   panting.GetValue(CHAN_Volume, point), panting.GetValue(CHAN_MIPMEP, point),
                                   0.0, 0.0, 0.0});
    // The points carry neither the closure nor the loaded state. With both set, flow is the one
    // thing that differs from RawPanting.
    withoutFlow.SetClosedShutterStartIndex(panting.GetClosedShutterStartIndex());
    withoutFlow.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    screen->Complete(withoutFlow);
    // No closed fault is listed: the swings still come every 0.8 s, or 75 a minute, which is
    // inside the limits.
    EXPECT_EQ(screen->StatusText(), "Open Pant Freq < 60 (15.0)");
    EXPECT_EQ(screen->StatusColour(), QVXTestDlg::RED);
    EXPECT_EQ(visit.visit.GetStrapRawEfforts().GetCount(), 0);

    // Nothing measured at all: no value to quote.
    screen->Status(12, 25);
    screen->Complete(withoutFlow);
    EXPECT_EQ(screen->StatusText(), "Open Pant Freq < 60");
}

TEST_F(QVXStrapRawDlgTest, AGoodEffortIsFiledListedPlottedAndStored)
{
    auto screen = OpenWithController();
    // Tidal breathing, open-shutter panting, the shutter closed: the
    // closed phase sets the rate limits only, so the last prompt stays.
    for (auto [code, parameter] : {std::pair{12, 25}, {12, 0}, {31, 32}})
        screen->Status(code, parameter);
    // Posted between 31/32 and 31/0, so that the offer to close the shutter finds a rate inside
    // the limits.
    screen->Post(VALUE, RATE, 75000);
    for (auto [code, parameter] : {std::pair{31, 0}, {32, 32}})
        screen->Status(code, parameter);
    EXPECT_EQ(screen->StatusText(), "Press Start button to close the shutter.");
    EXPECT_EQ(screen->RateLimits(), (std::pair{60, 120}));
    const QVXStrapSourceData panting = RawPanting();
    // The message carries a count and no points; the screen takes them from the pending effort.
    // Here the closure is at 8 * 64 + 32 = 544 and 7 * 64 more points follow, 992 in all.
    screen->Fill(panting);
    screen->Post(DATA_READY, uintptr_t(panting.GetTracePointCount()), 0);
    EXPECT_EQ(screen->LivePointsDrawn(), panting.GetTracePointCount());
    QVXSaveScreen(*screen, "QVXStrapRawDlgClosedPanting");
    screen->Complete(panting);

    QVXStrapRawEffortsCollection& efforts = visit.visit.GetStrapRawEfforts();
    // The effort and its stage's best-of.
    ASSERT_EQ(efforts.GetCount(), 2);
    const QVXPFEffort* filed = efforts.GetItem(0);
    // One breath every 0.8 s is 60 / 0.8 = 75 a minute.
    EXPECT_NEAR(filed->GetVariable(297), 75.0, 1e-6);
    EXPECT_GT(filed->GetVariable(46), 0.0);
    // Reads the last log entry, so earlier ones do not matter.
    EXPECT_EQ(visit.visit.GetVisitLog().GetItemAs(visit.visit.GetVisitLog().GetCount() - 1)->GetText(),
              "IDS_STRAP_RAW");
    const int row = screen->GetEffortRow(0);
    ASSERT_GT(row, 0);
    // The grid's first column is Raw, named as its variable.
    EXPECT_EQ(screen->Grid()->GetCellText(2, QVXTestDlg::HEADER_ROW), "Raw");
    EXPECT_EQ(screen->Grid()->GetCellText(2, row), QVXFormat("%.2f", filed->GetVariable(46)));
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    EXPECT_GE(filed->GetGraphColorIndex(), 0);
    EXPECT_EQ(stores, 1);
    // Beside the grid nothing of the live trace is left.
    EXPECT_EQ(UnpaintedPixels(*screen->ReviewGraphControl()), 0);
    EXPECT_EQ(UnpaintedPixels(*screen->LiveGraph()), 0);
    QVXSaveScreen(*screen, "QVXStrapRawDlgFiled");

    // A click on its value takes it off the graph after a new calculation
    // and a store; the best-of row has no trace to plot.
    screen->Grid()->ClickCell(3, row);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 0);
    EXPECT_EQ(stores, 2);
    screen->Grid()->ClickCell(3, screen->GetEffortRow(1));
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 0);
    // Still two: the click on the best-of row ended without a store.
    EXPECT_EQ(stores, 2);
    EXPECT_TRUE(messages.BoxTexts().empty());
}

TEST_F(QVXStrapRawDlgTest, BackDuringAnEffortClosesTheScreenWithoutFilingItOnceAnswered)
{
    auto screen = OpenWithController();
    screen->Status(12, 25);
    screen->Fill(RawPanting());
    // The box is answered inside the click, so the answer has to be queued beforehand.
    messages.AnswerNext(QVX_IDYES);
    QTest::mouseClick(screen->BackButton(), Qt::LeftButton);
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"An effort is running. Stop it and leave this screen?"});
    // Yes leaves the screen at once here, while the gas-volume screen stays open after its own
    // question.
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(visit.visit.GetStrapRawEfforts().GetCount(), 0);
    EXPECT_EQ(stores, 0);
}

TEST_F(QVXStrapRawDlgTest, AnOlderVisitOpensForReviewOnly)
{
    // False opens the visit as one that is not the newest.
    auto screen = Open(false);
    EXPECT_FALSE(screen->StartButton()->isVisible());
    EXPECT_FALSE(screen->StatusBox()->isVisible());
    EXPECT_FALSE(screen->StageList()->isVisible());
    EXPECT_EQ(screen->GetTestController(), nullptr);
}
