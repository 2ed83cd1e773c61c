/*
 * Plays the controller's part against the strap gas-volume screen, from the first prompt to
 * filing, and checks the strap signal, its lamps and the strap window on the way. Statuses move
 * the screen through its phases, a rate message also triggers the strap measurement, and a trace
 * count draws points from the pending effort, which has to be filled first. Finished efforts end
 * up in the visit's collection beside a best-of entry, and the tests compare the grid, the graph
 * and the number of stores with it. The Back test runs a worker thread to see the commands; the
 * last test builds its own context to combine an older visit with a cart.
 */
#include "QVXStrapScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#include "QVXResComboBox.h"
#include "QVXStrapTGVEffortsCollection.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pftests;

namespace
{
constexpr uint32_t VALUE = QVXTestController::MSG_VALUE;
constexpr uint32_t DATA_READY = QVXTestController::MSG_DATA_READY;
constexpr int RATE = QVXStrapTestDlg::RATE_VALUE_KIND;
constexpr int WAIT_MS = 10000;
// The same order as the measures and lit flags of the signal display: abdomen, chest, vertical.
constexpr int LAMPS[] = {QVXStrapTGVDlg::IDC_AB_LAMP, QVXStrapTGVDlg::IDC_CHEST_LAMP,
                         QVXStrapTGVDlg::IDC_VERT_LAMP};

class QVXStrapTGVDlgTest : public StrapScreenTest<StrapTGVScreen>
{
protected:
    void SetUp() override
    {
        StrapScreenTest::SetUp();
        // TGVBreathing derives its mouth pressure from 760 mmHg and 3 L, (760 - 47.07) * 1.36 / 3
        // = 323.2 cmH2O a litre, so the visit is given the same pressure to calculate with.
        visit.visit.SetBarPress(760.0f);
    }
    std::unique_ptr<StrapTGVScreen> OpenWithController()
    {
        auto screen = Open();
        screen->GiveController();
        return screen;
    }
    // A finished effort as the worker leaves it: tidal breathing, the
    // closure, breathing against the shutter.
    void RunEffort(StrapTGVScreen& screen, const QVXStrapSourceData& trace)
    {
        // Moves the clock on, so that efforts run one after the other in a test do not share a
        // time.
        m_wall->Advance(std::chrono::minutes(1));
        screen.Status(12, 25);
        // Filled before the count is posted: a count larger than the stored trace draws nothing.
        screen.Fill(trace);
        screen.Post(DATA_READY, uintptr_t(trace.GetTracePointCount()), 0);
        screen.Status(32, 25);
        screen.Complete(trace);
        // Leaves the screen idle. The text of a faulty effort outlasts this status, so it can be
        // checked after the call.
        screen.Status(0, 32);
    }
    std::string Text(QTextEdit* box) { return box->toPlainText().toStdString(); }
    QVXColorRef Colour(QTextEdit* box) { return QVXFromQColor(box->palette().color(QPalette::Base)); }
};
} // namespace

TEST_F(QVXStrapTGVDlgTest, TheControllersStatusesStepTheScreenThroughAnEffort)
{
    auto screen = OpenWithController();
    EXPECT_EQ(screen->StatusText(), "Press Start button to START test.");
    EXPECT_FALSE(screen->StartButton()->isVisible());
    EXPECT_FALSE(screen->RateBox()->isVisible());
    EXPECT_FALSE(screen->SignalBox()->isVisible());
    EXPECT_FALSE(screen->Lamp(QVXStrapTGVDlg::IDC_AB_LAMP)->isVisible());

    // Rows build on each other. 97/16 and 32/25 keep the text of the row before; 12/26 keeps Start
    // visible while the closure is awaited. Unlike on the raw screen, 12/0 offers the shutter
    // straight from tidal breathing.
    const StatusStep steps[] = {
        {97, 25, "Preparing to test.  Please wait ...", QVXTestDlg::YELLOW, false},
        {97, 16, "Preparing to test.  Please wait ...", QVXTestDlg::YELLOW, true},
        {96, 32, "Zeroing flowmeter ...", QVXTestDlg::YELLOW, false},
        {96, 16, "Press Start button to START test.", QVXTestDlg::YELLOW, true},
        {12, 25, "Perform normal tidal breathing...", QVXTestDlg::YELLOW, false},
        {12, 48, "No Strap Signal Detected", QVXTestDlg::RED, false},
        {12, 0, "Press Start button to close the shutter.", QVXTestDlg::YELLOW, true},
        {12, 26, "Waiting for end of expiration to close shutter.", QVXTestDlg::YELLOW, true},
        {32, 32, "Inhale slowly.", QVXTestDlg::YELLOW, false},
        {32, 25, "Inhale slowly.", QVXTestDlg::YELLOW, false},
        {97, 17, "Failed to pressurize tank!", QVXTestDlg::RED, false},
    };
    ExpectStatusSteps(*screen, steps,
                      [&](const StatusStep& step)
                      {
                          // By this status the effort is running, and the limit for quiet
                          // breathing is 20, where the raw screen uses 15.
                          if (step.code == 12 && step.parameter == 25)
                          {
                              EXPECT_TRUE(screen->IsRunning());
                              EXPECT_TRUE(screen->LiveGraph()->isVisible());
                              EXPECT_EQ(screen->RateLimits(), std::make_pair(0, 20));
                          }
                      });
    ExpectEndAndFaultsAnswered(*screen);
}

