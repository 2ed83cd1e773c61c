// An FVC test run as a technician runs it: the workstation program on the
// simulated analyzer (on a pseudo-terminal, read by the real I/O manager),
// a new patient and visit, three forced expirations on the FVC screen,
// the grade and the best-of effort in the grid and on the graph, then the
// visit reopened with the same efforts.
#include "StravoSimulatedAnalyzerRun.h"

#include "QVXEffortGrid.h"
#include "QVXFVCDlg.h"
#include "QVXVisitDlg.h"
#include "QVXVisitListDlg.h"

#include "QVXFVCCtrl.h"
#include "QVXVisit.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{
const std::vector<int> FVC_VALUES{QVXFVCDlg::VAR_FVC, QVXFVCDlg::VAR_FEV1, QVXFVCDlg::VAR_FEFMAX};

class StravoFVCProgramTest : public StravoSimulatedAnalyzerRun
{
protected:
    void SetUp() override
    {
        // Primary care: the grade letters stand in the grid.
        StartSimulator(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration),
                       [](QVXStravoRegistry& settings) { settings.General.nOperatingMode = 0; });
    }

    std::unique_ptr<CStravoApp> StartProgram()
    {
        return StravoSimulatedAnalyzerRun::StartProgram("StravoFVCProgramTest");
    }

    // One effort as the technician makes it: Start, the patient blows until
    // the screen says the end of test is reached, Stop.
    void BlowOneEffort(QVXFVCDlg& screen, const std::string& blowingPicture)
    {
        bool endOfTest = false;
        bool finished = false;
        QMetaObject::Connection seen = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&](int code, int parameter)
            {
                if (code == 2 && parameter == 7)
                    endOfTest = true;
            },
            Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen, [&] { finished = true; });
        m_wall->Advance(std::chrono::minutes(1));
        screen.StartButton()->click();
        EXPECT_TRUE(screen.IsRunning());
        EXPECT_TRUE(WaitFor([&] { return endOfTest; }));
        if (!blowingPicture.empty())
            QVXSaveScreen(screen, blowingPicture);
        // Start again stops: the screen is idle at once, the worker winds
        // down after it.
        screen.StartButton()->click();
        EXPECT_FALSE(screen.IsRunning());
        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.\n");
        EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
        QObject::disconnect(seen);
        QObject::disconnect(done);
    }
};
} // namespace

TEST_F(StravoFVCProgramTest, ThreeForcedExpirationsAreGradedStoredAndShownAgainWhenTheVisitIsReopened)
{
    ASSERT_TRUE(m_simulator->IsReady());
    std::unique_ptr<CStravoApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = ShowVisitList(*app);

    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    RunOnNewPatient<QVXFVCDlg>(
        static_cast<QVXVisitListDlg&>(*mainWindow),
        {"Turner", "Grace", "F-2001", QVXVisitInfoAPnl::Female, "04/22/1968", "168", "64"},
        QVXVisitDlg::IDC_FVC,
        [&](QVXFVCDlg& screen)
        {
            EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.\n");
            QVXSaveScreen(screen, "StravoFVCReady");
            BlowOneEffort(screen, "StravoFVCBlowing");
            BlowOneEffort(screen, "");
            BlowOneEffort(screen, "");
            QVXSaveScreen(screen, "StravoFVCThreeEfforts");

            QVXVisit& visit = *CStravoApp::GetApp()->GetCurrentVisit();
            QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
            // Three measured efforts and the stage's best-of after them.
            const int bestOfIndex = efforts.GetCount() - 1;
            ASSERT_GE(bestOfIndex, 3);
            EXPECT_NE(efforts.GetItem(bestOfIndex)->GetEffortArtificial(), 0);
            for (int index = bestOfIndex - 3; index < bestOfIndex; ++index)
                EXPECT_EQ(efforts.GetItem(index)->GetEffortArtificial(), 0) << index;
            // The same blow three times: repeatable, grade A.
            EXPECT_EQ(screen.StatusBox()->toPlainText(), "Repeatability Criteria Met.");
            const int bestOfRow = screen.GetEffortRow(bestOfIndex);
            ASSERT_GT(bestOfRow, 0);
            EXPECT_EQ(screen.Grid()->GetCellText(1, bestOfRow), "A");
            // Its FEV1 in the first value column, to one decimal.
            char fev1[16];
            std::snprintf(fev1, sizeof fev1, "%.1f",
                          efforts.GetItem(bestOfIndex)->GetVariable(QVXFVCDlg::VAR_FEV1));
            EXPECT_EQ(screen.Grid()->GetCellText(2, bestOfRow), fev1);
            EXPECT_NEAR(efforts.GetItem(bestOfIndex)->GetVariable(QVXFVCDlg::VAR_FVC), 4.2, 0.3);

            // The technician puts the best-of effort on the graph beside
            // the newest one.
            const int plottedBefore = screen.ReviewGraphControl()->CountEfforts();
            screen.Grid()->ClickCell(2, bestOfRow);
            EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), plottedBefore + 1);
            EXPECT_GE(efforts.GetItem(bestOfIndex)->GetGraphColorIndex(), 0);
            QVXSaveScreen(screen, "StravoFVCGraded");
            gridAfterTest = GridTexts(screen);
            valuesAfterTest = EffortValues(efforts, FVC_VALUES);
        });
    ASSERT_EQ(valuesAfterTest.size(), 4u);
    StopFeeding();
    CloseProgram(app, mainWindow);

    // The program started again: the stored visit opened shows the same
    // efforts with the same values.
    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    RunOnReopenedVisit<QVXFVCDlg>(
        "StravoFVCProgramTest", QVXVisitDlg::IDC_FVC,
        [&](QVXFVCDlg& screen)
        {
            valuesReopened =
                EffortValues(CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts(), FVC_VALUES);
            gridReopened = GridTexts(screen);
            QVXSaveScreen(screen, "StravoFVCReopened");
        });
    ExpectSameValues(valuesReopened, valuesAfterTest);
    EXPECT_EQ(gridReopened, gridAfterTest);
    EXPECT_TRUE(UnexpectedMessages().empty()) << ::testing::PrintToString(m_messages.BoxTexts());
}

