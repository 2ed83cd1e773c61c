// The exercise test screen without hardware: the controller's reports are
// posted to the screen's bridge as the worker posts them, the exercise
// device is a recording one (or the simulated cart's own) and the patient
// and visit store is counted.
#include "QVXGXScreenFixture.h"

#include "QVXGXCtrl.h"
#include "QVXGXStrings.h"
#include "QVXSimulatedCartSetup.h"

#include "QVXCardioContTMController.h"
#include "QVXExternalDevice.h"
#include "QVXExternalDeviceChannel.h"
#include "QVXVTKEdit.h"
#include "QVXVTKGXAutoCalDlg.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <condition_variable>
#include <thread>

using namespace gxtests;

namespace
{
bool Shown(GXScreen& screen, int id)
{
    QWidget* control = screen.Control(id);
    return control != nullptr && !control->isHidden();
}

// The room a drop-down cell's list gives its text at the column's width.
int TextRoomOfDropDown(QVXEffortGrid& grid, int column, int row)
{
    QWidget* list = grid.indexWidget(grid.model()->index(row, column));
    if (list == nullptr)
        return 0;
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.rect = QRect(0, 0, grid.columnWidth(column), grid.rowHeight(row));
    option.frame = true;
    return list->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
        .width();
}

int TextWidthInDropDown(QVXEffortGrid& grid, int column, int row)
{
    QWidget* list = grid.indexWidget(grid.model()->index(row, column));
    return list == nullptr ? 1 << 20
                           : QFontMetrics(list->font())
                                 .horizontalAdvance(QString::fromStdString(grid.GetCellText(column, row)));
}

std::vector<int> ShownBarButtons(GXScreen& screen)
{
    std::vector<int> shown;
    for (int id :
         {QVXGXDlg::IDC_START, QVXGXDlg::IDC_AUTOCAL, QVXGXDlg::IDC_END, QVXGXDlg::IDC_START_EXERCISE,
          QVXGXDlg::IDC_START_RECOVERY, QVXGXDlg::IDC_NEXT_STAGE, QVXGXDlg::IDC_EVENT, QVXGXDlg::IDC_BACK})
        if (Shown(screen, id))
            shown.push_back(id);
    return shown;
}
// The bar's buttons stand in slots side by side: the shown ones never
// cover each other, and the back button's picture leaves its word whole.
void ExpectShownBarButtonsApart(GXScreen& screen)
{
    const std::vector<int> shown = ShownBarButtons(screen);
    for (size_t first = 0; first < shown.size(); ++first)
        for (size_t second = first + 1; second < shown.size(); ++second)
            EXPECT_FALSE(screen.Control(shown[first])
                             ->geometry()
                             .intersects(screen.Control(shown[second])->geometry()))
                << shown[first] << " covers " << shown[second];
    auto* back = static_cast<QPushButton*>(screen.Control(QVXGXDlg::IDC_BACK));
    EXPECT_LE(back->iconSize().width() + back->fontMetrics().horizontalAdvance(back->text()),
              back->width() - 12);
}
} // namespace

TEST_F(GXScreenTest, AVisitWithoutATestAwaitsTheCalibrationAndOneWithAStoredTestOpensForReview)
{
    std::unique_ptr<GXScreen> screen = Open();
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_AWAITING_CALIBRATION);
    // No warm-up to wait for: the calibration may start at once.
    EXPECT_EQ(ShownBarButtons(*screen), (std::vector<int>{QVXGXDlg::IDC_AUTOCAL, QVXGXDlg::IDC_BACK}));
    ExpectShownBarButtonsApart(*screen);
    EXPECT_EQ(PromptLine(*screen, 0), "Press Calibration Button");
    EXPECT_FALSE(screen->IsCountdownRunning());
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_SETTINGS);
    EXPECT_EQ(screen->ConfigName()->text().toStdString(), "Settings");
    EXPECT_EQ(screen->GetViewNames()[1], "Bike Graph");
    EXPECT_EQ(screen->GetViewNames()[4], "Bike Time Down");
    screen->OnBack();

    visit.SetTestFlag(QVXVisit::TreadmillTest, 1);
    screen = Open();
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_ENDED);
    EXPECT_EQ(ShownBarButtons(*screen), std::vector<int>{QVXGXDlg::IDC_BACK});
}

TEST_F(GXScreenTest, RestingScriptsReportTheirMissingLayoutAndUseTheBikeRecord)
{
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike].nBxBColVarID[0] = 1060;
    for (int type : {QVXGXDlg::SCRIPT_METABOLIC, QVXGXDlg::SCRIPT_CANOPY, QVXGXDlg::SCRIPT_DIRECT_CONNECT})
    {
        std::unique_ptr<GXScreen> screen = Open(type);
        EXPECT_EQ(screen->GetLayout().nBxBColVarID[0], 1060) << type;
        EXPECT_EQ(screen->GetViewNames()[2], "Resting Exclusion") << type;
        const std::vector<std::string> reported = reports.Messages();
        EXPECT_NE(std::find(reported.begin(), reported.end(), "Invalid GXScript " + std::to_string(type)),
                  reported.end());
        screen->OnBack();
    }
}

TEST_F(GXScreenTest, TheViewButtonCyclesTheViewsAndATestEndsOnTheGraph)
{
    std::unique_ptr<GXScreen> screen = Open();
    std::vector<int> views{screen->GetView()};
    for (int press = 0; press < 5; ++press)
    {
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
        views.push_back(screen->GetView());
    }
    EXPECT_EQ(views, (std::vector<int>{0, 1, 2, 3, 4, 0}));

    messages.AnswerNext(QVX_IDNO); // pump stays on
    StartTest(*screen);
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_RUNNING);
    screen->Button(QVXGXDlg::IDC_END)->click();
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_GRAPH);
    screen->Button(QVXGXDlg::IDC_VIEW)->click();
    EXPECT_EQ(screen->GetView(), QVXGXDlg::VIEW_BREATHS);
}

TEST_F(GXScreenTest, ABikeStageProtocolRunsFromRestThroughItsStagesToTheStoredEnd)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    EXPECT_TRUE(screen->IsRunning());
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_REST);
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Rest Time");
    ExpectShownBarButtonsApart(*screen);
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::BikeTest), 1);
    EXPECT_FALSE(screen->Panels()->isEnabled());
    // The bike's channels, then heart rate and saturation.
    const QVXGXSourceData& raw = visit.GetGXTest().GetRawData();
    EXPECT_EQ(raw.GetChannelIndex(CHAN_Watts), 0);
    EXPECT_EQ(raw.GetChannelIndex(CHAN_RPM), 1);
    EXPECT_EQ(raw.GetChannelIndex(CHAN_HR), 2);
    EXPECT_EQ(raw.GetChannelIndex(CHAN_SPO2Pct), 3);
    // A breath: a run without one stores no test.
    screen->Breathe(3);

    screen->Tick(30);
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Rest Time\n0:30");
    EXPECT_EQ(PromptLine(*screen, 0), "Rest");
    messages.AnswerNext(QVX_IDYES);
    screen->Button(QVXGXDlg::IDC_START_EXERCISE)->click();
    ASSERT_NE(screen->ergometer, nullptr);
    EXPECT_EQ(screen->ergometer->starts, 1);
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_RUNNING);
    EXPECT_EQ(screen->GetStage(), 1);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_STAGES);
    ExpectShownBarButtonsApart(*screen);
    EXPECT_EQ(visit.GetGXTest().GetStartExerciseTime(), 30);
    EXPECT_TRUE(Shown(*screen, QVXGXDlg::IDC_NEXT_STAGE));

    // Each stage's minute runs out on the clock.
    for (int second = 31; second <= 150; ++second)
        screen->Tick(second);
    EXPECT_EQ(screen->GetStage(), 3);
    EXPECT_EQ(screen->GetPhase(), QVXGXDlg::PHASE_RECOVERY);
    EXPECT_EQ(visit.GetGXTest().GetStartRecoveryTime(), 150);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_RECOVERY_STAGES);
    EXPECT_EQ(screen->ergometer->stages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Recovery Time");

    messages.AnswerNext(QVX_IDNO);
    const int storesBefore = stores;
    for (int second = 151; second <= 270 && screen->IsRunning(); ++second)
        screen->Tick(second);
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->GetStage(), 4);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_ENDED);
    EXPECT_EQ(stores, storesBefore + 1);
    EXPECT_EQ(screen->ergometer->stops, 1);
    EXPECT_TRUE(screen->Panels()->isEnabled());
}

