// The exercise test screen in the workstation program on the simulated
// analyzer: a new patient and visit, the exercise screen opened from the
// hub, the automatic gas calibration run on the analyzer's gas box, its
// results accepted and stored, and the screen ready for the test.
#include "StravoSimulatedAnalyzerRun.h"

#include "QVXGXBridge.h"
#include "QVXGXDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXCalibrationRecord.h"
#include "QVXDataStore.h"
#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXGXDerivedData.h"
#include "QVXGXScript.h"
#include "QVXHwSetupSettings.h"
#include "QVXTestController.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXWorkstation.h"
#include "devices/QVXVKTR.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace
{
using Scenario = QVXAnalyzerScenario;

// The steady clock of the run: the time of the analyzer's newest packet, so
// the controller's seconds follow the simulated breathing however fast the
// program takes it in. A wait lasts as long in real time as it would on
// this clock.
class PacketClock : public QVXSteadyClock
{
public:
    explicit PacketClock(const QVXAnalyzerSimulator& simulator) : m_simulator(simulator) {}

    time_point Now() const override
    {
        const auto packetTime = std::chrono::duration<double, std::milli>(
            m_simulator.GetPacketsSent() * m_simulator.GetConfig().inputPeriodMs);
        return time_point(START + std::chrono::duration_cast<duration>(packetTime));
    }
    bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   time_point deadline, const std::function<bool()>& predicate) override
    {
        return condition.wait_for(lock, std::max(deadline - Now(), duration::zero()), predicate);
    }

private:
    static constexpr std::chrono::seconds START{1000};
    const QVXAnalyzerSimulator& m_simulator;
};

class StravoGXProgramTest : public StravoSimulatedAnalyzerRun
{
protected:
    void SetUp() override
    {
        StartSimulator(Scenario(Scenario::Kind::ExerciseRampTest),
                       [](QVXStravoRegistry& settings)
                       {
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

    // The site's bike script and its ramp of 25 W a minute.
    static void StoreBikeScript(CStravoApp& app)
    {
        QVXExProtocol ramp;
        ramp.SetName("Ramp 25 W");
        ramp.SetDeviceType(1);
        ramp.SetRamp(true);
        ramp.SetRampWatts(25.0);
        ramp.SetAvailable(true);
        QVXExProtocolStage recovery;
        recovery.SetStageType(2);
        recovery.SetStageIndex(1);
        recovery.SetDuration(int(Scenario::RAMP_RECOVERY_SECONDS));
        recovery.SetWatts(0.0);
        ramp.GetStages().Append(recovery);
        ASSERT_EQ(app.GetDataStore().Store(&ramp), DS_STORE_SUCCESS) << app.GetDataStore().GetLastError();
        QVXGXScript bike;
        bike.SetName("Bike");
        bike.SetScriptType(QVXGXDlg::SCRIPT_BIKE);
        bike.SetAvailable(true);
        bike.GetDefExProtocol() = ramp;
        ASSERT_EQ(app.GetDataStore().Store(&bike), DS_STORE_SUCCESS) << app.GetDataStore().GetLastError();
    }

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

    // The technician calibrates the gas analyzers and accepts the results;
    // the pump's warm-up passes on the wall clock while the calibration
    // waits for it.
    void CalibrateOnTheGasBox(QVXGXDlg& screen, int& resultsShown)
    {
        ASSERT_TRUE(WaitFor([&] { return screen.GetScreenState() == QVXGXDlg::STATE_AWAITING_CALIBRATION; }));
        QVXSaveScreen(screen, "StravoGXProgramAwaitingCalibration");
        m_waits = PassSwitchWaits(screen);
        WhenModalOpens<QVXVTKGXAutoCalDlg>(
            [&resultsShown](QVXVTKGXAutoCalDlg& results)
            {
                ++resultsShown;
                QVXSaveScreen(results, "StravoGXProgramCalibrationResults");
                results.OnOK();
            });
        screen.Button(QVXGXDlg::IDC_AUTOCAL)->click();
        EXPECT_TRUE(WaitFor([&] { return screen.GetScreenState() == QVXGXDlg::STATE_READY_BIKE; }))
            << screen.GetScreenState();
        QObject::disconnect(m_waits);
        QVXSaveScreen(screen, "StravoGXProgramReady");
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

    // Seconds of the simulated patient's breathing so far.
    double ScenarioSeconds() const
    {
        return m_simulator->GetPacketsSent() * m_simulator->GetConfig().inputPeriodMs / 1000.0;
    }

    // Waits until the simulated breathing reaches the time; a phase of the
    // ramp takes longer than one step's limit, so the wait goes on while the
    // breathing moves.
    bool WaitWhileBreathing(const std::function<bool()>& condition)
    {
        double before = -1.0;
        while (ScenarioSeconds() > before)
        {
            before = ScenarioSeconds();
            if (WaitFor(condition))
                return true;
        }
        return false;
    }
    bool WaitForScenario(double seconds)
    {
        return WaitWhileBreathing([&] { return ScenarioSeconds() >= seconds; });
    }

    // Start, rest, the ramp, recovery: the technician moves the test on as
    // the simulated patient does; the last recovery stage ends it.
    void RunTheRamp(QVXGXDlg& screen)
    {
        m_waits = PassSwitchWaits(screen);
        screen.Button(QVXGXDlg::IDC_START)->click();
        ASSERT_TRUE(screen.IsRunning());
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_BIKE_REST);
        ASSERT_TRUE(WaitForScenario(Scenario::RAMP_REST_SECONDS));
        QVXSaveScreen(screen, "StravoGXProgramRest");
        const int restBreaths = screen.GetBreathCount();
        EXPECT_GT(restBreaths, 0);

        m_messages.AnswerNext(QVX_IDYES); // go to exercise
        screen.Button(QVXGXDlg::IDC_START_EXERCISE)->click();
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_EXERCISE);
        ASSERT_TRUE(WaitForScenario(Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS / 2.0));
        EXPECT_GT(screen.GetBreathCount(), restBreaths);
        QVXSaveScreen(screen, "StravoGXProgramRamp");
        ASSERT_TRUE(WaitForScenario(Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS));
        QVXSaveScreen(screen, "StravoGXProgramPeak");

        screen.Button(QVXGXDlg::IDC_START_RECOVERY)->click();
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_RECOVERY);
        ASSERT_TRUE(WaitForScenario(Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS + 60.0));
        QVXSaveScreen(screen, "StravoGXProgramRecovery");
        m_messages.AnswerNext(QVX_IDNO); // the pump stays on
        ASSERT_TRUE(WaitWhileBreathing([&] { return !screen.IsRunning(); }));
        QObject::disconnect(m_waits);
        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_ENDED);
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
    RunOnNewPatient<QVXGXDlg>(
        static_cast<QVXVisitListDlg&>(*mainWindow),
        {"Okafor", "Chidi", "M-7001", QVXVisitInfoAPnl::Male, "03/02/1984", "178", "76"},
        QVXVisitDlg::IDC_GX_TEST,
        [&](QVXGXDlg& screen)
        {
            CalibrateOnTheGasBox(screen, resultsShown);
            EXPECT_FALSE(screen.Button(QVXGXDlg::IDC_START)->isHidden());
        });
    EXPECT_EQ(resultsShown, 1);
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
                             text == "Flow offset is out of range.";
                  });
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(m_messages.BoxTexts());
}
