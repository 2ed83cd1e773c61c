// The exercise test screen in the workstation program on the simulated
// analyzer: a new patient and visit, the exercise screen opened from the
// hub, the automatic gas calibration run on the analyzer's gas box, its
// results accepted and stored, and the screen ready for the test.
#include "StravoSimulatedAnalyzerRun.h"

#include "QVXAnalyzerPacketClock.h"
#include "QVXCapturedReports.h"

#include "QVXGXBridge.h"
#include "QVXGXDlg.h"
#include "QVXGXCtrl.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationRecord.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXExProtocol.h"
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXExProtocolStage.h"
#include "QVXGXDerivedData.h"
#include "QVXGXScript.h"
#include "QVXHwSetupSettings.h"
#include "QVXTestController.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXVariable.h"
#include "QVXWorkstation.h"
#include "devices/QVXVKTR.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace
{
using Scenario = QVXAnalyzerScenario;

class StravoGXProgramTest : public StravoSimulatedAnalyzerRun
{
protected:
    void SetUp() override
    {
        m_gasExchangeTest = true;
        // No breathing through the sensor while the analyzer zeroes its flow.
        StartSimulator(Scenario(Scenario::Kind::RoomAirAtRest),
                       [](QVXStravoRegistry& settings)
                       {
                           settings.General.nBikeID = SIMULATED_BIKE_ID;
                           // The gases behind the simulated gas box's valves.
                           const QVXAnalyzerSimulator::GasBox box;
                           settings.GXCalibration.RefO2Pct = box.referenceO2;
                           settings.GXCalibration.RefCO2Pct = box.referenceCO2;
                           settings.GXCalibration.CalO2Pct = box.calibrationO2;
                           settings.GXCalibration.CalCO2Pct = box.calibrationCO2;
                           // The tables a physiologist reads a ramp by.
                           QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
                           layout.nBxBColVarID = {3021, 1073, 3058, 3057, 1060, 3068, 3032, -1, -1, -1};
                           layout.nSummaryRowVarID.fill(0);
                           const int rows[] = {1073, 3058, 3059, 3057, 1060, 3068, 3032};
                           std::copy(std::begin(rows), std::end(rows), layout.nSummaryRowVarID.begin());
                           layout.nSummaryColDataTypeID = {1, 2, 3, 4, 5, 6, 0};
                       });
    }
    void TearDown() override
    {
        // The packet clock reads the simulator, which goes next.
        QVXSetSteadyClock(nullptr);
        StravoSimulatedAnalyzerRun::TearDown();
    }

    // What the factory leaves in the analyzer for the carbon-dioxide
    // sensor: its set-up date and the volts of the high reference.
    static void SetUpCO2SensorAtTheFactory(CStravoApp& app)
    {
        QVXVKTR* analyzer = app.GetHardware().GetDevice(0);
        ASSERT_NE(analyzer, nullptr);
        QVXHwSetupSettings& setup = analyzer->GetHwSetupSettings();
        setup.SetDateTime(HWS_CO2SetupDate, QVXOleDateTime(2026, 1, 5, 10, 0, 0));
        setup.SetDouble(HWS_CO2HiRefDimV, 2.4);
        setup.SetDouble(HWS_CO2HiCalV, 2.5);
    }

    // The site's bike script with its breath limits, table layouts and a
    // ramp as steep as the simulated patient's (25 W a minute at speedUp
    // 1), its recovery as long as his.
    static void StoreBikeScript(CStravoApp& app, double speedUp = 1.0)
    {
        QVXDataStore& store = app.GetDataStore();
        QVXExProtocol ramp;
        ramp.SetName("Ramp 25 W");
        ramp.SetDeviceType(1);
        ramp.SetRamp(true);
        ramp.SetRampWatts(Scenario::RAMP_WATTS_PER_MINUTE * speedUp);
        ramp.SetAvailable(true);
        QVXExProtocolStage recovery;
        recovery.SetStageType(2);
        recovery.SetStageIndex(1);
        recovery.SetDuration(int(std::lround(Scenario::RAMP_RECOVERY_SECONDS / speedUp)));
        recovery.SetWatts(0.0);
        ramp.GetStages().Append(recovery);
        ASSERT_EQ(store.Store(&ramp), DS_STORE_SUCCESS) << store.GetLastError();
        QVXGXScript bike;
        bike.SetName("Bike");
        bike.SetScriptType(QVXGXDlg::SCRIPT_BIKE);
        bike.SetAvailable(true);
        bike.GetDefExProtocol() = ramp;
        QVXBreathThreshold& limits = bike.GetBreathThreshold();
        limits.SetName("Exercise");
        limits.SetMinRER(0.5);
        limits.SetMaxRER(2.0);
        limits.SetActive(true);
        ASSERT_EQ(store.Store(&limits), DS_STORE_SUCCESS) << store.GetLastError();
        const std::pair<QVXConfig*, int> layouts[] = {{&bike.GetDefBxBConfig(), 1},
                                                      {&bike.GetDefSummaryConfig(), 2}};
        for (const auto& [layout, type] : layouts)
        {
            layout->SetName("Bike");
            layout->SetType(type);
            ASSERT_EQ(store.Store(layout), DS_STORE_SUCCESS) << store.GetLastError();
        }
        ASSERT_EQ(store.Store(&bike), DS_STORE_SUCCESS) << store.GetLastError();
    }

    // The site's bike: the simulated driver, its load and cadence ranges.
    static void StoreSimulatedBike(CStravoApp& app)
    {
        QVXDbConnection& database = *app.GetDataStore().GetPatientDatabase();
        ASSERT_TRUE(
            database.Execute("INSERT INTO ExternalDevice (ExternalDeviceID, ExternalDeviceName, "
                             "ExternalDeviceType, ExternalDeviceDLL, ExternalDeviceBaudRate) VALUES (?, "
                             "'Simulated bike', 1, 'QVXErgometerSimBike.so', 9600)",
                             {QVXDbValue::Int32(SIMULATED_BIKE_ID)}));
        const std::tuple<int, double, double> channels[] = {{QVXGXDlg::VAR_WORK, 0.0, 400.0},
                                                            {QVXGXDlg::VAR_RPM, 0.0, 120.0}};
        for (const auto& [variable, minimum, maximum] : channels)
            ASSERT_TRUE(database.Execute("INSERT INTO ExternalDeviceChannel (ExternalDeviceID, "
                                         "ExternalDeviceChannelMin, ExternalDeviceChannelMax, ParamsDefID) "
                                         "VALUES (?, ?, ?, ?)",
                                         {QVXDbValue::Int32(SIMULATED_BIKE_ID), QVXDbValue::Double(minimum),
                                          QVXDbValue::Double(maximum), QVXDbValue::Int32(variable)}));
    }
    static constexpr int SIMULATED_BIKE_ID = 4;

    // Runs the action on the modal screen of the type once it opens (the
    // screen may open while the test waits on something else).
    template <typename Screen> static void WhenModalOpens(std::function<void(Screen&)> action)
    {
        auto* poll = new QTimer();
        QObject::connect(poll, &QTimer::timeout,
                         [poll, action]
                         {
                             auto* screen = qobject_cast<Screen*>(QApplication::activeModalWidget());
                             if (screen == nullptr)
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             action(*screen);
                         });
        poll->start(10);
    }

    // The technician reads the calibration's results: out of their limits
    // he calibrates again, within them he accepts them.
    static void AnswerCalibrationResults(int& resultsShown)
    {
        WhenModalOpens<QVXVTKGXAutoCalDlg>(
            [&resultsShown](QVXVTKGXAutoCalDlg& results)
            {
                ++resultsShown;
                QVXSaveScreen(results, "StravoGXProgramCalibrationResults" + std::to_string(resultsShown));
                if (!results.Failed())
                {
                    results.OnOK();
                    return;
                }
                AnswerCalibrationResults(resultsShown);
                results.OnRetry();
            });
    }

    // The technician calibrates the gas analyzers until the results are
    // within their limits; the pump's warm-up passes on the wall clock
    // while the calibration waits for it.
    void CalibrateOnTheGasBox(QVXGXDlg& screen, int& resultsShown)
    {
        // The first view is shown once the screen's opening is over.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return screen.GetScreenState() == QVXGXDlg::STATE_AWAITING_CALIBRATION &&
                       screen.GetView() == QVXGXDlg::VIEW_SETTINGS;
            }));
        QVXSaveScreen(screen, "StravoGXProgramAwaitingCalibration");
        m_waits = PassSwitchWaits(screen);
        AnswerCalibrationResults(resultsShown);
        screen.Button(QVXGXDlg::IDC_AUTOCAL)->click();
        EXPECT_TRUE(WaitFor([&] { return screen.GetScreenState() == QVXGXDlg::STATE_READY_BIKE; }))
            << screen.GetScreenState();
        QObject::disconnect(m_waits);
        QVXSaveScreen(screen, "StravoGXProgramReady");
    }

    // A new patient's visit, its exercise screen opened from the hub and
    // the gas analyzers calibrated; then the rest of the technician's work.
    void CalibrateForANewPatient(QDialog& mainWindow, const NewPatient& patient, int& resultsShown,
                                 const std::function<void(QVXGXDlg&)>& then)
    {
        RunOnNewPatient<QVXGXDlg>(static_cast<QVXVisitListDlg&>(mainWindow), patient,
                                  QVXVisitDlg::IDC_GX_TEST,
                                  [&](QVXGXDlg& screen)
                                  {
                                      CalibrateOnTheGasBox(screen, resultsShown);
                                      then(screen);
                                  });
    }

    // Each warm-up the analyzer's switches ask for passes at once.
    QMetaObject::Connection PassSwitchWaits(QVXGXDlg& screen)
    {
        return QObject::connect(
            &screen.Bridge(), &QVXGXBridge::Posted, &screen,
            [this](unsigned message, qintptr, qintptr seconds)
            {
                if (message == QVXTestController::MSG_SWITCH_WAIT && seconds > 0)
                    m_wall->Advance(std::chrono::seconds(seconds));
            },
            Qt::DirectConnection);
    }

    QMetaObject::Connection m_waits;
    // What the results dialog says of results out of their limits.
    static constexpr const char* CALIBRATION_OUT_OF_LIMITS =
        "Calibración no lograda!\nCambie la línea de muestra y repita la calibración.";

    // Seconds of the simulated patient's breathing so far, across streams.
    double PacketSeconds() const
    {
        return m_simulator->GetPacketsSent() * m_simulator->GetConfig().inputPeriodMs / 1000.0;
    }

    // Waits until the condition holds; a phase of the ramp takes longer
    // than one step's limit, so the wait goes on while the breathing moves.
    bool WaitWhileBreathing(const std::function<bool()>& condition)
    {
        double before = -1.0;
        while (PacketSeconds() > before)
        {
            before = PacketSeconds();
            if (WaitFor(condition))
                return true;
        }
        return false;
    }
    // Until the screen's clock shows the time of the simulated test (both
    // run on the analyzer's packets).
    bool WaitForTestSeconds(QVXGXDlg& screen, double seconds)
    {
        return WaitWhileBreathing([&] { return screen.GetElapsed() >= seconds; });
    }

    // The numbers of a breath-table column, marker rows left out.
    static std::vector<double> BreathColumn(QVXGXDlg& screen, int column)
    {
        std::vector<double> values;
        for (int row = 2; row <= screen.BreathTable()->GetRowCount(); ++row)
        {
            const std::string text = screen.BreathTable()->GetCellText(column, row);
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (!text.empty() && end != text.c_str())
                values.push_back(value);
        }
        return values;
    }

    // Reopened cells against the cells shown live: texts alike, numbers
    // alike within what the stored breath record keeps (gas fractions to
    // four decimals move an uptake by a few mL/min).
    static void ExpectSameTable(const std::vector<std::vector<std::string>>& reopened,
                                const std::vector<std::vector<std::string>>& live)
    {
        ASSERT_EQ(reopened.size(), live.size());
        for (size_t row = 0; row < live.size(); ++row)
        {
            ASSERT_EQ(reopened[row].size(), live[row].size()) << row;
            for (size_t column = 0; column < live[row].size(); ++column)
            {
                const std::string& text = live[row][column];
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || text.find(':') != std::string::npos)
                {
                    EXPECT_EQ(reopened[row][column], text) << row << ", " << column;
                    continue;
                }
                // Stored values are cut, not rounded: one step of the last digit.
                const size_t point = text.find('.');
                const double step =
                    point == std::string::npos ? 1.0 : std::pow(10.0, -double(text.size() - point - 1));
                EXPECT_NEAR(std::strtod(reopened[row][column].c_str(), nullptr), value,
                            std::max(step * 1.01, std::fabs(value) * 0.006))
                    << row << ", " << column;
            }
        }
    }

    // The number in a table of texts under the column heading, in the row
    // named; NaN when there is none.
    static double TableNumber(const std::vector<std::vector<std::string>>& table, const std::string& column,
                              const std::string& row)
    {
        if (table.empty())
            return std::nan("");
        const auto& headings = table.front();
        const auto at = std::find(headings.begin(), headings.end(), column);
        if (at == headings.end())
            return std::nan("");
        for (const auto& texts : table)
            if (!texts.empty() && texts.front() == row)
            {
                const std::string& text = texts[size_t(at - headings.begin())];
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                return end != text.c_str() ? value : std::nan("");
            }
        return std::nan("");
    }

    static std::vector<std::vector<std::string>> TableTexts(const QVXEffortGrid& table)
    {
        std::vector<std::vector<std::string>> rows;
        for (int row = 1; row <= table.GetRowCount(); ++row)
        {
            std::vector<std::string> texts;
            for (int column = 1; column <= table.GetColumnCount(); ++column)
                texts.push_back(table.GetCellText(column, row));
            rows.push_back(texts);
        }
        return rows;
    }

    // Start, rest, the ramp, recovery, as the technician moves the test on
    // with the simulated patient (played speedUp times as fast); the
    // recovery stage's end ends it.
    void RunTheRamp(QVXGXDlg& screen, double speedUp)
    {
        const double restEnd = Scenario::RAMP_REST_SECONDS / speedUp;
        const double peak = (Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS) / speedUp;
        m_simulator->SetScenario(Scenario::FastRampTest(speedUp));
        m_waits = PassSwitchWaits(screen);
        screen.Button(QVXGXDlg::IDC_START)->click();
        ASSERT_TRUE(screen.IsRunning());
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_BIKE_REST);
        ASSERT_TRUE(WaitForTestSeconds(screen, restEnd));
        // The patient breathes some 12 times a minute at rest, and resting
        // breaths are taken as they come (a few at the stream's restarts
        // may be lost, more so on a busy machine).
        EXPECT_GE(screen.GetBreathCount(), 4);
        QVXSaveScreen(screen, "StravoGXProgramRest");

        m_messages.AnswerNext(QVX_IDYES); // go to exercise
        screen.Button(QVXGXDlg::IDC_START_EXERCISE)->click();
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_EXERCISE);
        EXPECT_EQ(screen.GetErgoState(), QVXGXDlg::ERGO_RUNNING);
        // The patient pedals: the ramp leaves its freewheel at once.
        screen.Button(QVXGXDlg::IDC_NEXT_STAGE)->click();
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_BIKE_LAST_STAGE);
        ASSERT_TRUE(WaitForTestSeconds(screen, (restEnd + peak) / 2.0));
        const int rampBreaths = screen.GetBreathCount();
        QVXSaveScreen(screen, "StravoGXProgramRamp");
        ASSERT_TRUE(WaitForTestSeconds(screen, peak));
        // The table and the graph take each breath as it comes.
        EXPECT_GT(screen.GetBreathCount(), rampBreaths);
        EXPECT_EQ(screen.Graph()->GX().breathCount, screen.GetBreathCount());
        QVXSaveScreen(screen, "StravoGXProgramPeak");

        screen.Button(QVXGXDlg::IDC_START_RECOVERY)->click();
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_RECOVERY);
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_BIKE_RECOVERY_LAST);
        ASSERT_TRUE(WaitForTestSeconds(screen, peak + Scenario::RAMP_RECOVERY_SECONDS / speedUp / 2.0));
        QVXSaveScreen(screen, "StravoGXProgramRecovery");
        m_messages.AnswerNext(QVX_IDNO); // the pump stays on
        ASSERT_TRUE(WaitWhileBreathing([&] { return !screen.IsRunning(); }));
        QObject::disconnect(m_waits);
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_ENDED);
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_ENDED);
        QVXSaveScreen(screen, "StravoGXProgramEnded");
    }

    size_t StoredCalibrations(CStravoApp& app)
    {
        std::vector<QVXCalibrationRecord> records;
        app.GetDataStore().LoadCalRecs(app.GetWorkstation().GetKey(), QVXOleDateTime(2000, 1, 1, 0, 0, 0),
                                       QVXOleDateTime(2100, 1, 1, 0, 0, 0), records);
        return records.size();
    }
};
} // namespace