TEST_F(GXScreenTest, PatientAndVisitAreStoredAfterEveryFiftiethBreathThatAddsARow)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    const int storesAtStart = stores;
    const QVXOleDateTime longAgo(2000, 1, 1, 0, 0, 0);
    visit.GetGXTest().SetEndTime(longAgo);
    // The first record only opens the first breath: it adds no row and is
    // not counted, but the test has lasted until then.
    screen->Breathe(3.0);
    EXPECT_EQ(screen->GetBreathCount(), 0);
    EXPECT_EQ(screen->GetBreathsSinceStore(), 0);
    EXPECT_EQ(screen->BreathTable()->GetRowCount(), 1);
    EXPECT_FALSE(visit.GetGXTest().GetEndTime() == longAgo);
    EXPECT_EQ(stores, storesAtStart);
    for (int record = 2; record <= 50; ++record)
        screen->Breathe(3.0 * record);
    EXPECT_EQ(stores, storesAtStart);
    EXPECT_EQ(screen->GetBreathsSinceStore(), 49);
    EXPECT_EQ(screen->BreathTable()->GetRowCount(), 50);
    screen->Breathe(153.0);
    EXPECT_EQ(stores, storesAtStart + 1);
    EXPECT_EQ(screen->GetBreathsSinceStore(), 0);
    EXPECT_EQ(screen->BreathTable()->GetRowCount(), 51);
    // The newest breath's cells: its time as minutes and seconds, VO2 and
    // work, empty in a test that never measured work.
    const QVXGXDerivedData& derived = screen->GetDerived();
    EXPECT_EQ(screen->BreathTable()->GetCellText(1, 51),
              QVXGXDlg::MinutesText(derived.GetBreathValue(49, 3021, false)));
    EXPECT_FALSE(screen->BreathTable()->GetCellText(2, 51).empty());
    EXPECT_EQ(screen->BreathTable()->GetCellText(4, 51), "");
}

TEST_F(GXScreenTest, PausingFreezesTheStageSecondsWhileThePhaseClockRuns)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    screen->Tick(10);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    screen->Tick(20);
    screen->OnPause();
    EXPECT_TRUE(screen->IsPaused());
    for (int second = 21; second <= 100; ++second)
        screen->Tick(second);
    // 80 seconds paused: the first minute-long stage has not run out.
    EXPECT_EQ(screen->GetStage(), 1);
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Exercise Time\n1:30");
    screen->OnNextStage();
    EXPECT_EQ(screen->GetStage(), 1);
    screen->OnPause();
    EXPECT_EQ(screen->GetPaused(), 80);
    // The stage's minute ends 80 seconds late.
    screen->Tick(149);
    EXPECT_EQ(screen->GetStage(), 1);
    screen->Tick(150);
    EXPECT_EQ(screen->GetStage(), 2);
    // A second pause adds to the first.
    screen->OnPause();
    screen->Tick(159);
    screen->OnPause();
    EXPECT_EQ(screen->GetPaused(), 89);
}

// Next Stage neither passes the last exercise stage nor the last recovery
// stage; the clock ends the test when the last one runs out.
TEST_F(GXScreenTest, NextStageStaysOnTheLastStageOfEachPhase)
{
    struct Case
    {
        int script, ready, deviceType, lastStageState, lastRecoveryState;
    };
    const Case cases[] = {
        {QVXGXDlg::SCRIPT_BIKE, QVXGXDlg::STATE_READY_BIKE, 1, QVXGXDlg::STATE_BIKE_LAST_STAGE,
         QVXGXDlg::STATE_BIKE_RECOVERY_LAST},
        {QVXGXDlg::SCRIPT_TREADMILL, QVXGXDlg::STATE_READY_TREADMILL, 0, QVXGXDlg::STATE_TREADMILL_LAST_STAGE,
         QVXGXDlg::STATE_TREADMILL_RECOVERY_LAST},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.script);
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.SetTestFlag(QVXVisit::TreadmillTest, 0);
        std::unique_ptr<GXScreen> screen = Open(each.script);
        screen->protocol = StageProtocol(2, 2, 60, each.deviceType);
        screen->OnStatus(each.ready, 0);
        screen->Button(QVXGXDlg::IDC_START)->click();
        messages.AnswerNext(QVX_IDYES);
        screen->OnStartExercise();
        screen->OnNextStage();
        ASSERT_EQ(screen->GetStage(), 2);
        EXPECT_EQ(screen->GetScreenState(), each.lastStageState);
        screen->OnStatus(QVXGXDlg::STATE_BIKE_REST, 0); // any other state, to see it set again
        screen->OnNextStage();
        EXPECT_EQ(screen->GetStage(), 2);
        EXPECT_EQ(screen->GetScreenState(), each.lastStageState);
        EXPECT_EQ(screen->GetPhase(), QVXGXDlg::PHASE_EXERCISE);

        screen->Tick(10);
        screen->OnStartRecovery();
        screen->OnNextStage();
        ASSERT_EQ(screen->GetStage(), 4);
        screen->OnNextStage();
        EXPECT_EQ(screen->GetStage(), 4);
        EXPECT_EQ(screen->GetScreenState(), each.lastRecoveryState);
        EXPECT_TRUE(screen->IsRunning());
        messages.AnswerNext(QVX_IDNO);
        for (int second = 11; second <= 200 && screen->IsRunning(); ++second)
            screen->Tick(second);
        EXPECT_FALSE(screen->IsRunning());
        EXPECT_EQ(screen->GetStage(), 4);
        screen->OnBack();
    }
}

TEST_F(GXScreenTest, ABikeRampFreewheelsUntilItsTimeOrNextStageThenRampsFromZero)
{
    for (bool nextStage : {false, true})
    {
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        std::unique_ptr<GXScreen> screen = Open();
        screen->protocol = BikeRamp();
        visit.GetGXTest().SetExRampFreewheelTime(60);
        visit.GetGXTest().SetExRampWatts(25);
        StartTest(*screen);
        messages.AnswerNext(QVX_IDYES);
        screen->OnStartExercise();
        EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_STAGES);
        // A pause before the ramp has started is ignored.
        screen->OnPause();
        EXPECT_FALSE(screen->IsPaused());
        for (int second = 1; second <= 30; ++second)
            screen->Tick(second);
        EXPECT_FALSE(screen->IsRampStarted()) << nextStage;
        EXPECT_TRUE(screen->ergometer->rampSteps.empty());
        EXPECT_EQ(PromptLine(*screen, 0), "Freewheel");
        if (nextStage)
            screen->OnNextStage();
        for (int second = 31; second <= 61; ++second)
            screen->Tick(second);
        EXPECT_TRUE(screen->IsRampStarted());
        EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_LAST_STAGE);
        ASSERT_FALSE(screen->ergometer->rampSteps.empty());
        // The ramp's own seconds start again at 0.
        EXPECT_EQ(screen->ergometer->rampSteps.front(), 0);
        EXPECT_EQ(screen->GetStageStart(), nextStage ? 31 : 61);
        EXPECT_EQ(screen->ergometer->ramp, (std::vector<double>{25.0, 0.0, 0.0}));
        // Paused, the ramp holds its load.
        const size_t steps = screen->ergometer->rampSteps.size();
        screen->OnPause();
        ASSERT_TRUE(screen->IsPaused());
        for (int second = 62; second <= 70; ++second)
            screen->Tick(second);
        EXPECT_EQ(screen->ergometer->rampSteps.size(), steps);
        messages.AnswerNext(QVX_IDNO);
        screen->OnBack();
    }
}

// A bike configured as none still runs a bike controller, one without a
// device.
TEST_F(GXScreenTest, ABikeConfiguredAsNoneGetsAControllerWithoutADevice)
{
    settings.General.nBikeID = 0;
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    ASSERT_NE(screen->ergometer, nullptr);
    EXPECT_EQ(screen->ergometerDevice, nullptr);
    EXPECT_FALSE(screen->ergometerAttached);
    EXPECT_NE(screen->OwnErgometer(QVXGXDlg::SCRIPT_BIKE, nullptr, false), nullptr);
}

// Some treadmills need eight seconds after starting before they take their
// first set-points; the others one.
TEST_F(GXScreenTest, SlowTreadmillsWaitEightSecondsBeforeTheirFirstStage)
{
    const std::pair<int, int> cases[] = {{14, 8}, {15, 8}, {16, 8}, {13, 1}, {17, 1}};
    for (const auto& [treadmillId, delay] : cases)
    {
        SCOPED_TRACE(treadmillId);
        settings.General.nTreadmillID = treadmillId;
        visit.SetTestFlag(QVXVisit::TreadmillTest, 0);
        std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_TREADMILL);
        screen->protocol = StageProtocol(2, 1, 60, 0);
        screen->OnStatus(QVXGXDlg::STATE_READY_TREADMILL, 0);
        screen->Button(QVXGXDlg::IDC_START)->click();
        screen->Tick(10);
        messages.AnswerNext(QVX_IDYES);
        screen->OnStartExercise();
        EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_WAITING);
        screen->Tick(10 + delay - 1);
        EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_WAITING);
        screen->Tick(10 + delay);
        EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_RUNNING);
        messages.AnswerNext(QVX_IDNO);
        screen->OnBack();
    }
}