TEST_F(QVXStrapTGVDlgTest, TheStrapSignalBoxShowsTheWeakestStrapAndEachLampItsOwn)
{
    struct Case
    {
        std::array<double, 3> measures;
        std::array<bool, 3> lit;
        const char* text;
        QVXColorRef colour;
    };
    // The smallest of the three measures, times 1000 and rounded, is the text, and its exact value
    // sets the colour. A lamp is lit from 0.01 up. In {0.5, 0.02, 3.0} the 0.02 gives "20" in
    // green; a negative measure keeps its sign and counts as weakest.
    const Case cases[] = {
        // 9.9 rounds to "10" on the box but is still below 10: red.
        {{0.01, 0.0099, 0.5}, {true, false, true}, "10", QVXTestDlg::RED},
        {{0.01, 0.01, 0.5}, {true, true, true}, "10", QVXTestDlg::GREEN},
        {{0.5, 0.02, 3.0}, {true, true, true}, "20", QVXTestDlg::GREEN},
        {{0.5, 0.005, 3.0}, {true, false, true}, "5", QVXTestDlg::RED},
        {{100.0, 250.0, 1000.0}, {true, true, true}, "100000", QVXTestDlg::GREEN},
        {{-0.2, 0.5, 0.5}, {false, true, true}, "-200", QVXTestDlg::RED},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        // Needs no open screen: the display follows from the measures alone.
        const QVXStrapTGVDlg::SignalDisplay display = QVXStrapTGVDlg::StrapSignalDisplay(test.measures);
        EXPECT_EQ(display.lampsLit, test.lit);
        EXPECT_EQ(display.text, test.text);
        EXPECT_EQ(display.back, test.colour);
    }
}

TEST_F(QVXStrapTGVDlgTest, TheStrapSignalIsMeasuredOnlyOnceThreeBreathsHaveEnded)
{
    auto screen = OpenWithController();
    screen->Status(12, 25);
    // Two breaths: two valleys, no measure yet.
    const QVXStrapSourceData breathing = TGVBreathing(10, 200);
    QVXStrapSourceData early;
    // At 200 points a breath, 450 points hold two full breaths and a quarter of the third.
    for (int point = 0; point < 450; ++point)
    {
        std::vector<double> values;
        // The channels are listed in the order in which AddTracePoint takes its values; another
        // order would swap the signals.
        for (CHANNEL_ID channel : {CHAN_Time, CHAN_Flow, CHAN_Volume, CHAN_MIPMEP, CHAN_AbStrapV,
                                   CHAN_ChestStrapV, CHAN_VertLStrapV})
            values.push_back(breathing.GetValue(channel, point));
        early.AddTracePoint(values);
    }
    // Checks the premise, since the rest proves something only if the short trace has no more than
    // two valleys.
    ASSERT_LE(early.GetValleyIndexes().size(), 2u);
    screen->Fill(early);
    // The rate message is what makes the screen measure the straps. The rate itself is shown even
    // when there are too few breaths for a measure.
    screen->Post(VALUE, RATE, 15000);
    EXPECT_EQ(Text(screen->SignalBox()), "");
    EXPECT_EQ(Text(screen->RateBox()), "15");

    screen->Fill(breathing);
    ASSERT_GT(breathing.GetValleyIndexes().size(), 2u);
    // The same message as before; just the trace behind it has grown, so the signal now shown is
    // due to the added breaths.
    screen->Post(VALUE, RATE, 15000);
    EXPECT_FALSE(Text(screen->SignalBox()).empty());
    // The straps swing with the breathing: every lamp lit.
    for (int lamp : LAMPS)
        EXPECT_TRUE(screen->LampLit(lamp)) << lamp;
}

