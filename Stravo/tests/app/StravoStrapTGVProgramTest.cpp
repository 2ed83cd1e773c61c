// A strap gas-volume test run as a technician runs it, from a fresh
// `make run` with QVX_SIM_TYPE=20 and QVX_SIM_SCENARIO=strap (the strap
// cart): a new patient and visit, the strap TGV screen opened from the hub. The tank fills, Start, the
// patient breathes quietly with his three straps on; Start again, the shutter closes at the end of an
// expiration and he breathes in slowly against it; the effort is filed with the models' gas volumes, opened
// in the strap window, and shown again when the visit is reopened.
#include "StravoProgramRun.h"

#include "QVXStrapTGVDlg.h"
#include "QVXStrapWindowDlg.h"

#include "QVXCalibrationRecord.h"
#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXStrapCtrl.h"
#include "QVXStrapTGVEffort.h"
#include "QVXStrapTGVEffortsCollection.h"
#include "QVXStrapTestController.h"
#include "QVXVisit.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Scenario = QVXAnalyzerScenario;
using Breathing = QVXStrapBreathing;
using Controller = QVXStrapTestController;

// The three models' gas volumes, the screen's columns.
const std::vector<int> TGV_VALUES{89, 100, 101};

class StravoStrapTGVProgramTest : public StravoProgramRun
{
protected:
    static constexpr int STRAP_CART_TYPE = 20;

    void SetUp() override { StartSimulator(Scenario::Kind::StrapBreathing, STRAP_CART_TYPE); }

    static std::string Status(QVXStrapTGVDlg& screen)
    {
        return screen.StatusBox()->toPlainText().toStdString();
    }

    // One effort as the technician runs it, with the pictures of each step.
    void RunOneEffort(QVXStrapTGVDlg& screen)
    {
        std::vector<std::pair<int, int>> statuses;
        bool finished = false;
        QMetaObject::Connection watched = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&](int code, int parameter) { statuses.emplace_back(code, parameter); }, Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXTestDlg::EffortFinished, &screen, [&] { finished = true; });
        QVXTestController* controller = screen.GetTestController();
        ASSERT_NE(controller, nullptr);
        // The tank fills, then the analyzer waits for Start.
        ASSERT_TRUE(WaitForStartAwaited(*controller))
            << controller->GetLastStatusCode() << "/" << controller->GetLastStatusParameter() << " "
            << Status(screen) << ::testing::PrintToString(BoxTexts());
        EXPECT_TRUE(Analyzer().IsTankPressurized());
        // The screen shows what the controller said once its queued status
        // arrives.
        EXPECT_TRUE(WaitFor([&] { return screen.StartButton()->isVisible(); }));
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return screen.IsRunning(); }));
        EXPECT_EQ(Status(screen), "Perform normal tidal breathing...");
        EXPECT_TRUE(screen.LiveGraph()->isVisible());

        // After the breaths the controller counts, the prompt to close.
        ASSERT_TRUE(WaitFor([&] { return Status(screen) == "Press Start button to close the shutter."; }));
        EXPECT_TRUE(
            WaitFor([&] { return screen.StartButton()->isVisible() && screen.RateBox()->isVisible(); }))
            << screen.StartButton()->isVisible() << screen.RateBox()->isVisible();
        // 15 breaths a minute, inside the window of 0 to 20: green.
        EXPECT_EQ(screen.RateBox()->toPlainText(), "15");
        EXPECT_EQ(QVXFromQColor(screen.RateBox()->palette().color(QPalette::Base)), QVXTestDlg::GREEN);
        for (int lamp :
             {QVXStrapTGVDlg::IDC_AB_LAMP, QVXStrapTGVDlg::IDC_CHEST_LAMP, QVXStrapTGVDlg::IDC_VERT_LAMP})
            EXPECT_TRUE(screen.LampLit(lamp)) << lamp;
        EXPECT_FALSE(screen.SignalBox()->toPlainText().isEmpty());
        EXPECT_GT(screen.LivePointsDrawn(), 0);
        QVXSaveScreen(screen, "StravoStrapTGVTidal");

        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Analyzer().GetStrapBreathing().IsShutterClosed(); }));
        ASSERT_TRUE(WaitFor([&] { return Status(screen) == "Inhale slowly."; }));
        EXPECT_FALSE(screen.StartButton()->isVisible());
        const int pointsAtClosure = screen.LivePointsDrawn();
        ASSERT_TRUE(WaitFor([&] { return screen.LivePointsDrawn() > pointsAtClosure + 100 || finished; }));
        QVXSaveScreen(screen, "StravoStrapTGVClosed");
        ASSERT_TRUE(WaitFor([&] { return finished; }));
        EXPECT_FALSE(Analyzer().GetStrapBreathing().IsShutterClosed());
        EXPECT_TRUE(WaitFor([&] { return !screen.IsRunning(); }));

        // The controller's course as the screen saw it.
        auto seen = [&](int code, int parameter) {
            return std::find(statuses.begin(), statuses.end(), std::pair{code, parameter}) != statuses.end();
        };
        for (auto [code, parameter] : std::initializer_list<std::pair<int, int>>{
                 {Controller::STATUS_TIDAL, QVXTestController::PARAM_ENDING},
                 {Controller::STATUS_CLOSED_SHUTTER, QVXTestController::PARAM_UNDER_WAY},
                 {QVXTestController::STATUS_EFFORT_COMPLETE, 0}})
            EXPECT_TRUE(seen(code, parameter)) << code << "/" << parameter;
        EXPECT_FALSE(seen(QVXTestController::STATUS_INVALID_EFFORT, 0));
        QObject::disconnect(watched);
        QObject::disconnect(done);
    }
};
} // namespace

