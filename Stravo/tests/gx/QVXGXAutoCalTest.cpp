// The exercise screen's gas calibration with the controller's results
// given by the test: the CO2 count, the base of the delay change, the
// screen each script is readied to, and the search of the stored
// calibrations.
#include "QVXGXScreenFixture.h"

#include "QVXFakeInstrument.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXEarlierRunSettings.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXVTKGXCalResultsPnl.h"
#include "QVXVTKGasCalResultsPnl.h"
#include "QVXVTKSpreadSheet.h"

#include <QTest>

#include <atomic>
#include <string>
#include <tuple>

using namespace gxtests;

namespace
{
// A calibration of each gas with the given phase delays and a clean step.
GX_CAL_RESULTS Measured(double o2PhaseDelay, double co2PhaseDelay)
{
    GX_CAL_RESULTS results;
    for (GX_CAL_GAS_RESULT* gas : {&results.o2, &results.co2})
    {
        gas->gain = 2.0;
        gas->firstVolts = 0.8;
        gas->secondVolts = 0.3;
        gas->time2 = 0.4;
        gas->time90 = 1.2;
    }
    results.o2.phaseDelay = o2PhaseDelay;
    results.co2.phaseDelay = co2PhaseDelay;
    return results;
}

// The value a results row shows.
double ShownValue(QVXVTKGXAutoCalDlg& dialog, int panel, int row)
{
    QVXVTKSpreadModel& sheet = dialog.ResultsPanel()->GasPanel(panel)->Results()->Grid()->Sheet();
    sheet.SetCol(1);
    sheet.SetRow(row);
    return QString::fromStdString(sheet.GetText()).replace(',', '.').toDouble();
}

// The cart's instruments for a calibration: an analyzer set up in the
// factory and a gas-calibration box whose valves are kept in a state the
// test reads after the box is gone.
struct CalCartState
{
    std::atomic<bool> calGasOpen{false};
};

class CalCartInstrument : public QVXFakeInstrument
{
public:
    CalCartInstrument(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index,
                      std::shared_ptr<CalCartState> state)
        : QVXFakeInstrument(type, port, index), m_state(std::move(state)), m_box(index != 0)
    {
    }
    bool HasSwitch(int switchId) const override
    {
        return m_box && (switchId == IOSW_CPXCalGas || switchId == IOSW_CPXRefGas);
    }
    bool SetSwitch(int switchId, bool on) override
    {
        if (m_box && switchId == IOSW_CPXCalGas)
            m_state->calGasOpen = on;
        return QVXFakeInstrument::SetSwitch(switchId, on);
    }
    void ResetSwitches() override
    {
        if (m_box)
            m_state->calGasOpen = false;
    }
    QVXOleDateTime GetDevSpecDateTime(int) const override { return QVXOleDateTime(2026, 1, 5, 10, 0, 0); }

private:
    std::shared_ptr<CalCartState> m_state;
    bool m_box;
};

QVXCalibrationRecord GasCalibration(int hardwareId, double o2Response)
{
    const QVXOleDateTime at(2026, 12, 14, 8, 0, 0);
    QVXCalibrationRecord record;
    QVXHardware hardware;
    hardware.SetHardwareID(uint8_t(hardwareId));
    record.SetHardware(hardware);
    record.SetCalibrationDateTime(at);
    record.SetO2CO2CalTime(at);
    record.SetO2Response(o2Response);
    return record;
}
} // namespace

// The count divides by the CO2 reading's distance from the volts the
// results' flag chooses: on those volts, as without a gain, it is 1.
TEST_F(GXScreenTest, TheCO2CountIsOneOnTheChosenVoltsOrWithoutAGain)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    struct Case
    {
        bool referenceFirst;
        double co2Volts;
        double gain;
        double count;
    };
    // Without an analyzer its calibration volts read 0: a count worked
    // out is 0.
    const Case cases[] = {
        {true, 0.8, 2.0, 1.0},  {false, 0.3, 2.0, 1.0}, {true, 0.3, 2.0, 0.0},
        {false, 0.8, 2.0, 0.0}, {true, 0.3, 0.0, 1.0},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << entry.referenceFirst << " " << entry.co2Volts << " " << entry.gain);
        calibration = QVXCalibrationRecord();
        std::unique_ptr<GXScreen> screen = Open();
        screen->UseCalibrationController(boss);
        screen->calResults = Measured(0.6, 0.6);
        screen->calResults->referenceFirst = entry.referenceFirst;
        screen->calResults->co2.gain = entry.gain;
        screen->calSetupValues.co2Volts = entry.co2Volts;
        screen->autoCalAnswer = QVXVTKGXAutoCalDlg::RESULT_OK;
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
        ASSERT_EQ(screen->GetCalRecords().size(), 1u);
        EXPECT_DOUBLE_EQ(calibration.GetCO2CalCount(), entry.count);
    }
}

