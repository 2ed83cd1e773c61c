// An FVC test run as a technician runs it: the workstation program on the
// simulated analyzer (on a pseudo-terminal, read by the real I/O manager),
// a new patient and visit, three forced expirations on the FVC screen,
// the grade and the best-of effort in the grid and on the graph, then the
// visit reopened with the same efforts.
#include "CStravoApp.h"
#include "QVXEffortGrid.h"
#include "QVXFVCDlg.h"
#include "QVXStravoScreens.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitListDlg.h"

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXDbValue.h"
#include "QVXFVCCtrl.h"
#include "QVXIOMan.h"
#include "QVXResComboBox.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXVKTR.h"
#include "QVXVisit.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr int SIMULATED_TYPE = 21;
// The longest a step may take before the test gives up on it.
constexpr int STEP_LIMIT_MS = 60000;
constexpr int PACKETS_PER_BATCH = 4;
constexpr int FRAMES_AHEAD = 50;

// What a grid row shows: its label and its value cells.
std::vector<std::string> RowTexts(QVXFVCDlg& screen, int row)
{
    std::vector<std::string> texts;
    for (int column = 1; column <= screen.LastVariableColumn(); ++column)
        texts.push_back(screen.Grid()->GetCellText(column, row));
    return texts;
}

// The stage and effort rows (the predicted row is blank either way; a
// store may give the visit an empty predicted effort).
std::vector<std::vector<std::string>> GridTexts(QVXFVCDlg& screen)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 3; row <= screen.Grid()->GetRowCount(); ++row)
        rows.push_back(RowTexts(screen, row));
    return rows;
}

// FVC, FEV1 and PEF of every measured and best-of effort of the visit, in
// order (a store may add the predicted rows).
std::vector<std::vector<double>> EffortValues(QVXVisit& visit)
{
    std::vector<std::vector<double>> values;
    QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        const QVXPFEffort* effort = efforts.GetItem(index);
        if (!QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()))
            continue;
        values.push_back({effort->GetVariable(QVXFVCDlg::VAR_FVC), effort->GetVariable(QVXFVCDlg::VAR_FEV1),
                          effort->GetVariable(QVXFVCDlg::VAR_FEFMAX)});
    }
    return values;
}

// Messages other than the one a simulated analyzer without room sensors
// gives when a new visit reads the room.
std::vector<std::string> UnexpectedMessages(const QVXCapturedMessages& messages)
{
    std::vector<std::string> unexpected;
    for (const std::string& text : messages.BoxTexts())
        if (text != "Error reading pressure, temperature, and humidity!")
            unexpected.push_back(text);
    return unexpected;
}

// The site's definitions of the variables the primary-care grid shows.
bool DefineFVCVariables(CStravoApp& app)
{
    struct Definition
    {
        int id;
        const char* field;
        const char* name;
        const char* unit;
        bool ratio;
    };
    const Definition definitions[] = {
        {QVXFVCDlg::VAR_FVC, "FVC", "FVC", "L", false},
        {QVXFVCDlg::VAR_FEV1, "FEV1", "FEV1", "L", false},
        {QVXFVCDlg::VAR_FEV6, "FEV6", "FEV6", "L", false},
        {QVXFVCDlg::VAR_FEFMAX, "FEFMax", "PEF", "L/s", false},
        {QVXFVCDlg::VAR_FEV1_FEV6, "FEV1FEV6", "FEV1/FEV6", "%", true},
    };
    QVXDbConnection* database = app.GetDataStore().GetPatientDatabase();
    if (database == nullptr)
        return false;
    for (const Definition& definition : definitions)
        if (!database->Execute("INSERT INTO ParamsDef (ParamsDefID, ParamsTableName, ParamsFieldName, "
                               "ParamsUserName, ParamsUnit, \"Decimal\", Ratio) VALUES (?, ?, ?, ?, ?, ?, ?)",
                               {QVXDbValue::Int32(definition.id), QVXDbValue::Text("[FVLData]"),
                                QVXDbValue::Text(definition.field), QVXDbValue::Text(definition.name),
                                QVXDbValue::Text(definition.unit), QVXDbValue::Int32(2),
                                QVXDbValue::Int32(definition.ratio ? 1 : 0)}))
            return false;
    return true;
}

class StravoFVCProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        QVXStravoRegistry settings;
        settings.Load();
        settings.HeightUnit = 4; // cm
        settings.WeightUnit = 3; // kg
        // Primary care: the grade letters stand in the grid.
        settings.General.nOperatingMode = 0;
        settings.Store();
        m_wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 14, 9, 0, 0));
        QVXSetWallClock(m_wall);
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(SIMULATED_TYPE);
        config.flow = QVXAnalyzerSimCalibration::FromSettings(SIMULATED_TYPE);
        m_simulator = std::make_unique<QVXAnalyzerSimulator>(config);
        m_simulator->SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    }

    void TearDown() override
    {
        StopFeeding();
        m_simulator.reset();
        QVXSetWallClock(nullptr);
    }

    std::unique_ptr<CStravoApp> StartProgram()
    {
        CStravoApp::Options options;
        options.instanceName = "StravoFVCProgramTest-" + std::to_string(QCoreApplication::applicationPid());
        options.simulatedAnalyzerPath = m_simulator->GetPortPath();
        options.simulatedAnalyzerType = SIMULATED_TYPE;
        auto app = std::make_unique<CStravoApp>(options);
        if (!app->Startup())
            return nullptr;
        return app;
    }

    // The analyzer streams while the program samples, a little ahead of it.
    void StartFeeding(CStravoApp& app)
    {
        m_feeding = true;
        m_feeder = std::thread(
            [this, &app]
            {
                QVXVKTRBoss& boss = app.GetHardware();
                QVXIOMan* manager = boss.GetDevice(0) != nullptr ? boss.GetDevice(0)->GetIOMan() : nullptr;
                while (m_feeding && manager != nullptr)
                {
                    if (boss.IsSampling() && m_simulator->IsStreaming() &&
                        manager->GetPendingCount() < FRAMES_AHEAD)
                        m_simulator->EmitPackets(PACKETS_PER_BATCH);
                    std::this_thread::yield();
                }
            });
    }
    void StopFeeding()
    {
        m_feeding = false;
        if (m_feeder.joinable())
            m_feeder.join();
    }

    // Runs the event loop until the condition holds or the step limit ends
    // the wait; the condition's answer.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop,
                         [&]
                         {
                             if (condition())
                                 loop.quit();
                         });
        poll.start(5);
        QTimer::singleShot(STEP_LIMIT_MS, &loop, &QEventLoop::quit);
        loop.exec();
        return condition();
    }

    // Runs the action on the modal screen of the type that opens next.
    template <typename Screen> static void OnNextModal(std::function<void(Screen&)> action)
    {
        QTimer::singleShot(0,
                           [action]
                           {
                               auto* screen = qobject_cast<Screen*>(QApplication::activeModalWidget());
                               ASSERT_NE(screen, nullptr);
                               action(*screen);
                           });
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
        screen.StartButton()->click();
        EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
        QObject::disconnect(seen);
        QObject::disconnect(done);
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    std::shared_ptr<QVXTestWallClock> m_wall;
    std::unique_ptr<QVXAnalyzerSimulator> m_simulator;
    std::atomic<bool> m_feeding{false};
    std::thread m_feeder;
};
} // namespace