// The simulated cart's treadmill as make run sets it up, driven through its
// driver library. The worker reads the belt at every breath; a breath may
// come while the belt is being started, before the screen runs it. The belt
// still ramps as its protocol says, and the prompt shows its speed and
// grade.
TEST_F(GXScreenTest, TheSimulatedTreadmillRampsAndThePromptShowsItsSpeedAndGrade)
{
    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    ASSERT_TRUE(QVXSimulatedCartSetup::StoreMissing(store)) << store.GetLastError();
    context.dataStore = &store;
    context.newestVisit = true;
    context.executablePath = QCoreApplication::applicationDirPath().toStdString();
    settings.General.nTreadmillID =
        QVXSimulatedCartSetup::FindSimulatedDevice(store, QVXSimulatedCartSetup::DEVICE_TYPE_TREADMILL);
    ASSERT_NE(settings.General.nTreadmillID, 0);
    // Speeds in mph, as the program sets them from its settings at start;
    // the database holds no speed variable.
    settings.SpeedUnit = QVXVariable::MilesPerHour;
    QVXVariable::SetDisplayUnits(settings.SIUnit, settings.SpeedUnit, settings.TemperatureUnit);
    QVXGXTest& test = visit.GetGXTest();
    test.SetScriptName("Treadmill");
    test.SetProtocolName("");
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_TREADMILL);
    QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
    ASSERT_NE(page.GetSelectedProtocol(), nullptr);
    EXPECT_EQ(page.GetSelectedProtocol()->GetName(), QVXSimulatedCartSetup::TREADMILL_PROTOCOL);
    EXPECT_EQ(page.MaxSpeed()->text().toStdString(), "3.0");
    page.RampMinutes()->setText("3");
    ASSERT_EQ(test.GetExRampTime(), 180);
    screen->protocol = *page.GetSelectedProtocol();
    screen->ownErgometer = true;
    screen->OnStatus(QVXGXDlg::STATE_READY_TREADMILL, 0);
    screen->Button(QVXGXDlg::IDC_START)->click();
    ASSERT_TRUE(screen->IsRunning());
    auto* treadmill = dynamic_cast<QVXCardioContTMController*>(screen->Ergometer());
    ASSERT_NE(treadmill, nullptr);
    ASSERT_TRUE(treadmill->IsLibraryLoaded());
    // A breath as the worker records it: the belt's speed and grade.
    auto breathe = [&]
    {
        const double speed = screen->Ergometer()->GetMeasured(0);
        const double grade = screen->Ergometer()->GetMeasured(1);
        QCoreApplication::sendPostedEvents();
        return std::make_pair(speed, grade);
    };
    for (int second = 1; second <= 10; ++second)
    {
        screen->Tick(second);
        if (second % 3 == 0)
            breathe();
    }
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_WAITING);
    breathe();
    std::pair<double, double> halfWay;
    std::pair<double, double> last;
    std::vector<std::string> speedLines;
    std::vector<std::string> gradeLines;
    for (int second = 11; second <= 100; ++second)
    {
        screen->Tick(second);
        if (second % 2 == 0)
            last = breathe();
        if (second == 70)
            halfWay = last;
        const std::string line = PromptLine(*screen, 1);
        if (line.rfind("Speed", 0) == 0)
            speedLines.push_back(line);
        else if (line.rfind("Grade", 0) == 0)
            gradeLines.push_back(line);
    }
    EXPECT_EQ(PromptLine(*screen, 0), "Ramping");
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_RUNNING);
    // Walking at the protocol's 3 mph, the grade rising with the ramp.
    EXPECT_DOUBLE_EQ(treadmill->RampSpeed(90), 3.0);
    const double walking = QVXErgometerController::ConvertMPHToKPH(treadmill->RampSpeed(90));
    EXPECT_NEAR(last.first, walking, 0.002);
    EXPECT_GT(halfWay.second, 0.0);
    EXPECT_GT(last.second, halfWay.second);
    EXPECT_NE(std::find(speedLines.begin(), speedLines.end(), "Speed: 3.0"), speedLines.end())
        << ::testing::PrintToString(speedLines);
    EXPECT_NE(gradeLines.back(), "Grade: 0.0") << ::testing::PrintToString(gradeLines);
    messages.AnswerNext(QVX_IDNO);
    screen->OnBack();
}

// The exercise starts when the operator confirms it, and only then is it
// marked.
TEST_F(GXScreenTest, StartExerciseAnsweredNoMarksNothingAndTheTestRestsOn)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    screen->Tick(42);
    messages.AnswerNext(QVX_IDNO);
    screen->OnStartExercise();
    EXPECT_EQ(visit.GetGXTest().GetStartExerciseTime(), 0);
    EXPECT_EQ(screen->GetPhase(), QVXGXDlg::PHASE_REST);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_BIKE_REST);
    EXPECT_TRUE(Shown(*screen, QVXGXDlg::IDC_START_EXERCISE));
    EXPECT_EQ(screen->GetStage(), 0);
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_IDLE);
    EXPECT_EQ(screen->ergometer->starts, 0);
    // The rest clock runs on from the test's start.
    screen->Tick(43);
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Rest Time\n0:43");

    screen->Tick(50);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    EXPECT_EQ(visit.GetGXTest().GetStartExerciseTime(), 50);
    EXPECT_EQ(screen->GetPhase(), QVXGXDlg::PHASE_EXERCISE);
    EXPECT_EQ(screen->GetStage(), 1);
    EXPECT_EQ(screen->ergometer->starts, 1);
    messages.AnswerNext(QVX_IDNO);
    screen->OnBack();
}

TEST_F(GXScreenTest, EndingBeforeExerciseClosesBothPhasesAtTheElapsedTimeAndNoRecoveryStagesEndAtStartRec)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    // A breath, or the run would store no test.
    screen->Breathe(3);
    screen->Tick(75);
    messages.AnswerNext(QVX_IDYES); // pump off
    screen->Button(QVXGXDlg::IDC_END)->click();
    EXPECT_EQ(visit.GetGXTest().GetStartExerciseTime(), 75);
    EXPECT_EQ(visit.GetGXTest().GetStartRecoveryTime(), 75);
    EXPECT_EQ(screen->GetPhase(), QVXGXDlg::PHASE_ENDED);

    // Without recovery stages Start Rec ends the test, except on another
    // exercise, which recovers without stages.
    const std::tuple<int, int, bool, int> cases[] = {
        {QVXGXDlg::SCRIPT_BIKE, QVXGXDlg::STATE_READY_BIKE, false, QVXGXDlg::STATE_ENDED},
        {QVXGXDlg::SCRIPT_OTHER, QVXGXDlg::STATE_READY_OTHER, true, QVXGXDlg::STATE_OTHER_RECOVERY},
    };
    for (const auto& [script, ready, running, state] : cases)
    {
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        screen->OnBack();
        screen = Open(script);
        screen->protocol = StageProtocol(2, 0, 60);
        screen->OnStatus(ready, 0);
        screen->Button(QVXGXDlg::IDC_START)->click();
        screen->Breathe(3);
        messages.AnswerNext(QVX_IDYES);
        screen->OnStartExercise();
        messages.AnswerNext(QVX_IDNO);
        screen->OnStartRecovery();
        EXPECT_EQ(screen->IsRunning(), running) << script;
        EXPECT_EQ(screen->GetScreenState(), state) << script;
    }
    messages.AnswerNext(QVX_IDNO);
    screen->OnBack();
}