// A technician who retries measures the next delay change against the
// delays just measured, not against those before the first calibration.
TEST_F(GXScreenTest, RetryTakesTheNewPhaseDelaysAsTheBaseOfTheNextDelayChange)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    std::unique_ptr<GXScreen> screen = Open();
    screen->UseCalibrationController(boss);
    std::vector<std::pair<double, double>> changes;
    int answer = QVXVTKGXAutoCalDlg::RESULT_RETRY;
    screen->autoCal = [&](QVXVTKGXAutoCalDlg& dialog)
    {
        dialog.OnInitDialog();
        changes.push_back({ShownValue(dialog, 0, 4), ShownValue(dialog, 1, 4)});
        return answer;
    };
    screen->calResults = Measured(0.65, 0.6);
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
    // The retried calibration (this hardware has no factory set-up, so the
    // test reports its end as the controller would).
    answer = QVXVTKGXAutoCalDlg::RESULT_OK;
    screen->calResults = Measured(0.7, 0.62);
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0].first, 0.65, 1e-9);
    EXPECT_NEAR(changes[0].second, 0.6, 1e-9);
    EXPECT_NEAR(changes[1].first, 0.05, 1e-9);
    EXPECT_NEAR(changes[1].second, 0.02, 1e-9);
    EXPECT_EQ(screen->GetCalRecords().size(), 1u);
    EXPECT_DOUBLE_EQ(calibration.GetO2PhaseDelay(), 0.7);
}

// The gases typed before Retry are the cart's cylinders, kept as chosen even
// where they equal the program's defaults, so a later default never
// replaces them.
TEST_F(GXScreenTest, GasesTypedBeforeRetryStayChoicesAtTheirDefaults)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    std::unique_ptr<GXScreen> screen = Open();
    screen->UseCalibrationController(boss);
    // The gases the calibration ran with: the settings' defaults.
    QVXGXCalTestController::GX_CAL_SETUP gases;
    gases.referenceO2Percent = settings.GXCalibration.RefO2Pct;
    gases.referenceCO2Percent = settings.GXCalibration.RefCO2Pct;
    gases.calibrationO2Percent = settings.GXCalibration.CalO2Pct;
    gases.calibrationCO2Percent = settings.GXCalibration.CalCO2Pct;
    screen->CalController()->CopyCalSetup(&gases, nullptr);
    int answer = QVXVTKGXAutoCalDlg::RESULT_RETRY;
    screen->autoCal = [&](QVXVTKGXAutoCalDlg& dialog)
    {
        dialog.OnInitDialog();
        EXPECT_DOUBLE_EQ(dialog.GetInputVal(2, 1), 12.0);
        return answer;
    };
    screen->calResults = Measured(0.65, 0.6);
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
    answer = QVXVTKGXAutoCalDlg::RESULT_CANCELLED;
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
    settings.Store();
    QVXStravoRegistry restarted;
    restarted.Load();
    restarted.Store();
    for (const char* name : {"RefO2Pct", "RefCO2Pct", "CalO2Pct", "CalCO2Pct"})
        EXPECT_TRUE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\Stravo\\GXDlg\\Calibration", name)) << name;
}

namespace
{
// The text a results row shows, blanks trimmed.
std::string ShownText(QVXVTKGXAutoCalDlg& dialog, int panel, int row)
{
    QVXVTKSpreadModel& sheet = dialog.ResultsPanel()->GasPanel(panel)->Results()->Grid()->Sheet();
    sheet.SetCol(1);
    sheet.SetRow(row);
    return QString::fromStdString(sheet.GetText()).trimmed().replace(',', '.').toStdString();
}

// An analyzer set up at the factory with the given gas delays; no
// gas-calibration box answers beside it.
class FactoryAnalyzer : public QVXFakeInstrument
{
public:
    FactoryAnalyzer(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index, double o2Delay, double co2Delay)
        : QVXFakeInstrument(type, port, index), m_o2Delay(o2Delay), m_co2Delay(co2Delay)
    {
    }
    bool HasSwitch(int) const override { return false; }
    QVXOleDateTime GetDevSpecDateTime(int) const override { return QVXOleDateTime(2026, 1, 5, 10, 0, 0); }
    double GetDevSpecDouble(int id) const override
    {
        return id == 3007 ? m_o2Delay : id == 4007 ? m_co2Delay : 0.0;
    }
    // The sensors' serial numbers.
    std::string GetDevSpecString(int id) const override
    {
        return id == 3010 ? "O2-OWN" : id == 4013 ? "CO2-OWN" : std::string();
    }

private:
    double m_o2Delay;
    double m_co2Delay;
};
} // namespace