TEST_F(QVXStrapTGVDlgTest, TheRateIsRedAtTheThresholdAndLiveBeyondTheStoredPointsAddNothing)
{
    auto screen = OpenWithController();
    screen->Status(12, 25);
    struct Case
    {
        long rateThousandths;
        const char* shown;
        QVXColorRef colour;
    };
    // Green means strictly below 20, judged before rounding: 19.9 also reads "20" but is green.
    // The 0 leaves the box as it was, so its row expects the text and colour of the row before.
    const Case cases[] = {
        {20000, "20", QVXTestDlg::RED}, {19900, "20", QVXTestDlg::GREEN}, {0, "20", QVXTestDlg::GREEN}};
    for (const Case& test : cases)
    {
        screen->Post(VALUE, RATE, test.rateThousandths);
        EXPECT_EQ(Text(screen->RateBox()), test.shown) << test.rateThousandths;
        EXPECT_EQ(Colour(screen->RateBox()), test.colour) << test.rateThousandths;
    }

    const QVXStrapSourceData breathing = TGVBreathing();
    screen->Fill(breathing);
    const int count = breathing.GetTracePointCount();
    // The trace has 10 * 200 + 10 + 200 = 2210 points. A count of 2211 is ignored as a whole, not
    // cut down to what is stored.
    screen->Post(DATA_READY, uintptr_t(count + 1), 0);
    // Ten points are stored, yet with 1 as the last argument nothing is drawn; the same count with
    // 0 draws them.
    screen->Post(DATA_READY, 10, 1);
    EXPECT_EQ(screen->LivePointsDrawn(), 0);
    screen->Post(DATA_READY, 10, 0);
    EXPECT_EQ(screen->LivePointsDrawn(), 10);
    // A message the screen was late for adds nothing twice.
    screen->Post(DATA_READY, 5, 0);
    EXPECT_EQ(screen->LivePointsDrawn(), 10);
    // The count is a total, not an increment: after 10 this draws the remaining 2200.
    screen->Post(DATA_READY, uintptr_t(count), 0);
    EXPECT_EQ(screen->LivePointsDrawn(), count);
    // This status empties the live trace.
    screen->Status(32, 33);
    EXPECT_EQ(screen->LivePointsDrawn(), 0);
}

TEST_F(QVXStrapTGVDlgTest, ModelErrorsListTheNewestFirst)
{
    auto screen = OpenWithController();
    // One digit is one fault, read from the end of the string: "12" gives the text of 2, then that
    // of 1. Each text keeps its own full stop before the joining comma. An unknown digit becomes
    // "?".
    const std::pair<const char*, const char*> cases[] = {
        {"4", "Errors On All Models."},
        {"12", "Final Breath - Low Correlation., Amplitude Reduction Error - Tighten Straps."},
        {"03", "Tidal Breaths < 6., Final Breath - Discarded."},
        {"7", "?"},
        {"", ""},
    };
    // No member has to be set first, since these texts quote no measured value.
    for (const auto& [codes, text] : cases)
        EXPECT_EQ(screen->FormatEffortErrors(codes), text) << codes;
}