TEST_F(GXScreenTest, AStoreWritesACopyWhileTheWorkerGoesOnAppending)
{
    constexpr int APPENDED_DURING_STORE = 5;
    std::mutex handshake;
    std::condition_variable changed;
    bool storeOpen = false;
    int appended = 0;
    int storedRecords = -1;
    // The store stays open until the worker has appended its breaths, or
    // gives up when the worker is kept waiting.
    context.storePatientAndVisitCopy = [&](QVXVisit& copy)
    {
        std::unique_lock<std::mutex> lock(handshake);
        storeOpen = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return appended == APPENDED_DURING_STORE; });
        storedRecords = copy.GetGXTest().GetRawData().GetTracePointCount();
        // What a store sets on what it wrote.
        copy.GetKey().SetKey(4711);
        copy.GetGXTest().GetRawData().SetModified(false);
        copy.SetModified(false);
        return true;
    };
    std::unique_ptr<GXScreen> screen = Open();
    screen->worker = true;
    StartTest(*screen);
    for (int record = 1; record <= 50; ++record)
        screen->Breathe(3.0 * record);

    std::thread worker(
        [&]
        {
            {
                std::unique_lock<std::mutex> lock(handshake);
                if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return storeOpen; }))
                    return;
            }
            for (int record = 0; record < APPENDED_DURING_STORE; ++record)
            {
                {
                    std::lock_guard<std::mutex> appendLock(screen->appending);
                    screen->AppendBreath(200.0 + 3.0 * record);
                }
                std::lock_guard<std::mutex> lock(handshake);
                ++appended;
                changed.notify_all();
            }
        });
    // The 51st record makes the 50th breath and starts the store.
    screen->Breathe(153.0);
    worker.join();

    EXPECT_EQ(appended, APPENDED_DURING_STORE);
    EXPECT_EQ(storedRecords, 51);
    // The visit takes the store's key and keeps the breaths appended
    // meanwhile, still to be stored.
    EXPECT_EQ(visit.GetKey().GetLongKey(), 4711);
    EXPECT_EQ(visit.GetGXTest().GetRawData().GetTracePointCount(), 51 + APPENDED_DURING_STORE);
    EXPECT_TRUE(visit.GetGXTest().GetRawData().IsModified());
}

TEST_F(GXScreenTest, RefusingToReplaceAStoredTestChangesNothing)
{
    visit.SetTestFlag(QVXVisit::BikeTest, 1);
    visit.GetGXTest().SetStartExerciseTime(120);
    std::unique_ptr<GXScreen> screen = Open();
    const int rows = screen->BreathTable()->GetRowCount();
    messages.AnswerNext(QVX_IDNO);
    screen->OnStartTest();
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->BreathTable()->GetRowCount(), rows);
    EXPECT_EQ(visit.GetGXTest().GetStartExerciseTime(), 120);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_ENDED);
}

TEST_F(GXScreenTest, AMetabolicTestRunsWithoutDeviceOrStagesOnTotalTime)
{
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_METABOLIC);
    screen->OnStatus(QVXGXDlg::STATE_READY_METABOLIC, 0);
    screen->OnStartTest();
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_METABOLIC);
    EXPECT_EQ(screen->Clock()->toPlainText().toStdString(), "Total Time");
    EXPECT_EQ(screen->ergometer, nullptr);
    EXPECT_EQ(visit.GetTestFlag(QVXVisit::NKTStandardTest), 1);
    screen->Tick(3);
    EXPECT_EQ(PromptLine(*screen, 0), "Testing");
}

TEST_F(GXScreenTest, AnErgometerTestWithoutAProtocolDoesNotStart)
{
    std::unique_ptr<GXScreen> screen = Open();
    screen->hasProtocol = false;
    StartTest(*screen);
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(messages.BoxTexts().back(), "No exercise protocol is selected for this test.");
}

// Escape and the close box while a test runs ask first; No, the default,
// keeps the test; Yes ends it and leaves. End and Back never hold the focus.
TEST_F(GXScreenTest, LeavingWhileATestRunsAsksFirst)
{
    std::unique_ptr<GXScreen> screen = Open();
    for (int id : {int(QVXGXDlg::IDC_END), int(QVXGXDlg::IDC_BACK)})
        EXPECT_EQ(screen->Button(id)->focusPolicy(), Qt::NoFocus) << id;
    screen->show();
    StartTest(*screen);
    ASSERT_TRUE(screen->IsRunning());
    const std::string question = "A test is running. End it and leave this screen?";
    const size_t before = messages.BoxTexts().size();
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    screen->close();
    const std::vector<std::string> texts = messages.BoxTexts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + long(before), texts.end()),
              (std::vector<std::string>{question, question}));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->IsRunning());

    messages.AnswerNext(QVX_IDYES);
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    ASSERT_GT(messages.BoxTexts().size(), before + 2);
    EXPECT_EQ(messages.BoxTexts()[before + 2], question);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->IsRunning());
}

TEST_F(GXScreenTest, ACommunicationFailureEndsARunningTestButNotACalibration)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    messages.AnswerNext(QVX_IDOK);
    messages.AnswerNext(QVX_IDNO);
    screen->Post(QVXGXDlg::STATUS_TIMED_OUT, 1);
    EXPECT_FALSE(screen->IsRunning());
    const std::vector<std::string> texts = messages.BoxTexts();
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& text)
                           { return text.rfind("Communication Error:  Timed Out\n", 0) == 0; }),
              texts.end());
    // Zero-flow reports: only a failure speaks.
    const size_t boxes = messages.BoxTexts().size();
    screen->Post(QVXGXDlg::STATUS_AUTO_ZERO, 16);
    screen->Post(QVXGXDlg::STATUS_AUTO_ZERO, 32);
    EXPECT_EQ(messages.BoxTexts().size(), boxes);
    screen->Post(QVXGXDlg::STATUS_AUTO_ZERO, 17);
    EXPECT_EQ(messages.BoxTexts().back(), "Flow offset is out of range.");
}

// Protocol against device: the device's channel ranges by variable id.
TEST_F(GXScreenTest, TheProtocolIsCheckedAgainstTheDevicesRanges)
{
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_TREADMILL);
    auto device = [](int kind, std::vector<std::tuple<int, double, double>> channels)
    {
        QVXExternalDevice made;
        made.SetName("Device");
        made.SetType(kind);
        for (const auto& [id, minimum, maximum] : channels)
        {
            QVXExternalDeviceChannel channel;
            channel.SetParamsDefID(id);
            channel.SetMin(minimum);
            channel.SetMax(maximum);
            made.GetChannels().Append(channel);
        }
        return made;
    };
    QVXExProtocol treadmill = StageProtocol(2, 0, 60, 0);
    treadmill.GetStages().GetItemAs(0)->SetSpeed(0.0);
    treadmill.GetStages().GetItemAs(0)->SetGrade(-5.0);
    treadmill.GetStages().GetItemAs(1)->SetSpeed(5.0);
    screen->protocol = treadmill;
    screen->hasProtocol = true;
    // The check uses the protocol chosen at Start.
    StartTest(*screen);
    messages.AnswerNext(QVX_IDNO);
    screen->OnEndTest();

    struct Case
    {
        const char* name;
        QVXExternalDevice device;
        size_t boxes;
        bool result;
    };
    std::vector<Case> cases;
    cases.push_back({"speed 0 below the minimum is no fault; the grade is",
                     device(2, {{1072, 1.0, 20.0}, {1070, 0.0, 20.0}}), 1, false});
    cases.push_back({"without a grade channel every stage's grade is out both ways",
                     device(2, {{1072, 0.0, 20.0}}), 4, false});
    cases.push_back({"in range", device(2, {{1072, 0.0, 20.0}, {1070, -10.0, 20.0}}), 0, true});
    for (Case& entry : cases)
    {
        const size_t before = messages.BoxTexts().size();
        EXPECT_EQ(screen->CheckProtocolAgainstDevice(&entry.device), entry.result) << entry.name;
        EXPECT_EQ(messages.BoxTexts().size() - before, entry.boxes) << entry.name;
    }
    const std::vector<std::string> texts = messages.BoxTexts();
    // The grade's missing bounds are the largest numbers there are.
    EXPECT_EQ(
        texts[texts.size() - 4].rfind("The Treadmill stages protocol goes outside the range of your exercise "
                                      "device (Device).\nStage 1:  -5.0 % < device min (",
                                      0),
        0u)
        << texts[texts.size() - 4];

    screen->protocol = StageProtocol(1, 0, 60, 1);
    QVXExternalDevice treadmillDevice = device(2, {{1072, 0.0, 20.0}});
    const size_t before = messages.BoxTexts().size();
    EXPECT_FALSE(screen->CheckProtocolAgainstDevice(&treadmillDevice));
    EXPECT_EQ(messages.BoxTexts().size(), before);
    const std::vector<std::string> reported = reports.Messages();
    EXPECT_EQ(reported.back(), "Invalid external device for bike: 2.");
}