// The first calibration after a start judges its delay change against the
// unit's last calibration (its own sensors', not another unit's of the same
// type), else the delays set up at its factory; with neither the change is
// empty and not judged, never measured from 0.
TEST_F(GXScreenTest, TheDelayChangeComparesWithTheLastCalibrationElseTheFactorySetUp)
{
    QVXCalibrationDefaultsRecord limits;
    for (auto [low, high] : {std::pair{&limits.O2GainL, &limits.O2GainU},
                             {&limits.O2OffsetL, &limits.O2OffsetU},
                             {&limits.O2PhaseDelayL, &limits.O2PhaseDelayU},
                             {&limits.O2ResponseL, &limits.O2ResponseU},
                             {&limits.CO2GainL, &limits.CO2GainU},
                             {&limits.CO2OffsetL, &limits.CO2OffsetU},
                             {&limits.CO2PhaseDelayL, &limits.CO2PhaseDelayU},
                             {&limits.CO2ResponseL, &limits.CO2ResponseU},
                             {&limits.CO2CalCountL, &limits.CO2CalCountU}})
    {
        *low = -1000.0;
        *high = 1000.0;
    }
    limits.O2DelayChangeL = limits.CO2DelayChangeL = -0.5;
    limits.O2DelayChangeU = limits.CO2DelayChangeU = 0.5;
    context.calibrationDefaults = &limits;
    QVXHardware analyzer;
    analyzer.SetHardwareID(49);
    workstation.SetHardware(analyzer);

    struct Case
    {
        const char* what;
        double factoryO2, factoryCO2; // 0: none set up
        // Newest first; each of this unit's sensors or another's.
        std::vector<std::tuple<double, double, bool>> stored;
        const char* changeO2;
        const char* changeCO2;
        bool failed;
    };
    // Each case measures 0.75 s for O2 and 0.70 s for CO2.
    const Case cases[] = {
        {"a fresh data home: the factory's", 0.60, 0.59, {}, "0.15", "0.11", false},
        {"the last calibration's",
         0.60,
         0.59,
         {{0.72, 0.66, true}, {0.10, 0.10, true}},
         "0.03",
         "0.04",
         false},
        {"the last calibration's, far off", 0.60, 0.59, {{0.10, 0.10, true}}, "0.65", "0.60", true},
        {"this unit's, not a swapped one's",
         0.60,
         0.59,
         {{0.10, 0.10, false}, {0.72, 0.66, true}},
         "0.03",
         "0.04",
         false},
        {"only another unit's: the factory's", 0.60, 0.59, {{0.72, 0.66, false}}, "0.15", "0.11", false},
        {"neither", 0.0, 0.0, {}, "", "", false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        QVXVKTRBoss boss(
            [&entry](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR> {
                return std::make_unique<FactoryAnalyzer>(type, port, index, entry.factoryO2,
                                                         entry.factoryCO2);
            });
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(49), HARDWARE_COM_PORT_USB), 0);
        context.hardware = &boss;
        std::unique_ptr<GXScreen> screen = Open();
        for (const auto& [o2, co2, own] : entry.stored)
        {
            QVXCalibrationRecord record = GasCalibration(49, 0.8);
            record.SetO2PhaseDelay(o2);
            record.SetCO2PhaseDelay(co2);
            record.SetO2SerialNum(own ? "O2-OWN" : "O2-SWAPPED");
            record.SetCO2SerialNum(own ? "CO2-OWN" : "CO2-SWAPPED");
            screen->CalRecords().push_back(record);
        }
        // AutoCal takes the delays to compare with; the calibration itself
        // is the test's, as the box is not there.
        screen->UseCalibrationController(boss);
        screen->OnAutoCal();
        std::vector<std::string> changes;
        bool failed = false;
        screen->autoCal = [&](QVXVTKGXAutoCalDlg& dialog)
        {
            dialog.OnInitDialog();
            changes = {ShownText(dialog, 0, 4), ShownText(dialog, 1, 4)};
            failed = dialog.Failed();
            return int(QVXVTKGXAutoCalDlg::RESULT_CANCELLED);
        };
        screen->calResults = Measured(0.75, 0.70);
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
        EXPECT_EQ(changes, (std::vector<std::string>{entry.changeO2, entry.changeCO2}));
        EXPECT_EQ(failed, entry.failed);
        screen->OnBack();
        context.hardware = nullptr;
    }
}

