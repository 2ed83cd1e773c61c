// An FVC test run as a technician runs it, from a fresh `make run` with
// QVX_SIM_SCENARIO=forced: a new patient and visit, three forced
// expirations on the FVC screen, the best-of effort in the grid and on the
// graph, then the program started again and the visit reopened with the
// same efforts.
#include "StravoProgramRun.h"

#include "QVXFVCDlg.h"

#include "QVXFVCCtrl.h"
#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXVisit.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using Scenario = QVXAnalyzerScenario;

const std::vector<int> FVC_VALUES{QVXFVCDlg::VAR_FVC,    QVXFVCDlg::VAR_FEV1, QVXFVCDlg::VAR_FEFMAX,
                                  QVXFVCEffort::FEV1FVC, QVXFVCEffort::FEF25, QVXFVCEffort::FEF50,
                                  QVXFVCEffort::FEF75};

class StravoFVCProgramTest : public StravoProgramRun
{
protected:
    // The patient each of the file's tests makes.
    const NewPatient GRACE{"Turner", "Grace", "F-2001", QVXVisitInfoAPnl::Female, "04/22/1968", "66", "141"};
    void SetUp() override { StartSimulator(QVXAnalyzerScenario::Kind::ForcedExpiration); }

    // One effort as the technician makes it: Start, the patient blows until
    // the screen says the end of test is reached, Start again stops.
    void BlowOneEffort(QVXFVCDlg& screen, const std::string& blowingPicture)
    {
        bool endOfTest = false;
        bool secondAfter = false;
        bool finished = false;
        QMetaObject::Connection seen = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&](int code, int parameter)
            {
                if (code == 2 && parameter == 11 && endOfTest)
                    secondAfter = true;
                if (code == 2 && parameter == 7)
                    endOfTest = true;
            },
            Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen, [&] { finished = true; });
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        EXPECT_TRUE(screen.IsRunning());
        EXPECT_TRUE(WaitFor([&] { return endOfTest; }));
        if (!blowingPicture.empty())
            QVXSaveScreen(screen, blowingPicture);
        // He lets the patient blow on into the next second, as
        // BlowOneFVCEffort does.
        EXPECT_TRUE(WaitFor([&] { return secondAfter; }));
        // Start again stops: the screen is idle at once, the worker winds
        // down after it.
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        EXPECT_FALSE(screen.IsRunning());
        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.");
        EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
        QObject::disconnect(seen);
        QObject::disconnect(done);
    }
};
} // namespace

TEST_F(StravoFVCProgramTest, ThreeForcedExpirationsAreStoredAndShownAgainWhenTheVisitIsReopened)
{
    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                RunOnNewPatient<QVXFVCDlg>(
                    visitList, GRACE, QVXVisitDlg::IDC_FVC,
                    [&](QVXFVCDlg& screen)
                    {
                        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.");
                        QVXSaveScreen(screen, "StravoFVCReady");
                        BlowOneEffort(screen, "StravoFVCBlowing");
                        BlowOneEffort(screen, "");
                        BlowOneEffort(screen, "");
                        QVXSaveScreen(screen, "StravoFVCThreeEfforts");

                        QVXFVCEffortsCollection& efforts =
                            CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts();
                        // Three measured efforts and the stage's best-of after them.
                        const int bestOfIndex = efforts.GetCount() - 1;
                        ASSERT_GE(bestOfIndex, 3);
                        EXPECT_NE(efforts.GetItem(bestOfIndex)->GetEffortArtificial(), 0);
                        for (int index = bestOfIndex - 3; index < bestOfIndex; ++index)
                            EXPECT_EQ(efforts.GetItem(index)->GetEffortArtificial(), 0) << index;
                        // The same blow three times: repeatable.
                        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Repeatability Criteria Met.");
                        const int bestOfRow = screen.GetEffortRow(bestOfIndex);
                        ASSERT_GT(bestOfRow, 0);
                        // The best-of's values in the value columns, to the
                        // variables' decimals: its FVC first.
                        char fvc[16];
                        std::snprintf(fvc, sizeof fvc, "%.2f",
                                      efforts.GetItem(bestOfIndex)->GetVariable(QVXFVCDlg::VAR_FVC));
                        EXPECT_EQ(screen.Grid()->GetCellText(2, bestOfRow), fvc);
                        EXPECT_NEAR(efforts.GetItem(bestOfIndex)->GetVariable(QVXFVCDlg::VAR_FVC), 4.2, 0.3);
                        // The README's figures.
                        for (auto [column, text] : {std::pair{2, "4.18"}, std::pair{3, "3.64"},
                                                    std::pair{4, "87"}, std::pair{5, "8.01"}})
                            EXPECT_EQ(screen.Grid()->GetCellText(column, bestOfRow), text) << column;
                        // Where the patient has breathed out a share of the
                        // FVC, his own flow there: within half a percent,
                        // where a volume half a sample ahead of its flow
                        // reads 1 % high.
                        const QVXPFEffort* best = efforts.GetItem(bestOfIndex);
                        const double measuredFVC = best->GetVariable(QVXFVCEffort::FVC);
                        for (auto [id, share] :
                             {std::pair{QVXFVCEffort::FEF25, 0.25}, std::pair{QVXFVCEffort::FEF50, 0.5},
                              std::pair{QVXFVCEffort::FEF75, 0.75}})
                        {
                            const double own = Scenario::ForcedFlowAtVolume(share * measuredFVC);
                            EXPECT_NEAR(best->GetVariable(id), own, 0.005 * own) << id;
                        }

                        // The technician puts the best-of effort on the graph
                        // beside the newest one.
                        const int plottedBefore = screen.ReviewGraphControl()->CountEfforts();
                        screen.Grid()->ClickCell(2, bestOfRow);
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), plottedBefore + 1);
                        QVXSaveScreen(screen, "StravoFVCGraded");
                        gridAfterTest = GridTexts(screen);
                        valuesAfterTest = EffortValues(efforts, FVC_VALUES);
                    });
            }),
        0);
    ASSERT_EQ(valuesAfterTest.size(), 4u);

    // The program started again: the stored visit opened shows the same
    // efforts with the same values.
    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    RunOnReopenedVisit<QVXFVCDlg>(
        QVXVisitDlg::IDC_FVC,
        [&](QVXFVCDlg& screen)
        {
            valuesReopened =
                EffortValues(CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts(), FVC_VALUES);
            gridReopened = GridTexts(screen);
            QVXSaveScreen(screen, "StravoFVCReopened");
        });
    ExpectSameValues(valuesReopened, valuesAfterTest);
    EXPECT_EQ(gridReopened, gridAfterTest);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(StravoFVCProgramTest, BackDuringAnEffortEndsTheAcquisitionAndTheScreenStaysOpen)
{
    bool stayedOpen = false;
    int effortsFiled = 0;
    RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            WhenActive<QVXVisitDlg>(
                [&](QVXVisitDlg& hub)
                {
                    EnterPatient(*hub.PatientPanel(), {"Hughes", "Tom", "M-3001", QVXVisitInfoAPnl::Male,
                                                       "09/30/1975", "71", "176"});
                    WhenActive<QVXFVCDlg>(
                        [&](QVXFVCDlg& screen)
                        {
                            int secondsBlown = 0;
                            bool finished = false;
                            QObject::connect(
                                &screen.Bridge(), &QVXTestBridge::Status, &screen,
                                [&](int code, int parameter)
                                { secondsBlown += code == 2 && parameter == 11 ? 1 : 0; },
                                Qt::QueuedConnection);
                            QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen,
                                             [&] { finished = true; });
                            QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
                            ASSERT_TRUE(WaitFor([&] { return secondsBlown >= 2; }));
                            // Back while the patient blows: the acquisition ends
                            // with what was blown, and the screen stays.
                            QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
                            EXPECT_FALSE(screen.IsRunning());
                            EXPECT_EQ(screen.StartButton()->text(), "Start");
                            EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
                            stayedOpen = screen.isVisible();
                            // The grid shows again, not the stopped live trace.
                            EXPECT_FALSE(screen.LiveGraph()->isVisible());
                            EXPECT_TRUE(screen.Grid()->isVisible());
                            QVXSaveScreen(screen, "StravoFVCBackDuringEffort");
                            effortsFiled =
                                CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts().GetCount();
                            // Back once more closes it.
                            QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
                        });
                    QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_FVC), Qt::LeftButton);
                    QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_BACK), Qt::LeftButton);
                });
            QTest::mouseClick(visitList.NewPatientButton(), Qt::LeftButton);
        });
    EXPECT_TRUE(stayedOpen);
    // The effort and its stage's best-of.
    EXPECT_GE(effortsFiled, 2);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