TEST_F(StravoFVCProgramTest, BackDuringAnEffortEndsTheAcquisitionAndTheScreenStaysOpen)
{
    ASSERT_TRUE(m_simulator->IsReady());
    std::unique_ptr<CStravoApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = ShowVisitList(*app);
    auto& visitList = static_cast<QVXVisitListDlg&>(*mainWindow);

    bool stayedOpen = false;
    int effortsFiled = 0;
    OnNextModal<QVXVisitDlg>(
        [&](QVXVisitDlg& hub)
        {
            EnterPatient(*hub.PatientPanel(),
                         {"Hughes", "Tom", "M-3001", QVXVisitInfoAPnl::Male, "09/30/1975", "180", "80"});
            OnNextModal<QVXFVCDlg>(
                [&](QVXFVCDlg& screen)
                {
                    int secondsBlown = 0;
                    bool finished = false;
                    QObject::connect(
                        &screen.Bridge(), &QVXTestBridge::Status, &screen,
                        [&](int code, int parameter)
                        { secondsBlown += code == 2 && parameter == 11 ? 1 : 0; },
                        Qt::QueuedConnection);
                    QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen, [&] { finished = true; });
                    m_wall->Advance(std::chrono::minutes(1));
                    screen.StartButton()->click();
                    ASSERT_TRUE(WaitFor([&] { return secondsBlown >= 2; }));
                    // Back while the patient blows: the acquisition ends with
                    // what was blown, and the screen stays.
                    screen.BackButton()->click();
                    EXPECT_FALSE(screen.IsRunning());
                    EXPECT_EQ(screen.StartButton()->text(), "Start");
                    EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
                    stayedOpen = screen.isVisible();
                    effortsFiled = CStravoApp::GetApp()->GetCurrentVisit()->GetFVCEfforts().GetCount();
                    // Back once more closes it.
                    screen.BackButton()->click();
                });
            hub.Button(QVXVisitDlg::IDC_FVC)->click();
            hub.OnBack();
        });
    visitList.NewPatientButton()->click();
    EXPECT_TRUE(stayedOpen);
    // The effort and its stage's best-of.
    EXPECT_GE(effortsFiled, 2);
    EXPECT_TRUE(UnexpectedMessages().empty()) << ::testing::PrintToString(m_messages.BoxTexts());

    StopFeeding();
    CloseProgram(app, mainWindow);
}
