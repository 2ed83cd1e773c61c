// An SVC test run as a technician runs it, from a fresh `make run` with
// QVX_SIM_SCENARIO=svc: a new patient and visit, the SVC screen opened from
// the hub; Start, the patient breathes quietly, then fully in and slowly
// fully out; Stop, the effort filed, listed and on the graph; then the
// program started again and the visit reopened with the same effort.
#include "StravoProgramRun.h"

#include "QVXSVCDlg.h"

#include "QVXSVCCtrl.h"
#include "QVXSVCEffort.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXTestController.h"
#include "QVXVisit.h"

#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{
using Scenario = QVXAnalyzerScenario;

const std::vector<int> SVC_VALUES{QVXSVCEffort::VCSVC, QVXSVCEffort::ICSVC, QVXSVCEffort::ERVSVC};

class StravoSVCProgramTest : public StravoProgramRun
{
protected:
    // The patient each of the file's tests makes.
    const NewPatient ANA{"Lindqvist", "Ana", "F-5001", QVXVisitInfoAPnl::Female, "07/19/1972", "67", "146"};
    void SetUp() override { StartSimulator(Scenario::Kind::SlowVitalCapacity); }

    // One manoeuvre as the technician runs it: Start, the prompts as the
    // patient breathes, Stop once he has breathed out fully; the pictures
    // while he breathes.
    void BreatheOneManoeuvre(QVXSVCDlg& screen)
    {
        std::vector<std::string> prompts;
        bool finished = false;
        qulonglong pointsStored = 0;
        QMetaObject::Connection statuses = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&](int code, int parameter)
            {
                if ((code == 12 && parameter == 25) || code == 11)
                    prompts.push_back(screen.StatusBox()->toPlainText().toStdString());
            },
            Qt::QueuedConnection);
        QMetaObject::Connection points =
            QObject::connect(&screen.Bridge(), &QVXTestBridge::DataReady, &screen,
                             [&](qulonglong count, qlonglong) { pointsStored = count; });
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXSVCDlg::EffortFinished, &screen, [&] { finished = true; });
        // The technician starts once the analyzer waits for him.
        QVXTestController* controller = screen.GetTestController();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(WaitForStartAwaited(*controller));
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return screen.IsRunning(); }));
        EXPECT_EQ(screen.StartButton()->text(), "Stop");
        // 25 points a second: during the tidal breathing, then a second
        // after the full expiration.
        constexpr int POINTS_PER_SECOND = 25;
        ASSERT_TRUE(WaitFor([&] { return pointsStored >= 6 * POINTS_PER_SECOND; }));
        QVXSaveScreen(screen, "StravoSVCTidal");
        ASSERT_TRUE(WaitFor(
            [&] { return pointsStored >= qulonglong((Scenario::SvcEnd() + 1) * POINTS_PER_SECOND); }));
        QVXSaveScreen(screen, "StravoSVCExpired");
        EXPECT_GT(screen.LivePointsDrawn(), 0);
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return finished; }));
        EXPECT_TRUE(WaitFor([&] { return !screen.IsRunning(); }));
        EXPECT_EQ(prompts, (std::vector<std::string>{"Perform normal tidal breathing...",
                                                     "Perform an SVC - Inspire and expire fully."}));
        QObject::disconnect(statuses);
        QObject::disconnect(points);
        QObject::disconnect(done);
    }
};
} // namespace