// Readings always reach the device, which waits for each before it asks
// again; its errors speak only while it runs.
TEST_F(GXScreenTest, DriverReadingsReachTheDeviceAndItsErrorsSpeakOnlyWhileItRuns)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    RecordingErgometer* device = screen->ergometer;
    QVXGXBridge::DriverNotify(&screen->Bridge(), QVXGXDlg::DEVICE_VALUE_0, 0, 125);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(device->measured, (std::vector<std::pair<int, int32_t>>{{0, 125}}));
    // Errors speak while the device runs; unknown codes are silent.
    const size_t before = messages.BoxTexts().size();
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_ERROR_0, 1, 32);
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_ERROR_0, 1, 64);
    EXPECT_EQ(messages.BoxTexts().size(), before + 1);
    EXPECT_EQ(messages.BoxTexts().back(), "Device not responding.");
    // Stopped: only the value 256 counts.
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_STOPPED, 0, 255);
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_RUNNING);
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_STOPPED, 0, 256);
    EXPECT_EQ(screen->GetErgoState(), QVXGXDlg::ERGO_IDLE);
    EXPECT_NE(screen->Ergometer(), nullptr);
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_VALUE_1, 0, 7);
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_READING_0, 0, 0);
    EXPECT_EQ(device->measured, (std::vector<std::pair<int, int32_t>>{{0, 125}, {1, 7}, {0, 0}}));
    screen->OnDeviceEvent(QVXGXDlg::DEVICE_ERROR_0, 1, 32);
    EXPECT_EQ(messages.BoxTexts().size(), before + 1);
}

TEST_F(GXScreenTest, TheStagePanelTurnsItsSecondLineEveryThirdSecond)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    // Start Exercise wrote the stage time (counter 0); next come the load
    // and the cadence.
    EXPECT_EQ(PromptLine(*screen, 0), "Stage 1 of 2");
    EXPECT_EQ(PromptLine(*screen, 1), "Time: 0:00");
    screen->UpdateStagePanel(4);
    EXPECT_EQ(PromptLine(*screen, 1), "Time: 0:00");
    screen->UpdateStagePanel(6);
    EXPECT_EQ(PromptLine(*screen, 1), "Watts: 0");
    screen->UpdateStagePanel(9);
    EXPECT_EQ(PromptLine(*screen, 1), "RPM: 0");
}

TEST(GXCellText, BreathAndSummaryCellsShowTheirValues)
{
    struct Case
    {
        int id;
        double value;
        int decimals;
        std::string breath;
        std::string summary;
    };
    const Case cases[] = {
        {1073, 0.0, 0, "0", "0"},  // work is shown at 0
        {1070, 0.0, 1, "0.0", ""}, // grade, speed and the like: in the breath table only
        {1072, 0.0, 1, "0.0", ""},
        {1132, 0.0, 0, "0", ""},
        {1071, 0.0, 0, "0", "0"}, // shown at 0 in both, as work is
        {3058, 0.0, 0, "", ""},   // other zeros are blank
        {3058, 3.4028235e38, 0, "", ""},
        {3021, 2.999, 2, "3:00", "3:00"},           // 59.94 s carry into the minutes
        {3021, QVXGXDerivedData::EMPTY, 2, "", ""}, // the derived data's empty value
        {1060, QVXGXDerivedData::EMPTY, 2, "", ""},
        {1073, QVXGXDerivedData::EMPTY, 0, "", ""}, // work that could not be computed
        {1071, QVXGXDerivedData::EMPTY, 0, "", ""},
        {3021, 1.5, 2, "1:30", "1:30"},
        {3058, 1234.4, 0, "1234", "1234"},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(QVXGXDlg::BreathCellText(entry.id, entry.value, entry.decimals, entry.value), entry.breath)
            << entry.id << " " << entry.value;
        EXPECT_EQ(QVXGXDlg::SummaryCellText(entry.id, entry.value, entry.decimals, false, entry.value),
                  entry.summary)
            << entry.id << " " << entry.value;
    }
    EXPECT_EQ(QVXGXDlg::SummaryCellText(3021, 2.5, 2, true, 2.5), "");
    EXPECT_EQ(QVXGXDlg::SummaryCellText(3058, 87.6, 0, true, 87.6), "88");
}

TEST_F(GXScreenTest, WithoutPredictedValuesThePredictedColumnIsEmptyAndEveryHeadingShowsWhole)
{
    QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
    layout.nSummaryRowVarID.fill(0);
    const int rows[] = {3021, 3058, 1060, 1073};
    std::copy(std::begin(rows), std::end(rows), layout.nSummaryRowVarID.begin());
    // Pred, Rest, V02Max, Work Max, VO2Max/Pred, none, Min Value.
    layout.nSummaryColDataTypeID = {1, 2, 5, 6, 8, 0, 16};
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    // Ten breaths unloaded, then the load rises.
    for (int record = 1; record <= 30; ++record)
        screen->Breathe(3.0 * record, std::max(0, record - 10) / 20.0);
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    QVXEffortGrid& summary = *screen->SummaryTable();
    ASSERT_EQ(summary.GetCellText(1, 2), "Time");
    ASSERT_EQ(summary.GetCellText(1, 4), "RER");
    // The visit holds no predicted values: no variable has one, work
    // included, and nor has their share of it. Work measured at 0 W shows
    // its 0.
    EXPECT_EQ(summary.GetCellText(2, 2), "");
    EXPECT_EQ(summary.GetCellText(2, 3), "");
    EXPECT_EQ(summary.GetCellText(2, 4), "");
    EXPECT_EQ(summary.GetCellText(2, 5), "");
    EXPECT_EQ(summary.GetCellText(6, 3), "");
    EXPECT_EQ(summary.GetCellText(8, 5), "0");
    EXPECT_FALSE(summary.GetCellText(3, 3).empty());
    EXPECT_FALSE(summary.GetCellText(4, 4).empty());

    // Headings and row names in the lists' own font fit their columns.
    for (int column = 2; column <= 6; ++column)
        EXPECT_GE(TextRoomOfDropDown(summary, column, 1), TextWidthInDropDown(summary, column, 1))
            << summary.GetCellText(column, 1);
    for (int row = 2; row <= 5; ++row)
        EXPECT_GE(TextRoomOfDropDown(summary, 1, row), TextWidthInDropDown(summary, 1, row))
            << summary.GetCellText(1, row);
    // A heading chosen later widens its column too.
    summary.ChooseDropDownEntry(7, 1, 9); // WorkMax/Pred
    EXPECT_GE(TextRoomOfDropDown(summary, 7, 1), TextWidthInDropDown(summary, 7, 1));
    // A section heading as a row's name leaves the row empty.
    summary.ChooseDropDownEntry(1, 3, 5);
    ASSERT_NE(summary.GetCellText(1, 3), "VO2");
    for (int column = 2; column <= 7; ++column)
        EXPECT_EQ(summary.GetCellText(column, 3), "") << column;
}

// The breath table's headings name their variable first and show whole,
// units and all; a variable without units shows its name.
TEST_F(GXScreenTest, BreathTableHeadingsReadWhole)
{
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike].nBxBColVarID = {3021, 3058, 3057, 1060, -1,
                                                                       -1,   -1,   -1,   -1,   -1};
    auto screen = std::make_unique<GXScreen>(context);
    screen->variables = {Variable(3021, "Time", 2, "min"), Variable(3058, "VO2", 0, "mL/min"),
                         Variable(3057, "VCO2", 0, "mL/min"), Variable(1060, "RER", 2),
                         Variable(3059, "VO2/kg", 1, "mL/kg/min")};
    screen->protocol = StageProtocol(2, 2, 60);
    screen->OnInitDialog();
    QCoreApplication::sendPostedEvents();
    QVXEffortGrid& table = *screen->BreathTable();
    const std::string headings[] = {"Time (min)", "VO2 (mL/min)", "VCO2 (mL/min)", "RER"};
    for (int column = 1; column <= 4; ++column)
    {
        EXPECT_EQ(table.GetCellText(column, 1), headings[column - 1]);
        EXPECT_GE(TextRoomOfDropDown(table, column, 1), TextWidthInDropDown(table, column, 1))
            << headings[column - 1];
    }
    // A variable chosen later widens its column too.
    table.ChooseDropDownEntry(5, 1, 5);
    EXPECT_EQ(table.GetCellText(5, 1), "VO2/kg (mL/kg/min)");
    EXPECT_GE(TextRoomOfDropDown(table, 5, 1), TextWidthInDropDown(table, 5, 1));
}

