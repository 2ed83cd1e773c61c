// An MVV test run as a technician runs it, from a fresh `make run` with
// QVX_SIM_SCENARIO=mvv-manoeuvre: a new patient and visit, three manoeuvres
// on the MVV screen (tidal breaths counted down, then deep fast breathing
// for the set time), the best one ticked and on the graph, then the program
// started again and the visit reopened with the same efforts.
#include "StravoProgramRun.h"

#include "QVXEffortGrid.h"
#include "QVXMVVDlg.h"
#include "QVXVisitDlg.h"
#include "QVXVisitListDlg.h"

#include "QVXMVVCtrl.h"
#include "QVXMVVEffort.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXMVVTestController.h"
#include "QVXVisit.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace
{
using Scenario = QVXAnalyzerScenario;

const std::vector<int> MVV_VALUES{QVXMVVEffort::MVV, QVXMVVEffort::RRMVV, QVXMVVEffort::TVMVV};
// How far the live trace's end-expiratory level may move over the timed
// part (18 breaths of 1.8 L).
constexpr double LEVEL_DRIFT_LITRES = 0.05;

class StravoMVVProgramTest : public StravoProgramRun
{
protected:
    void SetUp() override { StartSimulator(Scenario::Kind::MVVManoeuvre); }

    // The screen sees every second sample of 100 a second.
    static constexpr int LIVE_SAMPLES_PER_SECOND = 50;

    struct Manoeuvre
    {
        std::vector<std::string> countDown;
        double duration = 0.0;
        // The live trace's volumes over the timed part.
        std::vector<double> liveVolumes;
    };

    // The end-expiratory level (the trace's top: breathing out makes the
    // volume rise) over the first and over the last second of the timed
    // part, each of which holds a whole breath.
    static std::pair<double, double> EndExpiratoryLevels(const std::vector<double>& volumes)
    {
        const auto top = [](auto begin, auto end) { return *std::max_element(begin, end); };
        return {top(volumes.begin(), volumes.begin() + LIVE_SAMPLES_PER_SECOND),
                top(volumes.end() - LIVE_SAMPLES_PER_SECOND, volumes.end())};
    }

    // One manoeuvre as the technician runs it: Start, the count-down over
    // the tidal breaths, the deep breathing until the time is over and the
    // screen stops by itself.
    Manoeuvre BreatheOneManoeuvre(QVXMVVDlg& screen, const std::string& picturePrefix)
    {
        Manoeuvre seen;
        bool timedPart = false;
        bool finished = false;
        int samplesInTimedPart = 0;
        // After the screen's own handlers: the screen has shown each report.
        QMetaObject::Connection statuses = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&](int code, int)
            {
                if (code == 15)
                {
                    seen.countDown.push_back(screen.CounterBox()->toPlainText().toStdString());
                    if (seen.countDown.size() == 2 && !picturePrefix.empty())
                        QVXSaveScreen(screen, picturePrefix + "CountDown");
                }
                if (code == 13)
                {
                    timedPart = true;
                    EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Stop button to STOP test.");
                }
            },
            Qt::QueuedConnection);
        QMetaObject::Connection samples = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Sample, &screen,
            [&](const QList<double>& record)
            {
                if (!timedPart)
                    return;
                seen.liveVolumes.push_back(screen.Bridge().LookupPointValue(record, CHAN_Volume));
                // Six of the twelve seconds.
                if (++samplesInTimedPart == 6 * LIVE_SAMPLES_PER_SECOND && !picturePrefix.empty())
                    QVXSaveScreen(screen, picturePrefix + "Breathing");
            },
            Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXMVVDlg::EffortFinished, &screen, [&] { finished = true; });
        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
        EXPECT_TRUE(screen.IsRunning());
        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Counting down to start of test.");
        auto* controller = dynamic_cast<QVXMVVTestController*>(screen.GetTestController());
        seen.duration = controller != nullptr ? controller->GetDuration() : 0.0;
        EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
        EXPECT_FALSE(screen.IsRunning());
        EXPECT_EQ(screen.StartButton()->text(), "Start");
        QObject::disconnect(statuses);
        QObject::disconnect(samples);
        QObject::disconnect(done);
        return seen;
    }
};
} // namespace