TEST_F(QVXStrapTGVDlgTest, AFinishedEffortIsFiledWithItsThreeVolumesAndOneWithErrorsIsNot)
{
    auto screen = OpenWithController();
    EXPECT_EQ(screen->Grid()->GetCellText(2, QVXTestDlg::HEADER_ROW), "TGV1");
    EXPECT_EQ(screen->Grid()->GetCellText(3, QVXTestDlg::HEADER_ROW), "TGV2");
    EXPECT_EQ(screen->Grid()->GetCellText(4, QVXTestDlg::HEADER_ROW), "TGV3");

    // Four tidal breaths are too few.
    RunEffort(*screen, TGVBreathing(4, 200));
    EXPECT_EQ(screen->StatusText(), "Tidal Breaths < 6.");
    EXPECT_EQ(screen->StatusColour(), QVXTestDlg::RED);
    EXPECT_EQ(visit.visit.GetStrapTGVEfforts().GetCount(), 0);
    EXPECT_EQ(stores, 0);

    // The tidal breathing, then the closure and the breaths against the
    // shutter, drawn live as they come.
    m_wall->Advance(std::chrono::minutes(1));
    const QVXStrapSourceData breathing = TGVBreathing();
    // 10 * 200 + 10 = 2010, so the first count below stops at the closure and the second goes on
    // to all 2210 points.
    const int closure = breathing.GetClosedShutterStartIndex();
    screen->Status(12, 25);
    screen->Fill(breathing);
    screen->Post(DATA_READY, uintptr_t(closure), 0);
    QVXSaveScreen(*screen, "QVXStrapTGVDlgTidal");
    screen->Status(12, 26);
    screen->Status(32, 32);
    screen->Status(32, 25);
    screen->Post(DATA_READY, uintptr_t(breathing.GetTracePointCount()), 0);
    QVXSaveScreen(*screen, "QVXStrapTGVDlgClosedShutter");
    screen->Status(32, 26);
    screen->Complete(breathing);
    screen->Status(0, 32);
    QVXStrapTGVEffortsCollection& efforts = visit.visit.GetStrapTGVEfforts();
    // The effort at index 0 and its best-of at index 1; the refused effort before it left no
    // entry.
    ASSERT_EQ(efforts.GetCount(), 2);
    const QVXPFEffort* filed = efforts.GetItem(0);
    // The trace is built for 3 L. This is a lower bound, not a check of the exact result.
    EXPECT_GT(filed->GetVariable(89), 2.5);
    EXPECT_EQ(visit.visit.GetVisitLog().GetItemAs(visit.visit.GetVisitLog().GetCount() - 1)->GetText(),
              "IDS_STRAP_TGV");
    const int row = screen->GetEffortRow(0);
    ASSERT_GT(row, 0);
    // The first of the three volumes, in the column headed TGV1, with two decimals.
    EXPECT_EQ(screen->Grid()->GetCellText(2, row), QVXFormat("%.2f", filed->GetVariable(89)));
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    EXPECT_EQ(stores, 1);
    QVXSaveScreen(*screen, "QVXStrapTGVDlgFiled");

    // A single click on its value plots nothing on this screen.
    screen->Grid()->ClickCell(2, row);
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
}

TEST_F(QVXStrapTGVDlgTest, ADoubleClickOpensTheStrapWindowOnlyOnAMeasuredEffort)
{
    auto screen = OpenWithController();
    RunEffort(*screen, TGVBreathing());
    QVXStrapTGVEffortsCollection& efforts = visit.visit.GetStrapTGVEfforts();
    ASSERT_EQ(efforts.GetCount(), 2);
    const int measured = screen->GetEffortRow(0);
    const int bestOf = screen->GetEffortRow(1);
    // A row that belongs to no effort answers -1; the loop keeps the last such row among the
    // effort rows.
    int stageRow = -1;
    for (int row = QVXTestDlg::FIRST_EFFORT_ROW; row < screen->Grid()->GetRowCount(); ++row)
        if (screen->GetRowEffortIndex(row) == -1)
            stageRow = row;
    ASSERT_GT(stageRow, 0);

    // With the setting off, even the measured effort opens no window. It is then switched on, so
    // that the other rows are turned down for what they are.
    settings.StrapTGVDlg.bShowStrapDataWindow = 0;
    screen->OnGridDblClick(2, measured);
    settings.StrapTGVDlg.bShowStrapDataWindow = 1;
    for (int row : {int(QVXTestDlg::PREDICTED_ROW), stageRow, bestOf})
        screen->OnGridDblClick(2, row);
    EXPECT_TRUE(screen->windowsShown.empty());
    // The one store is from filing; none of the four double clicks so far added another.
    EXPECT_EQ(stores, 1);

    // Plotted as it was: the double click takes it off, and opens the window.
    ASSERT_EQ(screen->ReviewGraphControl()->CountEfforts(), 1);
    screen->OnGridDblClick(2, measured);
    // Compares pointers: the window is opened on the very effort in the visit's collection, not on
    // a copy.
    EXPECT_EQ(screen->windowsShown, std::vector<const QVXStrapTGVEffort*>{
                                        dynamic_cast<const QVXStrapTGVEffort*>(efforts.GetItem(0))});
    EXPECT_EQ(screen->ReviewGraphControl()->CountEfforts(), 0);
    // Taking the trace off the graph was stored as well.
    EXPECT_EQ(stores, 2);
}