// An accepted calibration readies the screen for its script's test; a
// canopy's fan speed is set first.
TEST_F(GXScreenTest, AnAcceptedCalibrationReadiesEachScriptAndACanopyAfterItsFanSpeed)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    struct Case
    {
        int scriptType;
        int state;
        bool fanSpeed;
    };
    const Case cases[] = {
        {QVXGXDlg::SCRIPT_BIKE, QVXGXDlg::STATE_READY_BIKE, false},
        {QVXGXDlg::SCRIPT_METABOLIC, QVXGXDlg::STATE_READY_METABOLIC, false},
        {QVXGXDlg::SCRIPT_CANOPY, QVXGXDlg::STATE_READY_CANOPY, true},
        {QVXGXDlg::SCRIPT_DIRECT_CONNECT, QVXGXDlg::STATE_READY_DIRECT_CONNECT, false},
        {QVXGXDlg::SCRIPT_TREADMILL, QVXGXDlg::STATE_READY_TREADMILL, false},
        {QVXGXDlg::SCRIPT_OTHER, QVXGXDlg::STATE_READY_OTHER, false},
        // No script: reported, and the screen still awaits the calibration.
        {QVXGXDlg::SCRIPT_NONE, QVXGXDlg::STATE_AWAITING_CALIBRATION, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.scriptType);
        std::unique_ptr<GXScreen> screen = Open(entry.scriptType);
        screen->UseCalibrationController(boss);
        screen->autoCalAnswer = QVXVTKGXAutoCalDlg::RESULT_OK;
        std::vector<int> states;
        QObject::connect(screen.get(), &QVXGXDlg::StateShown, [&](int state) { states.push_back(state); });
        screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
        EXPECT_EQ(screen->GetScreenState(), entry.state);
        EXPECT_FALSE(screen->IsCalibrating());
        if (entry.fanSpeed)
        {
            // Run while nothing was ready yet, then the canopy's state.
            ASSERT_EQ(screen->modalRuns.size(), 1u);
            EXPECT_EQ(screen->modalRuns[0].first, "QVXFanSpeedDlg");
            EXPECT_NE(screen->modalRuns[0].second, QVXGXDlg::STATE_READY_CANOPY);
            EXPECT_EQ(states, std::vector<int>{QVXGXDlg::STATE_READY_CANOPY});
        }
        else
            EXPECT_TRUE(screen->modalRuns.empty());
    }
    const std::vector<std::string> reported = reports.Messages();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "Invalid script type 5"), 1);
}

// The last gas calibration of this analyzer from an index on: one with a
// date, of this analyzer's type, whose gases were calibrated at that date,
// and with (or without) an O2 response.
TEST_F(GXScreenTest, TheLastGasCalibrationIsSoughtFromAnIndexAmongThisAnalyzersGasCalibrations)
{
    QVXHardware analyzer;
    analyzer.SetHardwareID(49);
    workstation.SetHardware(analyzer);
    std::unique_ptr<GXScreen> screen = Open();
    std::vector<QVXCalibrationRecord>& records = screen->CalRecords();

    struct Defect
    {
        const char* name;
        std::function<void(QVXCalibrationRecord&)> spoil;
    };
    const Defect defects[] = {
        {"none", [](QVXCalibrationRecord&) {}},
        {"no date", [](QVXCalibrationRecord& record) { record.SetCalibrationDateTime(QVXOleDateTime()); }},
        {"another analyzer",
         [](QVXCalibrationRecord& record)
         {
             QVXHardware other;
             other.SetHardwareID(32);
             record.SetHardware(other);
         }},
        {"gases never calibrated",
         [](QVXCalibrationRecord& record) { record.SetO2CO2CalTime(QVXOleDateTime()); }},
        {"gases calibrated at another time",
         [](QVXCalibrationRecord& record) { record.SetO2CO2CalTime(QVXOleDateTime(2026, 12, 14, 7, 0, 0)); }},
    };
    for (const Defect& defect : defects)
    {
        QVXCalibrationRecord spoiled = GasCalibration(49, 0.8);
        defect.spoil(spoiled);
        records = {spoiled, GasCalibration(49, 0.8)};
        EXPECT_EQ(screen->FindCalRecord(true, 0), std::string(defect.name) == "none" ? 0 : 1) << defect.name;
    }

    // Without an O2 response (a failed one), with one, without one.
    records = {GasCalibration(49, 0.0), GasCalibration(49, 0.8), GasCalibration(49, -0.1)};
    struct Search
    {
        bool positive;
        int first;
        int found;
    };
    const Search searches[] = {{true, 0, 1},  {false, 0, 0},  {false, 1, 2}, {true, 2, -1},
                               {true, 3, -1}, {false, 3, -1}, {true, 4, -1}};
    for (const Search& search : searches)
        EXPECT_EQ(screen->FindCalRecord(search.positive, search.first), search.found)
            << search.positive << " from " << search.first;
    records.clear();
    EXPECT_EQ(screen->FindCalRecord(true, 0), -1);
}