TEST_F(StravoStrapTGVProgramTest, AnEffortIsFiledWithThePatientsGasVolumeStoredAndShownAgainWhenReopened)
{
    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    std::vector<std::string> windowViews;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                RunOnNewPatient<QVXStrapTGVDlg>(
                    visitList,
                    {"Okafor", "Chidi", "M-7302", QVXVisitInfoAPnl::Male, "03/02/1968", "70", "181"},
                    QVXVisitDlg::IDC_STRAP_TGV,
                    [&](QVXStrapTGVDlg& screen)
                    {
                        EXPECT_EQ(screen.Grid()->GetCellText(2, QVXTestDlg::HEADER_ROW), "TGV1");
                        QVXSaveScreen(screen, "StravoStrapTGVReady");
                        RunOneEffort(screen);
                        if (HasFatalFailure())
                            return;

                        QVXStrapTGVEffortsCollection& efforts =
                            CStravoApp::GetApp()->GetCurrentVisit()->GetStrapTGVEfforts();
                        const int first = efforts.GetFirstEvaluatedEffortIndex();
                        ASSERT_GE(first, 0) << Status(screen);
                        auto* effort = dynamic_cast<QVXStrapTGVEffort*>(efforts.GetItem(first));
                        ASSERT_NE(effort, nullptr);
                        EXPECT_EQ(effort->GetErrors(), "");
                        // A fresh data home holds no calibration of the cart's
                        // mouth-pressure transducer, and the workstation has no
                        // screen that makes one: the trace holds its volts, so
                        // the models' gas volumes are the transducer's scale
                        // (20 cmH2O a volt) too large. What the technician sees
                        // is a volume from every model.
                        const double gas = Analyzer().GetStrapBreathing().GasVolumeAtClosure();
                        EXPECT_GT(gas, Breathing::GAS_VOLUME);
                        for (int id : TGV_VALUES)
                            EXPECT_GT(effort->GetVariable(id), 0.0) << id;
                        // TGV1 is his gas volume at the closure in the transducer's
                        // scale; the moment of closure (the README's 61.49 on an idle
                        // machine) moves with the moment Start is pressed. It reads
                        // about 1.2 % low: the analyzer low-pass filters its flow
                        // inputs, not the straps, so the volume follows the straps
                        // by the filter's delay and the tidal calibration sees a loop.
                        const double scaledGas = gas / QVXAnalyzerSimulator::MOUTH_PRESSURE_VOLTS_PER_CMH2O;
                        EXPECT_NEAR(effort->GetVariable(89), scaledGas, scaledGas * 0.015) << gas;
                        // His full effort against the shutter (Boyle's law for
                        // his gas), in the transducer's volts.
                        const std::vector<double>* mouth =
                            effort->GetStrapSourceData().GetChannelData(CHAN_MIPMEP);
                        ASSERT_NE(mouth, nullptr);
                        ASSERT_FALSE(mouth->empty());
                        const double dryCmH2O = (Analyzer().GetConfig().room.pressureMmHg - 47.07) * 1.36;
                        const double fullEffortVolts = -dryCmH2O * Breathing::EFFORT_FLOW *
                                                       Breathing::EFFORT_SECONDS / gas *
                                                       QVXAnalyzerSimulator::MOUTH_PRESSURE_VOLTS_PER_CMH2O;
                        EXPECT_NEAR(*std::min_element(mouth->begin(), mouth->end()), fullEffortVolts,
                                    -fullEffortVolts * 0.05);
                        const int row = screen.GetEffortRow(first);
                        ASSERT_GT(row, 0);
                        EXPECT_EQ(screen.Grid()->GetCellText(2, row),
                                  QVXFormat("%.2f", effort->GetVariable(89)));
                        // The ranking found candidates for the first model
                        // only: the other two are marked, not listed like it.
                        EXPECT_GT(effort->GetFitResults(QVXStrapTGVEffort::Low).CandidateCount, 0);
                        for (int model : {QVXStrapTGVEffort::Med, QVXStrapTGVEffort::High})
                        {
                            EXPECT_EQ(effort->GetFitResults(model).CandidateCount, 0) << model;
                            EXPECT_EQ(screen.Grid()->GetCellText(2 + model, row), "none") << model;
                        }
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 1);
                        EXPECT_FALSE(screen.LiveGraph()->isVisible());
                        QVXSaveScreen(screen, "StravoStrapTGVFiled");

                        // A double click opens the strap window on the effort (and
                        // takes it off the graph); its views step on.
                        WhenActive<QVXStrapWindowDlg>(
                            [&](QVXStrapWindowDlg& window)
                            {
                                windowViews.push_back(window.ViewLabel());
                                QVXSaveScreen(window, "StravoStrapTGVWindowTidal");
                                window.OnNextView();
                                windowViews.push_back(window.ViewLabel());
                                QVXSaveScreen(window, "StravoStrapTGVWindowM1");
                                QTest::mouseClick(window.BackButton(), Qt::LeftButton);
                            });
                        const QRect cell = screen.Grid()->visualRect(screen.Grid()->model()->index(row, 2));
                        QTest::mouseClick(screen.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
                        QTest::mouseDClick(screen.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 0);
                        gridAfterTest = GridTexts(screen);
                        valuesAfterTest = EffortValues(efforts, TGV_VALUES);
                    });
            }),
        0);
    ASSERT_FALSE(valuesAfterTest.empty());
    EXPECT_EQ(windowViews, (std::vector<std::string>{"Tidal", "M1"}));

    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    int plottedReopened = -1;
    RunOnReopenedVisit<QVXStrapTGVDlg>(QVXVisitDlg::IDC_STRAP_TGV,
                                       [&](QVXStrapTGVDlg& screen)
                                       {
                                           QVXStrapTGVEffortsCollection& efforts =
                                               CStravoApp::GetApp()->GetCurrentVisit()->GetStrapTGVEfforts();
                                           valuesReopened = EffortValues(efforts, TGV_VALUES);
                                           gridReopened = GridTexts(screen);
                                           plottedReopened = screen.ReviewGraphControl()->CountEfforts();
                                           QVXSaveScreen(screen, "StravoStrapTGVReopened");
                                       });
    ExpectSameValues(valuesReopened, valuesAfterTest);
    EXPECT_EQ(gridReopened, gridAfterTest);
    // A reopened visit plots none of its efforts until one is picked.
    EXPECT_EQ(plottedReopened, 0);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}