TEST_F(StravoMVVProgramTest, ThreeManoeuvresAreFiledTheBestTickedStoredAndShownAgainWhenTheVisitIsReopened)
{
    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                RunOnNewPatient<QVXMVVDlg>(
                    visitList, {"Okafor", "Ben", "M-4001", QVXVisitInfoAPnl::Male, "02/11/1980", "72", "172"},
                    QVXVisitDlg::IDC_MVV,
                    [&](QVXMVVDlg& screen)
                    {
                        EXPECT_EQ(screen.StatusBox()->toPlainText(), "Press Start button to START test.");
                        // The variables of a fresh database head the columns.
                        EXPECT_EQ(screen.Grid()->GetCellText(2, 1), "MVV");
                        EXPECT_EQ(screen.Grid()->GetCellText(3, 1), "RRMVV");
                        EXPECT_EQ(screen.Grid()->GetCellText(4, 1), "TVMVV");
                        QVXSaveScreen(screen, "StravoMVVReady");

                        const std::vector<std::string> countDown{"03", "02", "01", "00"};
                        // The review graph names no time: 12 s.
                        Manoeuvre first = BreatheOneManoeuvre(screen, "StravoMVV");
                        EXPECT_EQ(first.countDown, countDown);
                        EXPECT_EQ(first.duration, 12.0);
                        // The live trace keeps its level: each breath in takes back what
                        // the breath before put out.
                        ASSERT_GE(first.liveVolumes.size(), size_t(2 * LIVE_SAMPLES_PER_SECOND));
                        const auto [firstLevel, lastLevel] = EndExpiratoryLevels(first.liveVolumes);
                        EXPECT_NEAR(lastLevel, firstLevel, LEVEL_DRIFT_LITRES);
                        // Its time axis at 15 s: a 15-second manoeuvre.
                        screen.ReviewGraphControl()->SetTimeMax(15);
                        Manoeuvre second = BreatheOneManoeuvre(screen, "");
                        EXPECT_EQ(second.countDown, countDown);
                        EXPECT_EQ(second.duration, 15.0);
                        screen.ReviewGraphControl()->SetTimeMax(0);
                        BreatheOneManoeuvre(screen, "");
                        QVXSaveScreen(screen, "StravoMVVThreeEfforts");

                        QVXVisit& visit = *CStravoApp::GetApp()->GetCurrentVisit();
                        QVXMVVEffortsCollection& efforts = visit.GetMVVEfforts();
                        // Ticking the stage's best computes the predicted rows,
                        // which the collection keeps beside the measured ones.
                        std::vector<int> measured;
                        for (int index = 0; index < efforts.GetCount(); ++index)
                            if (QVXPFEffort::IsEvaluatedKind(efforts.GetItem(index)->GetEffortTypeID()))
                                measured.push_back(index);
                        ASSERT_EQ(measured.size(), 3u);
                        // 1.8 L at 90 breaths a minute, read back as breathed.
                        constexpr double READ_BACK_ERROR = 0.01;
                        int best = 0;
                        for (int index = 0; index < 3; ++index)
                        {
                            const QVXPFEffort* effort = efforts.GetItem(measured[index]);
                            EXPECT_NEAR(effort->GetVariable(QVXMVVEffort::MVV), 162.0,
                                        162.0 * READ_BACK_ERROR)
                                << index;
                            EXPECT_NEAR(effort->GetVariable(QVXMVVEffort::RRMVV), 90.0, 3.0) << index;
                            EXPECT_NEAR(effort->GetVariable(QVXMVVEffort::TVMVV), 1.8, 1.8 * READ_BACK_ERROR)
                                << index;
                            if (effort->GetVariable(QVXMVVEffort::MVV) >
                                efforts.GetItem(measured[best])->GetVariable(QVXMVVEffort::MVV))
                                best = index;
                        }
                        // The best of the stage alone ticked, and the stage's result.
                        for (int index = 0; index < 3; ++index)
                        {
                            const int row = screen.GetEffortRow(measured[index]);
                            ASSERT_GT(row, 0);
                            EXPECT_EQ(screen.Grid()->GetCellText(1, row), index == best ? "1" : "0") << index;
                            EXPECT_EQ(efforts.GetItem(measured[index])->IsSelected(0), index == best)
                                << index;
                        }
                        EXPECT_EQ(efforts.GetItem(measured[best])->GetEffortTypeID(), QVXPFEffort::KindPre);
                        char ventilation[16];
                        std::snprintf(ventilation, sizeof ventilation, "%.0f",
                                      efforts.GetItem(measured[2])->GetVariable(QVXMVVEffort::MVV));
                        EXPECT_EQ(screen.Grid()->GetCellText(2, screen.GetEffortRow(measured[2])),
                                  ventilation);
                        // The newest effort is on the graph; the technician adds
                        // the first.
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 1);
                        EXPECT_GE(efforts.GetItem(measured[2])->GetGraphColorIndex(), 0);
                        screen.Grid()->ClickCell(2, screen.GetEffortRow(measured[0]));
                        EXPECT_EQ(screen.ReviewGraphControl()->CountEfforts(), 2);
                        QVXSaveScreen(screen, "StravoMVVBestTicked");
                        gridAfterTest = GridTexts(screen);
                        valuesAfterTest = EffortValues(efforts, MVV_VALUES);
                    });
            }),
        0);
    ASSERT_EQ(valuesAfterTest.size(), 3u);

    // The program started again: the stored visit opened shows the same
    // efforts with the same values and the same choice, and an effort goes
    // back on the graph as it went before.
    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    int plottedReopened = 0;
    int plottedAfterTick = 0;
    int plottedAfterPredicted = 0;
    std::string tickedReopened;
    RunOnReopenedVisit<QVXMVVDlg>(QVXVisitDlg::IDC_MVV,
                                  [&](QVXMVVDlg& screen)
                                  {
                                      QVXMVVEffortsCollection& efforts =
                                          CStravoApp::GetApp()->GetCurrentVisit()->GetMVVEfforts();
                                      valuesReopened = EffortValues(efforts, MVV_VALUES);
                                      gridReopened = GridTexts(screen);
                                      QVXSaveScreen(screen, "StravoMVVReopened");
                                      // The technician puts the first effort on the graph.
                                      const int first = efforts.GetFirstEvaluatedEffortIndex();
                                      screen.Grid()->ClickCell(2, screen.GetEffortRow(first));
                                      plottedReopened = screen.ReviewGraphControl()->CountEfforts();
                                      QVXSaveScreen(screen, "StravoMVVReopenedPlotted");
                                      // The predicted row has no trace to draw: a click
                                      // there leaves the graph as it is.
                                      screen.Grid()->ClickCell(2, 2);
                                      plottedAfterPredicted = screen.ReviewGraphControl()->CountEfforts();
                                      // Ticked: it becomes the stage's result and is drawn again.
                                      screen.Grid()->ClickCell(1, screen.GetEffortRow(first));
                                      tickedReopened =
                                          screen.Grid()->GetCellText(1, screen.GetEffortRow(first));
                                      plottedAfterTick = screen.ReviewGraphControl()->CountEfforts();
                                  });
    ExpectSameValues(valuesReopened, valuesAfterTest);
    EXPECT_EQ(gridReopened, gridAfterTest);
    EXPECT_EQ(plottedReopened, 1);
    EXPECT_EQ(plottedAfterPredicted, 1);
    EXPECT_EQ(tickedReopened, "1");
    EXPECT_EQ(plottedAfterTick, 1);
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}