TEST_F(StravoFVCProgramTest, ThreeForcedExpirationsAreGradedStoredAndShownAgainWhenTheVisitIsReopened)
{
    ASSERT_TRUE(m_simulator->IsReady());
    std::unique_ptr<CStravoApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(DefineFVCVariables(*app));
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = app->MakeVisitList();
    auto& visitList = static_cast<QVXVisitListDlg&>(*mainWindow);
    app->SetMainWindow(&visitList);
    visitList.OnInitDialog();
    visitList.show();

    std::vector<std::vector<std::string>> gridAfterTest;
    std::vector<std::vector<double>> valuesAfterTest;
    OnNextModal<QVXVisitDlg>(
        [&](QVXVisitDlg& hub)
        {
            QVXVisitInfoAPnl& page = *hub.PatientPanel();
            page.LastNameEdit()->setText("Turner");
            page.FirstNameEdit()->setText("Grace");
            page.IDEdit()->setText("F-2001");
            page.GenderList()->SelectItemByData(QVXVisitInfoAPnl::Female);
            page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
            page.BirthDateEdit()->setText("04/22/1968");
            page.HeightEdit()->setText("168");
            page.WeightEdit()->setText("64");
            OnNextModal<QVXFVCDlg>(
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
                    valuesAfterTest = EffortValues(visit);
                    screen.OnBack();
                });
            hub.Button(QVXVisitDlg::IDC_FVC)->click();
            hub.OnBack();
        });
    visitList.NewPatientButton()->click();
    ASSERT_EQ(valuesAfterTest.size(), 4u);
    StopFeeding();
    visitList.reject();
    mainWindow.reset();
    app->SetMainWindow(nullptr);
    app->ExitInstance();
    app.reset();

    // The program started again: the stored visit opened shows the same
    // efforts with the same values.
    app = StartProgram();
    ASSERT_NE(app, nullptr);
    mainWindow = app->MakeVisitList();
    auto& reopenedList = static_cast<QVXVisitListDlg&>(*mainWindow);
    app->SetMainWindow(&reopenedList);
    reopenedList.OnInitDialog();
    reopenedList.show();
    ASSERT_EQ(reopenedList.Grid()->Sheet().GetMaxRows(), 1);
    const QRect firstRow = reopenedList.Grid()->visualRect(reopenedList.Grid()->model()->index(1, 2));
    QTest::mouseClick(reopenedList.Grid()->viewport(), Qt::LeftButton, {}, firstRow.center());
    std::vector<std::vector<std::string>> gridReopened;
    std::vector<std::vector<double>> valuesReopened;
    OnNextModal<QVXVisitDlg>(
        [&](QVXVisitDlg& hub)
        {
            OnNextModal<QVXFVCDlg>(
                [&](QVXFVCDlg& screen)
                {
                    valuesReopened = EffortValues(*CStravoApp::GetApp()->GetCurrentVisit());
                    gridReopened = GridTexts(screen);
                    QVXSaveScreen(screen, "StravoFVCReopened");
                    screen.OnBack();
                });
            hub.Button(QVXVisitDlg::IDC_FVC)->click();
            hub.OnBack();
        });
    reopenedList.OpenVisitButton()->click();
    ASSERT_EQ(valuesReopened.size(), valuesAfterTest.size());
    for (size_t effort = 0; effort < valuesAfterTest.size(); ++effort)
        for (size_t value = 0; value < valuesAfterTest[effort].size(); ++value)
            EXPECT_NEAR(valuesReopened[effort][value], valuesAfterTest[effort][value], 1e-6) << effort;
    EXPECT_EQ(gridReopened, gridAfterTest);
    EXPECT_TRUE(UnexpectedMessages(m_messages).empty()) << ::testing::PrintToString(m_messages.BoxTexts());

    reopenedList.reject();
    mainWindow.reset();
    app->SetMainWindow(nullptr);
    app->ExitInstance();
}

TEST_F(StravoFVCProgramTest, BackDuringAnEffortEndsTheAcquisitionAndTheScreenStaysOpen)
{
    ASSERT_TRUE(m_simulator->IsReady());
    std::unique_ptr<CStravoApp> app = StartProgram();
    ASSERT_NE(app, nullptr);
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = app->MakeVisitList();
    auto& visitList = static_cast<QVXVisitListDlg&>(*mainWindow);
    app->SetMainWindow(&visitList);
    visitList.OnInitDialog();
    visitList.show();

    bool stayedOpen = false;
    int effortsFiled = 0;
    OnNextModal<QVXVisitDlg>(
        [&](QVXVisitDlg& hub)
        {
            QVXVisitInfoAPnl& page = *hub.PatientPanel();
            page.LastNameEdit()->setText("Hughes");
            page.FirstNameEdit()->setText("Tom");
            page.IDEdit()->setText("M-3001");
            page.GenderList()->SelectItemByData(QVXVisitInfoAPnl::Male);
            page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
            page.BirthDateEdit()->setText("09/30/1975");
            page.HeightEdit()->setText("180");
            page.WeightEdit()->setText("80");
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
    EXPECT_TRUE(UnexpectedMessages(m_messages).empty()) << ::testing::PrintToString(m_messages.BoxTexts());

    StopFeeding();
    visitList.reject();
    mainWindow.reset();
    app->SetMainWindow(nullptr);
    app->ExitInstance();
}