// An effort the technician leaves running stops where its traces can no
// longer store the time (163.8 s), is filed whole and says why; the screen
// is then as after Stop. The cart plays ten times as fast.
TEST_F(StravoFVCProgramTest, AnEffortLeftRunningIsFiledWholeWithTheMessageAndTheScreenIsIdle)
{
    StopSimulator();
    StartSimulator(QVXAnalyzerScenario::Kind::ForcedExpiration, DEFAULT_TYPE, 10.0);
    const std::string filed =
        "The effort was stopped at 163 seconds, the longest time an effort can be stored. "
        "It has been filed.";
    bool ran = false;
    EXPECT_EQ(RunProgram(
                  [&](QVXVisitListDlg& visitList)
                  {
                      RunOnNewPatient<QVXFVCDlg>(
                          visitList, GRACE, QVXVisitDlg::IDC_FVC,
                          [&](QVXFVCDlg& screen)
                          {
                              ran = true;
                              bool finished = false;
                              QMetaObject::Connection done = QObject::connect(
                                  &screen, &QVXFVCDlg::EffortFinished, &screen, [&] { finished = true; });
                              QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
                              ASSERT_TRUE(screen.IsRunning());
                              ASSERT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
                              QObject::disconnect(done);
                              EXPECT_TRUE(m_boxes->Shown(filed));

                              // As after Stop: Start offered, the effort listed
                              // and on the graph, whole.
                              EXPECT_FALSE(screen.IsRunning());
                              EXPECT_EQ(screen.StartButton()->text(), "Start");
                              EXPECT_FALSE(screen.LiveGraph()->isVisible());
                              EXPECT_FALSE(screen.CounterBox()->isVisible());
                              EXPECT_NE(screen.StatusBox()->toPlainText().toStdString(),
                                        "Press Stop button to STOP test.");
                              QVXFVCEffortsCollection& efforts =
                                  CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts();
                              const int first = efforts.GetFirstEvaluatedEffortIndex();
                              ASSERT_GE(first, 0);
                              EXPECT_GT(screen.GetEffortRow(first), 0);
                              EXPECT_GE(screen.ReviewGraphControl()->CountEfforts(), 1);
                              const QVXSourceData& expiration =
                                  efforts.GetItemAs(first)->GetFVLExpiratorySourceData();
                              ASSERT_GT(expiration.GetTracePointCount(), 0);
                              EXPECT_NEAR(expiration.GetValue(CHAN_Time, expiration.GetTracePointCount() - 1),
                                          163.83, 0.011);
                              QVXSaveScreen(screen, "StravoFVCLongest");
                          });
                  }),
              0);
    EXPECT_TRUE(ran) << "the screen never opened";
}