// A fresh layout's unused summary rows are empty; each section heading
// chosen as a row's name is kept apart from them and comes back.
TEST_F(GXScreenTest, UnusedSummaryRowsStayEmptyAndChosenHeadingsComeBack)
{
    std::unique_ptr<GXScreen> screen = Open();
    QVXEffortGrid& summary = *screen->SummaryTable();
    ASSERT_EQ(summary.GetCellText(1, 2), "Time");
    for (int row = 5; row <= 41; ++row)
    {
        EXPECT_EQ(summary.GetDropDownSelection(1, row), 0) << row;
        EXPECT_EQ(summary.GetCellText(1, row), "") << row;
    }
    const int variables = int(screen->variables.size());
    const std::string headings[] = {"---WORK---",    "---VENTILATION---", "---O2 CONSUMPTION---",
                                    "---CARDIAC---", "---V/Q---",         "---PERCEIVED EXERTION---"};
    for (int heading = 1; heading <= 6; ++heading)
        summary.ChooseDropDownEntry(1, 5 + heading, variables + heading);
    // Leaving the summary view keeps its layout.
    while (screen->GetView() != QVXGXDlg::VIEW_AT)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    const QVXGXDlgSettings& layout = screen->GetLayout();
    for (int row = 5; row <= 41; ++row)
    {
        const bool heading = row >= 6 && row <= 11;
        EXPECT_EQ(layout.nSummaryRowVarID[size_t(row - 2)] < -1, heading) << row;
    }
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike] = layout;
    screen->OnBack();
    screen = Open();
    for (int heading = 1; heading <= 6; ++heading)
        EXPECT_EQ(screen->SummaryTable()->GetCellText(1, 5 + heading), headings[heading - 1]);
    EXPECT_EQ(screen->SummaryTable()->GetCellText(1, 5), "");
    EXPECT_EQ(screen->SummaryTable()->GetCellText(1, 12), "");
}

// Layouts already kept on workstations name their summary rows by stored
// codes: -1 (or 0) an empty row, -2 .. -6 the sections after the first, -7
// the first (WORK). Each reads as its own row and is stored back as it was.
TEST_F(GXScreenTest, StoredSummaryRowCodesReadAsTheirRowsAndAreStoredBackUnchanged)
{
    struct Row
    {
        int code;
        const char* shown;
    };
    const Row rows[] = {{3021, "Time"},
                        {-1, ""},
                        {-7, "---WORK---"},
                        {-2, "---VENTILATION---"},
                        {-3, "---O2 CONSUMPTION---"},
                        {-4, "---CARDIAC---"},
                        {-5, "---V/Q---"},
                        {-6, "---PERCEIVED EXERTION---"},
                        {0, ""}};
    QVXGXDlgSettings& kept = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
    kept.nSummaryRowVarID.fill(-1);
    for (size_t row = 0; row < std::size(rows); ++row)
        kept.nSummaryRowVarID[row] = rows[row].code;
    std::unique_ptr<GXScreen> screen = Open();
    QVXEffortGrid& summary = *screen->SummaryTable();
    for (size_t row = 0; row < std::size(rows); ++row)
        EXPECT_EQ(summary.GetCellText(1, int(row) + 2), rows[row].shown) << rows[row].code;
    // Leaving the summary view keeps its layout.
    while (screen->GetView() != QVXGXDlg::VIEW_AT)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    const QVXGXDlgSettings& stored = screen->GetLayout();
    for (size_t row = 0; row < std::size(rows); ++row)
    {
        // An empty row is stored as 0, whichever empty code it was read from.
        const int expected = rows[row].code == -1 ? 0 : rows[row].code;
        EXPECT_EQ(stored.nSummaryRowVarID[row], expected) << rows[row].shown;
    }
}

// An exercise test's AT view never laid out shows the threshold by the
// V-slope: VCO2 over VO2 on one scale, the slope-1 line under the breaths
// up to the threshold, the threshold's marker to drag. A resting test's
// exclusion view keeps the time axis.
TEST_F(GXScreenTest, TheATViewShowsTheThresholdByTheVSlope)
{
    auto screen = std::make_unique<GXScreen>(context);
    screen->variables = {Variable(3021, "Time", 2), Variable(3058, "VO2", 0), Variable(3057, "VCO2", 0),
                         Variable(1060, "RER", 2), Variable(1073, "Work", 0)};
    screen->protocol = StageProtocol(2, 2, 60);
    screen->OnInitDialog();
    QCoreApplication::sendPostedEvents();
    StartTest(*screen);
    for (int record = 1; record <= 40; ++record)
        screen->Breathe(3.0 * record, std::max(0, record - 5) / 35.0);
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    while (screen->GetView() != QVXGXDlg::VIEW_AT)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    QVXGXCtrl& graph = *screen->Graph();
    EXPECT_EQ(graph.GetMode(), 1);
    EXPECT_EQ(graph.GetXVariable(), 3058);
    EXPECT_EQ(graph.GetY1Variable(), 3057);
    EXPECT_EQ(graph.GetY2Variable(), 0);
    EXPECT_EQ(graph.GetY1CurveFit(), 6);
    EXPECT_EQ(graph.GetY1CurveFitWindow(), 3);
    EXPECT_TRUE(graph.GetXMarkAT());
    EXPECT_TRUE(graph.GetMaintainAxisAspectRatio());
    graph.UpdatePlot();
    const QVXGXModel& gx = graph.GX();
    EXPECT_GT(gx.shownMax[GX_X], 0.0);
    EXPECT_EQ(gx.shownMin[GX_X], gx.shownMin[GX_Y1]);
    EXPECT_EQ(gx.shownMax[GX_X], gx.shownMax[GX_Y1]);

    // The graph view keeps its own picture over time.
    screen->Button(QVXGXDlg::IDC_VIEW)->click();
    screen->Button(QVXGXDlg::IDC_VIEW)->click();
    ASSERT_EQ(screen->GetView(), QVXGXDlg::VIEW_GRAPH);
    EXPECT_EQ(graph.GetXVariable(), 3021);
    EXPECT_EQ(graph.GetY1Variable(), 3058);
    EXPECT_EQ(graph.GetY1CurveFit(), 0);
    screen->OnBack();

    // A resting test (on the bike's record) whose exclusion view was never laid out.
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike].Graph2Props.clear();
    screen = Open(QVXGXDlg::SCRIPT_METABOLIC);
    while (screen->GetView() != QVXGXDlg::VIEW_AT)
        screen->Button(QVXGXDlg::IDC_VIEW)->click();
    EXPECT_EQ(screen->Graph()->GetMode(), 4);
    EXPECT_EQ(screen->Graph()->GetXVariable(), 3021);
    EXPECT_EQ(screen->Graph()->GetY1CurveFit(), 0);
}

// The AT view is the V-slope on every road a technician takes to it, also
// once its layout is kept: the layout loads in the view's own mode, not in
// the time mode of the view before. A resting test's graph view likewise
// keeps its own X axis after the exclusion view.
TEST_F(GXScreenTest, TheATViewIsTheVSlopeOnEveryRoadToIt)
{
    auto open = [this](int scriptType)
    {
        visit.GetGXTest().SetScriptType(scriptType);
        auto screen = std::make_unique<GXScreen>(context);
        screen->variables = {Variable(3021, "Time", 2), Variable(3058, "VO2", 0), Variable(3057, "VCO2", 0),
                             Variable(1060, "RER", 2), Variable(1073, "Work", 0)};
        screen->protocol = StageProtocol(2, 2, 60);
        screen->OnInitDialog();
        QCoreApplication::sendPostedEvents();
        return screen;
    };
    auto toView = [](GXScreen& screen, int view)
    {
        for (int clicks = 0; clicks < 6 && screen.GetView() != view; ++clicks)
            screen.Button(QVXGXDlg::IDC_VIEW)->click();
        return screen.GetView() == view;
    };
    auto runTest = [this](GXScreen& screen)
    {
        StartTest(screen);
        for (int record = 1; record <= 40; ++record)
            screen.Breathe(3.0 * record, std::max(0, record - 5) / 35.0);
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen.Button(QVXGXDlg::IDC_END)->click();
    };
    std::unique_ptr<GXScreen> screen;
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"live, once the test has ended", [&] { runTest(*(screen = open(QVXGXDlg::SCRIPT_BIKE))); }},
        {"after leaving it and coming back", [&] { ASSERT_TRUE(toView(*screen, QVXGXDlg::VIEW_GRAPH)); }},
        {"reopened",
         [&]
         {
             screen->OnBack();
             screen = open(QVXGXDlg::SCRIPT_BIKE);
         }},
        {"in the next test on this workstation",
         [&]
         {
             screen->OnBack();
             visit.SetTestFlag(QVXVisit::BikeTest, 0);
             visit.GetGXTest().ResetRealTimeData();
             screen = open(QVXGXDlg::SCRIPT_BIKE);
             runTest(*screen);
         }},
    };
    for (const auto& [road, take] : roads)
    {
        SCOPED_TRACE(road);
        take();
        ASSERT_TRUE(toView(*screen, QVXGXDlg::VIEW_AT));
        QVXGXCtrl& graph = *screen->Graph();
        EXPECT_EQ(graph.GetMode(), 1);
        EXPECT_EQ(graph.GetXVariable(), 3058);
        EXPECT_EQ(graph.GetY1Variable(), 3057);
        EXPECT_EQ(graph.GetY1CurveFit(), 6);
        EXPECT_TRUE(graph.GetXMarkAT());
        graph.UpdatePlot();
        const QVXGXModel& gx = graph.GX();
        EXPECT_GT(gx.shownMax[GX_X], 0.0);
        EXPECT_EQ(gx.shownMax[GX_X], gx.shownMax[GX_Y1]);
    }
    screen->OnBack();

    // A resting test's graph view with the X its technician chose.
    screen = open(QVXGXDlg::SCRIPT_METABOLIC);
    ASSERT_TRUE(toView(*screen, QVXGXDlg::VIEW_GRAPH));
    screen->Graph()->SetXVariable(3058);
    ASSERT_TRUE(toView(*screen, QVXGXDlg::VIEW_AT));
    EXPECT_EQ(screen->Graph()->GetXVariable(), 3021);
    ASSERT_TRUE(toView(*screen, QVXGXDlg::VIEW_GRAPH));
    EXPECT_EQ(screen->Graph()->GetMode(), 0);
    EXPECT_EQ(screen->Graph()->GetXVariable(), 3058);
    screen->OnBack();
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
}