TEST_F(StravoGXProgramTest, TheGasCalibrationRunsOnTheAnalyzerAndAcceptedIsStoredAndLeavesTheScreenReady)
{
    ASSERT_TRUE(m_simulator->IsReady());
    std::unique_ptr<CStravoApp> app = StartProgram("StravoGXProgramTest");
    ASSERT_NE(app, nullptr);
    SetUpCO2SensorAtTheFactory(*app);
    StoreBikeScript(*app);
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = ShowVisitList(*app);
    const size_t calibrationsBefore = StoredCalibrations(*app);

    int resultsShown = 0;
    CalibrateForANewPatient(
        *mainWindow, {"Okafor", "Chidi", "M-7001", QVXVisitInfoAPnl::Male, "03/02/1984", "178", "76"},
        resultsShown, [](QVXGXDlg& screen) { EXPECT_FALSE(screen.Button(QVXGXDlg::IDC_START)->isHidden()); });
    // A new cart's first calibration finds the sample line's delay, which
    // moves the channels' delays beyond the limit: calibrated again, within.
    EXPECT_EQ(resultsShown, 2);
    EXPECT_EQ(StoredCalibrations(*app), calibrationsBefore + 1);
    StopFeeding();
    CloseProgram(app, mainWindow);
    // Known and left for later: the simulated analyzer is neither of the
    // carts the settings page knows (an assertion report: "Can't find
    // QVXAssert." without the report program, its question with it), and
    // its flow offset reads out of range at the automatic zero.
    std::vector<std::string> unexpected = UnexpectedMessages();
    std::erase_if(unexpected,
                  [](const std::string& text)
                  {
                      return text.rfind("Can't find QVXAssert", 0) == 0 || text == "Do you want to abort?" ||
                             text == "Flow offset is out of range." || text == CALIBRATION_OUT_OF_LIMITS;
                  });
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(m_messages.BoxTexts());
}

