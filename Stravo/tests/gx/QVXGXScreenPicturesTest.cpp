// A whole bike ramp on the exercise screen, without hardware, with a
// picture of every screen state and view for a person to look at.
#include "QVXGXScreenFixture.h"

#include "QVXGXCtrl.h"
#include "QVXGXPropertyPageList.h"
#include "QVXPropertyFrame.h"
#include "QVXWrappingSpinBox.h"

#include <QComboBox>
#include <QLabel>

using namespace gxtests;

// Drives one screen from calibration through rest, ramp and recovery to the ended test, then turns
// its views. A simulated clock feeds it: the run lambda ticks whole seconds and adds breaths whose
// effort slides between two values, while button clicks in between move the phases on. The steps
// build on one another, since the later views and tables show the breaths recorded earlier.
// Expectations check states, views and some cells; the saved pictures are left to the eye.
TEST_F(GXScreenTest, ABikeRampIsShownInEveryStateAndView)
{
    QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
    layout.nBxBColVarID = {3021, 3058, 3057, 1060, 3068, 1073, 3032, -1, -1, -1};
    // Entries past the seven copied below would otherwise keep their old ids.
    layout.nSummaryRowVarID.fill(0);
    const int rows[] = {3021, 3058, 3057, 1060, 3068, 1073, 3032};
    std::copy(std::begin(rows), std::end(rows), layout.nSummaryRowVarID.begin());
    layout.nSummaryColDataTypeID = {1, 2, 3, 5, 6, 0, 0};
    visit.GetGXTest().SetExRampFreewheelTime(0);
    visit.GetGXTest().SetExRampWatts(25);

    auto screen = std::make_unique<GXScreen>(context);
    // The layouts above refer to these ids, so a changed id has to change in both places.
    screen->variables = {Variable(3021, "Time", 2, "min"),    Variable(3058, "VO2", 0, "mL/min"),
                         Variable(3057, "VCO2", 0, "mL/min"), Variable(1060, "RER", 2),
                         Variable(3068, "HR", 0, "bpm"),      Variable(1073, "Work", 0, "W"),
                         Variable(3032, "VE", 1, "L/min")};
    screen->protocol = BikeRamp();
    screen->protocol.GetStages().GetItemAs(0)->SetDuration(120);
    screen->resize(800, 600);
    screen->OnInitDialog();
    screen->show();
    QCoreApplication::sendPostedEvents();
    QVXSaveScreen(*screen, "StravoGXAwaitingCalibration");
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 25);
    QVXSaveScreen(*screen, "StravoGXCalibrating");
    screen->OnStatus(QVXGXDlg::STATE_READY_BIKE, 0);
    QVXSaveScreen(*screen, "StravoGXReady");

    screen->Button(QVXGXDlg::IDC_START)->click();
    double time = 0.0;
    int second = 0;
    // The first argument is a point on the clock, not a length: 540 after 60 covers 480 seconds.
    // Clock and last breath time live outside the lambda, so successive calls carry on from each
    // other.
    auto run = [&](int until, double fromEffort, double toEffort)
    {
        const int start = second;
        while (second < until)
        {
            ++second;
            screen->Tick(second);
            // With whole seconds the 2.5 s gap gives a breath every third second: after one at 3,
            // second 5 falls short of 5.5 and 6 passes.
            if (second >= time + 2.5)
            {
                time = second;
                // In the ramp, second 300 gives (300 - 60) / (540 - 60) = 0.5, half effort. The
                // loop is entered only when until lies beyond start, so the divisor is not zero.
                const double share = double(second - start) / double(until - start);
                screen->Breathe(time, fromEffort + (toEffort - fromEffort) * share);
            }
        }
    };
    run(60, 0.0, 0.0);
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_RUNNING);
    QVXSaveScreen(*screen, "StravoGXRest");
    // Queued before the click, because the question comes up while the click is being handled.
    messages.AnswerNext(QVX_IDYES);
    screen->Button(QVXGXDlg::IDC_START_EXERCISE)->click();
    run(540, 0.0, 1.0);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_LAST_STAGE);
    EXPECT_TRUE(screen->IsRampStarted());
    QVXSaveScreen(*screen, "StravoGXRamp");
    screen->Button(QVXGXDlg::IDC_START_RECOVERY)->click();
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_RECOVERY_LAST);
    run(600, 1.0, 0.3);
    QVXSaveScreen(*screen, "StravoGXRecovery");
    const int breaths = screen->GetBreathCount();
    // Breaths at 3, 6 and so on to 600 make 200 calls, well above the bound.
    EXPECT_GT(breaths, 150);

    // Answers the pump question at the test's end, which comes up inside a tick of the next run.
    messages.AnswerNext(QVX_IDNO);
    run(660, 0.3, 0.1);
    // The last recovery stage's minute ends the test.
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_ENDED);
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_GRAPH);
    QVXSaveScreen(*screen, "StravoGXEndedGraph");
    // Listed in the order the view button turns them after the graph, one click per entry.
    const std::pair<int, const char*> views[] = {{QVXGXDlg::VIEW_BREATHS, "StravoGXEndedBreaths"},
                                                 {QVXGXDlg::VIEW_SUMMARY, "StravoGXEndedSummary"},
                                                 {QVXGXDlg::VIEW_AT, "StravoGXEndedAT"},
                                                 {QVXGXDlg::VIEW_SETTINGS, "StravoGXEndedSettings"}};
    for (const auto& [view, name] : views)
    {
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
        EXPECT_EQ(screen->GetView(), view);
        QVXSaveScreen(*screen, name);
        if (view == QVXGXDlg::VIEW_BREATHS)
        {
            // The table's head: the columns' variables and the first breaths.
            screen->BreathTable()->SetTopRow(1);
            QVXSaveScreen(*screen, std::string(name) + "Head");
        }
    }
    // The summary lists the rest and peak values of the breaths.
    EXPECT_FALSE(screen->SummaryTable()->GetCellText(3, 3).empty());
    EXPECT_FALSE(screen->SummaryTable()->GetCellText(5, 3).empty());
    // The test's exercise and recovery marks sit in the breath table.
    bool startMark = false;
    // Rows count from 1, so the last one equals the row count.
    for (int row = 2; row <= screen->BreathTable()->GetRowCount(); ++row)
        startMark = startMark || screen->BreathTable()->GetCellText(1, row) == "Start Ex";
    EXPECT_TRUE(startMark);

    // The 15-s averaging chosen on the graph view's Averaging page: the AT
    // view takes it and stays the V-slope.
    while (screen->GetView() != QVXGXDlg::VIEW_GRAPH)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    {
        std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrameFor(*screen->Graph()));
        QVXPropertyPage& averaging = *frame->Page(7);
        // List index 4 is read back below as average type 4.
        averaging.ControlAs<QComboBox>(404)->setCurrentIndex(4);
        averaging.ControlAs<QVXWrappingSpinBox>(400)->setValue(15);
        averaging.ControlAs<QVXWrappingSpinBox>(398)->setValue(15);
        frame->OkButton()->click();
    }
    QVXSaveScreen(*screen, "StravoGXEndedGraphLast15Of15");
    while (screen->GetView() != QVXGXDlg::VIEW_AT)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    // VCO2 over VO2 makes the V-slope; the new averaging must leave these axes alone.
    EXPECT_EQ(screen->Graph()->GetXVariable(), 3058);
    EXPECT_EQ(screen->Graph()->GetY1Variable(), 3057);
    EXPECT_EQ(screen->Graph()->GetAverageType(), 4);
    QVXSaveScreen(*screen, "StravoGXEndedATLast15Of15");
}