// A lost connection while the gases are calibrated is shown; the
// calibration goes on to its results.
TEST_F(GXScreenTest, ACommunicationErrorDuringACalibrationIsShownAndTheCalibrationGoesOn)
{
    QVXVKTRBoss boss;
    context.hardware = &boss;
    std::unique_ptr<GXScreen> screen = Open();
    screen->UseCalibrationController(boss);
    screen->autoCalAnswer = QVXVTKGXAutoCalDlg::RESULT_OK;
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP1, 25);
    for (int code : {QVXGXDlg::STATUS_TIMED_OUT, QVXGXDlg::STATUS_COMMUNICATION_ERROR})
    {
        const size_t boxes = messages.BoxTexts().size();
        screen->Post(code, 0);
        EXPECT_EQ(messages.BoxTexts().size(), boxes + 1) << code;
        EXPECT_EQ(PromptLine(*screen, 0), "Performing AutoCal") << code;
        EXPECT_FALSE(screen->IsRunning());
    }
    screen->Post(QVXGXDlg::STATUS_CALIBRATION_STEP2, 16);
    EXPECT_EQ(screen->GetCalRecords().size(), 1u);
    EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_READY_BIKE);
}

// Escape in the middle of a gas calibration asks first, No (the default)
// keeping it; answered Yes, it leaves the screen as the end of a
// calibration does: the worker stopped, the valves shut and the
// gas-calibration box let go.
TEST_F(GXScreenTest, LeavingTheScreenDuringACalibrationAsksAndThenEndsIt)
{
    auto state = std::make_shared<CalCartState>();
    QVXVKTRBoss boss(
        [state](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR>
        { return std::make_unique<CalCartInstrument>(type, port, index, state); });
    ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(49), HARDWARE_COM_PORT_USB), 0);
    context.hardware = &boss;
    std::unique_ptr<GXScreen> screen = Open();
    ASSERT_FALSE(screen->Button(QVXGXDlg::IDC_AUTOCAL)->isHidden());
    screen->Button(QVXGXDlg::IDC_AUTOCAL)->click();
    ASSERT_TRUE(screen->IsCalibrating());
    ASSERT_NE(screen->CalController(), nullptr);
    ASSERT_NE(boss.GetDevice(1), nullptr);
    // Mid-way: the calibration gas flows.
    boss.SetSwitch(IOSW_CPXCalGas, true);
    ASSERT_TRUE(state->calGasOpen);

    const std::string question = "A calibration is running. Stop it and leave this screen?";
    const size_t before = messages.BoxTexts().size();
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    ASSERT_EQ(messages.BoxTexts().size(), before + 1);
    EXPECT_EQ(messages.BoxTexts().back(), question);
    // The worker goes on with its valves as its steps say.
    EXPECT_TRUE(screen->IsCalibrating());
    EXPECT_NE(screen->CalController()->GetThreadState(), QVXTestController::THREAD_ENDED);
    EXPECT_NE(boss.GetDevice(1), nullptr);

    messages.AnswerNext(QVX_IDYES);
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    ASSERT_EQ(messages.BoxTexts().size(), before + 2);
    EXPECT_EQ(messages.BoxTexts().back(), question);
    EXPECT_FALSE(screen->IsCalibrating());
    EXPECT_EQ(screen->CalController()->GetThreadState(), QVXTestController::THREAD_ENDED);
    EXPECT_FALSE(state->calGasOpen);
    EXPECT_EQ(boss.GetDevice(1), nullptr);
}