TEST_F(QVXStrapTGVDlgTest, BackDuringAnEffortAsksAndCancelsItAndBackWhenIdleCloses)
{
    auto screen = Open();
    CommandTaker<QVXStrapTGVTestController>& worker = screen->GiveRunningController();
    ASSERT_TRUE(
        QVXWaitFor([&] { return worker.GetThreadState() == QVXTestController::THREAD_RUNNING; }, WAIT_MS));
    // Shows Start, which the click below needs.
    screen->Status(97, 16);
    QTest::mouseClick(screen->StartButton(), Qt::LeftButton);
    // The click itself brings up the rate box and the lamps, before the controller has answered.
    EXPECT_TRUE(screen->RateBox()->isVisible());
    EXPECT_TRUE(screen->Lamp(QVXStrapTGVDlg::IDC_VERT_LAMP)->isVisible());
    // Marks the effort as running, which is what makes Back ask.
    screen->Status(12, 25);
    const QVXStrapSourceData breathing = TGVBreathing();
    screen->Fill(breathing);
    screen->Post(DATA_READY, uintptr_t(breathing.GetClosedShutterStartIndex()), 0);
    screen->Post(VALUE, RATE, 15000);
    QVXSaveScreen(*screen, "QVXStrapTGVDlgTidalWithSignal");
    // The effort would be thrown away: Back asks, and No, the default,
    // keeps it running.
    const std::string question = "An effort is running. Cancel it?";
    // No answer is queued, so the box returns its default, No.
    QTest::mouseClick(screen->BackButton(), Qt::LeftButton);
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{question});
    EXPECT_EQ(messages.Boxes().back().defaultAnswer, QVX_IDNO);
    EXPECT_TRUE(screen->IsRunning());
    messages.AnswerNext(QVX_IDYES);
    QTest::mouseClick(screen->BackButton(), Qt::LeftButton);
    EXPECT_EQ(messages.BoxTexts(), (std::vector<std::string>{question, question}));
    // Yes sends the command to reject the effort but leaves the screen open.
    EXPECT_TRUE(screen->isVisible());
    ASSERT_TRUE(QVXWaitFor([&] { return worker.Commands().size() == 2; }, WAIT_MS));
    // Two commands in all: the Back answered with No sent nothing to the worker.
    EXPECT_EQ(worker.Commands(), (std::vector<int>{QVXStrapTestController::COMMAND_START,
                                                   QVXStrapTestController::COMMAND_REJECT}));

    // The worker here takes commands without reporting back, so the test posts the refusal and the
    // idle status itself.
    screen->Status(8, 0);
    screen->Status(0, 32);
    // No answer is queued this time. A question would fall back on No and keep the screen open, so
    // closing shows that none was asked.
    QTest::mouseClick(screen->BackButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(visit.visit.GetStrapTGVEfforts().GetCount(), 0);
}

TEST_F(QVXStrapTGVDlgTest, AnOlderVisitGetsNoControllerAndGraphPropertiesOfAnotherSizeAreIgnored)
{
    // A cart is at hand, so the absent controller is due to the visit's age. Declared before the
    // screen, it also outlives it.
    QVXVKTRBoss cart;
    // One byte short of the 500 that the screen writes back on leaving.
    settings.StrapTGVDlg.GraphProps.assign(499, 0xFF);
    {
        QVXTestScreenContext context = ContextFor(visit, settings);
        context.newestVisit = false;
        context.hardware = &cart;
        StrapTGVScreen screen(context);
        screen.SetAvailableArea(QRect(0, 0, 800, 600));
        screen.OnInitDialog();
        screen.show();
        EXPECT_EQ(screen.GetTestController(), nullptr);
        EXPECT_FALSE(screen.StartButton()->isVisible());
        EXPECT_FALSE(screen.StatusBox()->isVisible());
        EXPECT_FALSE(screen.StageList()->isVisible());
        // The bytes of the wrong length were not applied; the graph still shows its axis titles.
        EXPECT_TRUE(screen.ReviewGraphControl()->GetShowAxisTitles());
        screen.OnBack();
    }
    // Checked after the screen is gone: both blocks have their full size again, including the live
    // graph's, which the test did not touch.
    EXPECT_EQ(settings.StrapTGVDlg.GraphProps.size(), 500u);
    EXPECT_EQ(settings.StrapTGVDlg.RTGraphProps.size(), 500u);
}