TEST_F(StravoSVCProgramTest, AManoeuvreIsFiledPlottedStoredAndShownAgainWhenTheVisitIsReopened)
{
    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                RunOnNewPatient<QVXSVCDlg>(
                    visitList, ANA, QVXVisitDlg::IDC_SVC,
                    [&](QVXSVCDlg& screen)
                    {
                        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.");
                        // The variables of a fresh database head the columns.
                        EXPECT_EQ(screen.Grid()->GetCellText(2, 1), "VCSVC");
                        EXPECT_EQ(screen.Grid()->GetCellText(3, 1), "ICSVC");
                        EXPECT_EQ(screen.Grid()->GetCellText(4, 1), "ERVSVC");
                        QVXSaveScreen(screen, "StravoSVCReady");
                        BreatheOneManoeuvre(screen);

                        QVXSVCEffortsCollection& efforts =
                            CStravoApp::GetApp()->GetCurrentVisit()->GetSVCEfforts();
                        const int first = efforts.GetFirstEvaluatedEffortIndex();
                        ASSERT_GE(first, 0);
                        const QVXPFEffort* effort = efforts.GetItem(first);
                        EXPECT_EQ(effort->GetEffortArtificial(), 0);
                        // 4.0 L breathed out after 2.8 L breathed in from the end
                        // of a tidal expiration, read back as breathed.
                        constexpr double READ_BACK_ERROR = 0.01;
                        EXPECT_NEAR(effort->GetVariable(QVXSVCEffort::VCSVC), Scenario::SVC_VITAL_CAPACITY,
                                    Scenario::SVC_VITAL_CAPACITY * READ_BACK_ERROR);
                        EXPECT_NEAR(effort->GetVariable(QVXSVCEffort::ICSVC),
                                    Scenario::SVC_INSPIRATORY_CAPACITY,
                                    Scenario::SVC_INSPIRATORY_CAPACITY * READ_BACK_ERROR);
                        const int row = screen.GetEffortRow(first);
                        ASSERT_GT(row, 0);
                        char capacity[16];
                        std::snprintf(capacity, sizeof capacity, "%.2f",
                                      effort->GetVariable(QVXSVCEffort::VCSVC));
                        EXPECT_EQ(screen.Grid()->GetCellText(2, row), capacity);
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 1);
                        EXPECT_FALSE(screen.LiveGraph()->isVisible());
                        QVXSaveScreen(screen, "StravoSVCFiled");
                        gridAfterTest = GridTexts(screen);
                        valuesAfterTest = EffortValues(efforts, SVC_VALUES);
                    });
            }),
        0);
    ASSERT_FALSE(valuesAfterTest.empty());

    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    int plottedReopened = 0;
    RunOnReopenedVisit<QVXSVCDlg>(
        QVXVisitDlg::IDC_SVC,
        [&](QVXSVCDlg& screen)
        {
            QVXSVCEffortsCollection& efforts = CStravoApp::GetApp()->GetCurrentVisit()->GetSVCEfforts();
            valuesReopened = EffortValues(efforts, SVC_VALUES);
            gridReopened = GridTexts(screen);
            screen.Grid()->ClickCell(2, screen.GetEffortRow(efforts.GetFirstEvaluatedEffortIndex()));
            plottedReopened = screen.ReviewGraphControl()->CountEfforts();
            QVXSaveScreen(screen, "StravoSVCReopened");
        });
    ExpectSameValues(valuesReopened, valuesAfterTest);
    EXPECT_EQ(gridReopened, gridAfterTest);
    EXPECT_EQ(plottedReopened, 1);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

// A manoeuvre the technician leaves running ends where its trace can no
// longer store the time (327.67 s), is filed whole and says why; the screen
// is then as after Stop. The cart plays ten times as fast, so the six
// minutes are a wait of about half a minute.
TEST_F(StravoSVCProgramTest, AManoeuvreLeftRunningIsFiledWholeWithTheMessage)
{
    constexpr double SPEED = 10.0;
    StopSimulator();
    StartSimulator(Scenario::Kind::SlowVitalCapacity, DEFAULT_TYPE, SPEED);
    const std::string filed =
        "The effort was stopped at 327 seconds, the longest time an effort can be stored. "
        "It has been filed.";
    bool ran = false;
    EXPECT_EQ(RunProgram(
                  [&](QVXVisitListDlg& visitList)
                  {
                      RunOnNewPatient<QVXSVCDlg>(
                          visitList, ANA, QVXVisitDlg::IDC_SVC,
                          [&](QVXSVCDlg& screen)
                          {
                              ran = true;
                              bool finished = false;
                              QMetaObject::Connection done = QObject::connect(
                                  &screen, &QVXSVCDlg::EffortFinished, &screen, [&] { finished = true; });
                              QVXTestController* controller = screen.GetTestController();
                              ASSERT_NE(controller, nullptr);
                              ASSERT_TRUE(WaitForStartAwaited(*controller));
                              QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
                              ASSERT_TRUE(WaitFor([&] { return screen.IsRunning(); }));
                              ASSERT_TRUE(WaitFor([&] { return finished; }));
                              ASSERT_TRUE(WaitFor([&] { return !screen.IsRunning(); }));
                              QObject::disconnect(done);
                              EXPECT_TRUE(m_boxes->Shown(filed));
                              EXPECT_EQ(UnexpectedMessages({filed}), std::vector<std::string>{});

                              // As after Stop: Start offered, the effort listed and
                              // on the graph, whole.
                              EXPECT_EQ(screen.StartButton()->text(), "Start");
                              EXPECT_EQ(screen.StatusBox()->toPlainText(),
                                        "Press Start button to START test.");
                              EXPECT_FALSE(screen.LiveGraph()->isVisible());
                              QVXSVCEffortsCollection& efforts =
                                  CStravoApp::GetApp()->GetCurrentVisit()->GetSVCEfforts();
                              const int first = efforts.GetFirstEvaluatedEffortIndex();
                              ASSERT_GE(first, 0);
                              EXPECT_GT(screen.GetEffortRow(first), 0);
                              EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 1);
                              const QVXSVCSourceData& trace = efforts.GetItemAs(first)->GetSVCSourceData();
                              ASSERT_EQ(trace.GetTracePointCount(), 8191);
                              EXPECT_NEAR(trace.GetValue(CHAN_Time, 8190), 327.64, 1e-9);
                              EXPECT_NEAR(efforts.GetItem(first)->GetVariable(QVXSVCEffort::VCSVC),
                                          Scenario::SVC_VITAL_CAPACITY, Scenario::SVC_VITAL_CAPACITY * 0.01);
                              QVXSaveScreen(screen, "StravoSVCLongest");
                          });
                  }),
              0);
    EXPECT_TRUE(ran) << "the screen never opened";
}