TEST_F(StravoGXProgramTest, AWholeBikeRampRunsLiveOnTheSimulatedCartAndReopensAsItWasStored)
{
    ASSERT_TRUE(m_simulator->IsReady());
    // The controllers count the test's seconds by the analyzer's packets.
    QVXSetSteadyClock(std::make_shared<QVXAnalyzerPacketClock>(*m_simulator));
    // A quarter of the time: 45 s rest, 150 s ramp to 250 W, 60 s recovery.
    const double speedUp = 4.0;
    QVXCapturedReports reports;
    std::unique_ptr<CStravoApp> app = StartProgram("StravoGXProgramRamp");
    ASSERT_NE(app, nullptr);
    SetUpCO2SensorAtTheFactory(*app);
    StoreBikeScript(*app, speedUp);
    StoreSimulatedBike(*app);
    StartFeeding(*app);
    std::unique_ptr<QDialog> mainWindow = ShowVisitList(*app);

    int resultsShown = 0;
    int breaths = 0;
    std::vector<std::vector<std::string>> breathTable;
    std::vector<std::vector<std::string>> summaryTable;
    CalibrateForANewPatient(
        *mainWindow, {"Lindqvist", "Maja", "M-7002", QVXVisitInfoAPnl::Female, "11/23/1986", "168", "61"},
        resultsShown,
        [&](QVXGXDlg& screen)
        {
            RunTheRamp(screen, speedUp);
            breaths = screen.GetBreathCount();
            // Rest to peak and back, breath by breath: the bike's load
            // (column 2) and the heart rate (column 6).
            const std::vector<double> work = BreathColumn(screen, 2);
            const std::vector<double> heartRate = BreathColumn(screen, 6);
            ASSERT_FALSE(work.empty());
            ASSERT_FALSE(heartRate.empty());
            EXPECT_GT(*std::max_element(work.begin(), work.end()), 200.0);
            // The simulated patient's heart: near his peak at the ramp's end
            // and well down in recovery.
            EXPECT_GT(*std::max_element(heartRate.begin(), heartRate.end()), 170.0);
            EXPECT_LT(heartRate.back(), 150.0);
            breathTable = TableTexts(*screen.BreathTable());
            summaryTable = TableTexts(*screen.SummaryTable());
            for (const auto& [view, name] :
                 {std::pair{QVXGXDlg::VIEW_BREATHS, "StravoGXProgramEndedBreaths"},
                  std::pair{QVXGXDlg::VIEW_SUMMARY, "StravoGXProgramEndedSummary"}})
            {
                screen.Button(QVXGXDlg::IDC_VIEW)->click();
                EXPECT_EQ(screen.GetView(), view);
                QVXSaveScreen(screen, name);
            }
        });
    // A new cart's first calibration finds the sample line's delay, which
    // moves the channels' delays beyond the limit: calibrated again, within.
    EXPECT_EQ(resultsShown, 2);
    EXPECT_GT(breaths, 20);
    // The Rest column is the resting patient's, not the first load's.
    EXPECT_EQ(TableNumber(summaryTable, "Rest", "Work (W)"), 0.0);
    // The simulated patient's uptake at rest, at his threshold and at his
    // peak, within a breath's scatter and what the cart's gas calibration
    // leaves (it reads a few percent high).
    const double restVO2 = TableNumber(summaryTable, "Rest", "VO2 (mL/min)");
    EXPECT_NEAR(restVO2, Scenario::RAMP_REST_VO2, 0.15 * Scenario::RAMP_REST_VO2);
    // The threshold found on the ramp where the patient's CO2 output turns
    // steeper, at the load the bike had then.
    const double thresholdVO2 = Scenario::RampTestAt(Scenario::RampTestThresholdSeconds()).VO2;
    EXPECT_NEAR(TableNumber(summaryTable, "AT", "VO2 (mL/min)"), thresholdVO2, 0.2 * thresholdVO2);
    EXPECT_NEAR(TableNumber(summaryTable, "AT", "Work (W)"),
                Scenario::RampTestWatts(Scenario::RampTestThresholdSeconds()), 30.0);
    EXPECT_NEAR(TableNumber(summaryTable, "V02Max", "VO2 (mL/min)"), Scenario::RampTestPeakVO2(),
                0.15 * Scenario::RampTestPeakVO2());
    const double restRER = TableNumber(summaryTable, "Rest", "RER");
    EXPECT_GE(restRER, 0.75);
    EXPECT_LE(restRER, 0.9);
    StopFeeding();
    CloseProgram(app, mainWindow);

    // Opened again: the stored test for review, breath for breath.
    RunOnReopenedVisit<QVXGXDlg>(
        "StravoGXProgramRampReopened", QVXVisitDlg::IDC_GX_TEST,
        [&](QVXGXDlg& screen)
        {
            ASSERT_TRUE(WaitFor([&] { return screen.GetView() == QVXGXDlg::VIEW_SETTINGS; }));
            EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_ENDED);
            EXPECT_EQ(screen.GetBreathCount(), breaths);
            ExpectSameTable(TableTexts(*screen.BreathTable()), breathTable);
            ExpectSameTable(TableTexts(*screen.SummaryTable()), summaryTable);
            screen.Button(QVXGXDlg::IDC_VIEW)->click();
            QVXSaveScreen(screen, "StravoGXProgramReopened");
        });
    // The technician's two questions, and what the simulated analyzer
    // without a flow-zero valve says at the visit's zero.
    EXPECT_EQ(
        UnexpectedMessages(),
        (std::vector<std::string>{"Flow offset is out of range.", CALIBRATION_OUT_OF_LIMITS,
                                  "Confirm:  Go to Exercise?", "Would you like to turn the pump off?"}));
    // The settings page knows only the two carts' types, and says so at
    // each opening.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>(2, "Unrecognized HardwareType")));
}