// Events at the first breath get no marker row; a marker row shifts the
// later breaths down and their cells still show their own breath.
TEST_F(GXScreenTest, MarkerRowsShiftTheLaterBreathsAndNoneMarksTheFirstBreath)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    screen->Tick(2);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    for (int record = 1; record <= 10; ++record)
        screen->Breathe(3.0 * record);
    screen->Tick(31);
    screen->OnStartRecovery();
    for (int record = 11; record <= 20; ++record)
        screen->Breathe(3.0 * record);
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    screen->OnViewButton();
    QVXEffortGrid& table = *screen->BreathTable();
    const QVXGXDerivedData& derived = screen->GetDerived();
    ASSERT_EQ(derived.GetExerciseStartBreath(), 0);
    const std::string markers[] = {"Start Ex", "Start Rec", "AT", "RC", "VO2 Max"};
    int breath = 0;
    bool recoveryMarked = false;
    for (int row = 2; row <= table.GetRowCount(); ++row)
    {
        const std::string text = table.GetCellText(1, row);
        EXPECT_NE(text, "Start Ex") << row;
        if (std::find(std::begin(markers), std::end(markers), text) != std::end(markers))
        {
            EXPECT_TRUE(screen->IsMarkerRow(row)) << row;
            // The label runs on over the row's empty cells.
            QFont bold = table.font();
            bold.setBold(true);
            EXPECT_GE(table.visualRect(table.model()->index(row, 1)).width(),
                      QFontMetrics(bold).horizontalAdvance(QString::fromStdString(text)) + 4)
                << text;
            if (text == "Start Rec")
            {
                recoveryMarked = true;
                EXPECT_EQ(breath, derived.GetRecoveryStartBreath());
            }
            continue;
        }
        EXPECT_EQ(text, QVXGXDlg::MinutesText(derived.GetBreathValue(breath, 3021, false))) << row;
        ++breath;
    }
    EXPECT_TRUE(recoveryMarked);
    EXPECT_EQ(breath, derived.GetBreathCount());
}

TEST_F(GXScreenTest, GraphEditsChangeTheExclusionsAndWaitForTheNextViewChange)
{
    std::unique_ptr<GXScreen> screen = Open();
    QVXGXTest& test = visit.GetGXTest();
    screen->OnExclusionAdded(2, 30, 40);
    EXPECT_EQ(test.GetExclusions(), (std::vector<QVXGXTest::TimeWindow>{{0, 0}, {0, 0}, {30, 40}}));
    screen->OnExclusionAdded(0, 5, 6);
    screen->OnExclusionChanged(1, 10, 20);
    screen->OnExclusionDeleted(3);
    screen->OnExclusionDeleted(7); // outside: ignored
    screen->OnExclusionChanged(9, 1, 2);
    EXPECT_EQ(test.GetExclusions(), (std::vector<QVXGXTest::TimeWindow>{{5, 6}, {10, 20}, {0, 0}}));
    EXPECT_TRUE(screen->IsDataChanged());
    screen->Button(QVXGXDlg::IDC_VIEW)->click();
    EXPECT_FALSE(screen->IsDataChanged());
    screen->OnExerciseWindowChanged(60, 600);
    EXPECT_EQ(test.GetStartExerciseTime(), 60);
    EXPECT_EQ(test.GetStartRecoveryTime(), 600);
}

// The averaging serves every graph view; the rest of the graph's picture is
// the view's it holds (views never laid out stay so until shown).
TEST_F(GXScreenTest, ChangingTheAveragingOnTheGraphKeepsItsPictureForItsOwnView)
{
    std::unique_ptr<GXScreen> screen = Open();
    screen->Graph()->SetY1Variable(3068);
    screen->OnAverageChanged(1, 30, 0);
    EXPECT_EQ(screen->GetAvgType().GetType(), 1);
    EXPECT_EQ(screen->GetAvgType().GetX(), 30);
    const QVXGXDlgSettings& layout = screen->GetLayout();
    ASSERT_EQ(layout.Graph1Props.size(), 500u);
    EXPECT_TRUE(layout.Graph2Props.empty());
    EXPECT_TRUE(layout.RTGraphProps.empty());
}

// In the time average a window without a breath (a cough) shows its time
// alone: no load of 0 W where nothing was measured.
TEST_F(GXScreenTest, TimeAverageShowsAWindowWithoutABreathAsItsTimeAlone)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    for (double time = 3.0; time <= 90.0; time += 3.0)
        if (time < 30.0 || time > 45.0)
            screen->Breathe(time);
    screen->OnAverageChanged(4, 15, 15);
    const QVXGXDerivedData& derived = screen->GetDerived();
    ASSERT_EQ(derived.GetBreathCount(), 6);
    ASSERT_FALSE(derived.HoldsBreaths(3));
    QVXEffortGrid& table = *screen->BreathTable();
    auto rowAt = [&](double minutes)
    {
        for (int row = 2; row <= table.GetRowCount(); ++row)
            if (table.GetCellText(1, row) == QVXGXDlg::MinutesText(minutes))
                return row;
        return -1;
    };
    const int empty = rowAt(0.75);
    const int breaths = rowAt(0.5);
    ASSERT_GT(empty, 0);
    ASSERT_GT(breaths, 0);
    // Time, VO2, RER, work.
    for (int column : {2, 3, 4})
        EXPECT_EQ(table.GetCellText(column, empty), "") << column;
    // Work never measured is empty in a window with breaths too.
    EXPECT_EQ(table.GetCellText(4, breaths), "");
}

TEST_F(GXScreenTest, AGraphNeverLaidOutPlotsTheUptakesHeartRateAndExchangeRatioItsSiteDefines)
{
    std::unique_ptr<GXScreen> screen = Open();
    // The screen's variables hold VO2 and RER, not VCO2 or the heart rate.
    QVXGXCtrl& graph = *screen->Graph();
    EXPECT_EQ(graph.GetXVariable(), 3021);
    EXPECT_EQ(graph.GetY1Variable(), 3058);
    EXPECT_EQ(graph.GetY2Variable(), 0);
    EXPECT_EQ(graph.GetY3Variable(), 0);
    EXPECT_EQ(graph.GetY4Variable(), 1060);
    EXPECT_NE(graph.GetY1Color(), graph.GetY4Color());

    // A graph laid out by the technician keeps his choice.
    graph.SetY1Variable(1073);
    graph.SetY4Variable(0);
    screen->OnAverageChanged(1, 30, 0);
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike] = screen->GetLayout();
    screen->OnBack();
    screen = Open();
    EXPECT_EQ(screen->Graph()->GetY1Variable(), 1073);
    EXPECT_EQ(screen->Graph()->GetY4Variable(), 0);
}

// Only a calibration accepted within its limits is stored and sent to the
// hardware; a cancelled one, or one accepted outside its limits, is never
// stored as good: the screen asks for a calibration again.
TEST_F(GXScreenTest, OnlyACalibrationAcceptedWithinItsLimitsIsStoredAndApplied)
{
    QVXVKTRBoss boss;
    int applied = 0;
    context.hardware = &boss;
    context.applyCalibration = [&] { ++applied; };
    struct Case
    {
        int answer;
        size_t stored;
        int state;
    };
    const Case cases[] = {
        {QVXVTKGXAutoCalDlg::RESULT_CANCELLED, 0, QVXGXDlg::STATE_AWAITING_CALIBRATION},
        {QVXVTKGXAutoCalDlg::RESULT_OK_OUT_OF_LIMITS, 0, QVXGXDlg::STATE_AWAITING_CALIBRATION},
        {QVXVTKGXAutoCalDlg::RESULT_OK, 1, QVXGXDlg::STATE_READY_BIKE},
    };
    for (const Case& entry : cases)
    {
        applied = 0;
        calibration = QVXCalibrationRecord();
        std::unique_ptr<GXScreen> screen = Open();
        screen->UseCalibrationController(boss);
        screen->autoCalAnswer = entry.answer;
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 25);
        EXPECT_EQ(PromptLine(*screen, 0), "Performing AutoCal");
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
        EXPECT_EQ(screen->GetCalRecords().size(), entry.stored) << entry.answer;
        EXPECT_EQ(applied, int(entry.stored)) << entry.answer;
        EXPECT_EQ(calibration.GetO2CO2CalTime().GetStatus() == QVXOleDateTime::Status::Valid,
                  entry.stored == 1)
            << entry.answer;
        EXPECT_EQ(screen->GetScreenState(), entry.state) << entry.answer;
        EXPECT_FALSE(screen->IsCalibrating());
        // Without a CO2 gain the count cannot be worked out and is 1.
        if (entry.stored == 1)
        {
            EXPECT_DOUBLE_EQ(calibration.GetCO2CalCount(), 1.0);
        }
    }
}

// Gas concentrations edited in the results dialog are kept only when the
// operator retries with them.
TEST_F(GXScreenTest, EditedCalibrationGasesAreKeptOnlyThroughRetry)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    settings.GXCalibration.RefO2Pct = 20.93;
    settings.GXCalibration.CalCO2Pct = 5.0;
    for (int answer : {QVXVTKGXAutoCalDlg::RESULT_OK, QVXVTKGXAutoCalDlg::RESULT_CANCELLED,
                       QVXVTKGXAutoCalDlg::RESULT_RETRY})
    {
        SCOPED_TRACE(answer);
        std::unique_ptr<GXScreen> screen = Open();
        screen->UseCalibrationController(boss);
        screen->autoCal = [answer](QVXVTKGXAutoCalDlg& dialog)
        {
            dialog.SetInputVal(1, 1, 2, 16.0);
            dialog.SetInputVal(2, 2, 2, 4.0);
            return answer;
        };
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 25);
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
        const bool retried = answer == QVXVTKGXAutoCalDlg::RESULT_RETRY;
        EXPECT_DOUBLE_EQ(settings.GXCalibration.RefO2Pct, retried ? 16.0 : 20.93);
        EXPECT_DOUBLE_EQ(settings.GXCalibration.CalCO2Pct, retried ? 4.0 : 5.0);
        screen->OnBack();
    }
}

TEST_F(GXScreenTest, AFailedCalibrationStepSaysSoAndAwaitsTheCalibrationAgain)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    std::unique_ptr<GXScreen> screen = Open();
    screen->UseCalibrationController(boss);
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 25);
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 17);
    EXPECT_EQ(messages.BoxTexts().back(), "Calibration failed!");
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_AWAITING_CALIBRATION);
    EXPECT_TRUE(screen->GetCalRecords().empty());
}

TEST_F(GXScreenTest, ABreathColumnWithoutAKnownVariableShowsTheEmptyEntry)
{
    settings.GXDlgModes[QVXStravoRegistry::GXModeBike].nBxBColVarID = {3058, 9999, -1, -1, -1,
                                                                       -1,   -1,   -1, -1, -1};
    std::unique_ptr<GXScreen> screen = Open();
    QVXEffortGrid& table = *screen->BreathTable();
    // VO2 is the collection's second variable: entry 2.
    EXPECT_EQ(table.GetDropDownSelection(1, 1), 2);
    EXPECT_NE(table.GetCellText(1, 1).find("VO2"), std::string::npos);
    for (int column : {2, 3})
    {
        EXPECT_EQ(table.GetDropDownSelection(column, 1), 0) << column;
        EXPECT_EQ(table.GetCellText(column, 1), "") << column;
    }
    screen->OnBack();

    // No variables at all: nothing to choose, nothing chosen.
    screen = std::make_unique<GXScreen>(context);
    screen->protocol = StageProtocol(2, 2, 60);
    screen->OnInitDialog();
    QCoreApplication::sendPostedEvents();
    for (int column = 1; column <= 10; ++column)
    {
        EXPECT_EQ(screen->BreathTable()->GetCellText(column, 1), "") << column;
        EXPECT_EQ(screen->BreathTable()->GetDropDownSelection(column, 1), -1) << column;
    }
}

namespace
{
// What a breath table shows, cell by cell: text, kind, colours, boldness,
// and how far the cell's text runs on.
struct TableCell
{
    std::string text;
    QVXEffortGrid::CellKind kind = QVXEffortGrid::StaticCell;
    QVXColorRef back = 0;
    QVXColorRef fore = 0;
    bool bold = false;
    int span = 1;
    bool operator==(const TableCell&) const = default;
};
using TableRows = std::vector<std::vector<TableCell>>;

TableRows ShownTable(QVXEffortGrid& table)
{
    TableRows rows;
    for (int row = 1; row <= table.GetRowCount(); ++row)
    {
        std::vector<TableCell>& cells = rows.emplace_back();
        for (int column = 1; column <= table.GetColumnCount(); ++column)
            cells.push_back({table.GetCellText(column, row), table.GetCellKind(column, row),
                             table.GetBackColor(column, row), table.GetForeColor(column, row),
                             table.Sheet().CellAt(column, row)->bold, table.columnSpan(row, column)});
        // The view shows every row at the sheet's height.
        EXPECT_EQ(table.rowHeight(row),
                  table.Sheet().RowHeightTwips(row) / QVXVTKSpreadModel::TWIPS_PER_PIXEL)
            << row;
        EXPECT_FALSE(table.isRowHidden(row)) << row;
    }
    EXPECT_TRUE(table.isRowHidden(0));
    return rows;
}

// The lists of the heading row, which a rebuilt view would make anew.
std::vector<QWidget*> HeadingLists(QVXEffortGrid& table)
{
    std::vector<QWidget*> lists;
    for (int column = 1; column <= table.GetColumnCount(); ++column)
        lists.push_back(table.indexWidget(table.model()->index(1, column)));
    return lists;
}
} // namespace

// Each breath appends its row to the table; the table refilled from the
// same derived data holds the same rows, except the marker rows that a
// refill adds for the phases begun since (they come with the next refill,
// as a view change or a reload makes one).
TEST_F(GXScreenTest, BreathRowsAddedOneByOneEqualTheTableRefilledFromTheSameData)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    QVXEffortGrid& table = *screen->BreathTable();
    const std::vector<QWidget*> lists = HeadingLists(table);
    ASSERT_NE(lists[0], nullptr);
    int record = 1;
    for (; record <= 30; ++record)
        screen->Breathe(3.0 * record);
    screen->Tick(95);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    for (; record <= 70; ++record)
        screen->Breathe(3.0 * record, (record - 30) / 40.0);
    ASSERT_EQ(screen->GetBreathCount(), 69);
    ASSERT_EQ(table.GetRowCount(), 70);
    // The rows came at the end: the heading's lists are the ones it had.
    EXPECT_EQ(HeadingLists(table), lists);
    const TableRows appended = ShownTable(table);

    screen->RefillBreathTable();
    TableRows refilled = ShownTable(table);
    ASSERT_EQ(refilled.size(), appended.size() + 1);
    const auto marker =
        std::find_if(refilled.begin(), refilled.end(),
                     [](const std::vector<TableCell>& cells) { return cells[0].text == "Start Ex"; });
    ASSERT_NE(marker, refilled.end());
    refilled.erase(marker);
    EXPECT_EQ(refilled, appended);

    // After a refill the breaths append below its marker rows, as a later
    // refill places them.
    for (; record <= 80; ++record)
        screen->Breathe(3.0 * record, 1.0);
    const TableRows appendedAfterMarkers = ShownTable(table);
    screen->RefillBreathTable();
    EXPECT_EQ(ShownTable(table), appendedAfterMarkers);

    // Another variable in a column refills that column down to the newest
    // breath; more breaths append under it. Work (entry 4) is column 4's
    // variable too.
    table.ChooseDropDownEntry(2, 1, 4);
    for (; record <= 85; ++record)
        screen->Breathe(3.0 * record, 1.0);
    const TableRows afterColumnChange = ShownTable(table);
    for (size_t row = 1; row < afterColumnChange.size(); ++row)
        EXPECT_EQ(afterColumnChange[row][1].text, afterColumnChange[row][3].text) << row;
    screen->RefillBreathTable();
    EXPECT_EQ(ShownTable(table), afterColumnChange);

    // Fewer rows drop the ones beyond; rows added again start empty.
    table.SetRowCount(10);
    table.SetRowCount(12);
    EXPECT_EQ(table.GetCellText(1, 12), "");
    EXPECT_EQ(table.GetBackColor(1, 12), QVXColorRef(0xFFFFFF));
    EXPECT_EQ(table.GetCellText(1, 10), appendedAfterMarkers[9][0].text);
}
