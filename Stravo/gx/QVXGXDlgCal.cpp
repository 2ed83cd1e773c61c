// The automatic gas calibration of the gas-exchange test screen.
#include "QVXGXDlg.h"

#include "QVXGXStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXAssert.h"
#include "QVXCalibrationDefaultsRecord.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXFanSpeedDlg.h"
#include "QVXGXCalTestController.h"
#include "QVXStravoGXTestController.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXWaitCursor.h"
#include "QVXWorkstation.h"
#include "devices/QVXVKTR.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Runs the gas calibration from the operator's request to a stored record and the screen state
// that follows. OnAutoCal settles which earlier delays the new ones are compared with, and
// StartAutoCal prepares the hardware and posts the first command to the calibration controller.
// OnCalibrationStep then takes the controller's reports, posting the second command after the
// first step and opening the results after the second. ShowAutoCalResults works out the figures,
// shows them with their limits, and either runs again, gives up or fills and stores the
// calibration record. The cal box index, the calibrating flag and the two earlier delays are
// shared by these methods, and OnAutoCalDone releases the hardware before the screen moves on.
constexpr int MAIN_DEVICE = 0;
constexpr int HARDWARE_GAS_CAL_BOX = 37;
constexpr int SETUP_CO2_SETUP_DATE = 4000;
constexpr int SETUP_O2_SERIAL = 3010;
constexpr int SETUP_CO2_SERIAL = 4013;
constexpr int SETUP_CO2_HI_REF_DIM_V = 4016;
constexpr int SETUP_CO2_HI_CAL_V = 4017;
constexpr int SETUP_O2_HI_PHASE_DELAY = 3007;
constexpr int SETUP_CO2_HI_PHASE_DELAY = 4007;
constexpr int DECIMALS = 2;
// No delay to compare a calibration's with: its change is not judged.
constexpr double NO_DELAY = std::numeric_limits<double>::quiet_NaN();

// Zero, negative, infinite and NaN delays all become NO_DELAY, so a caller needs just one isnan
// test. For example 0.85 stays 0.85, while an unset 0.0 turns into NaN.
double KnownDelay(double seconds)
{
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : NO_DELAY;
}

QVXOleDateTime LocalNow()
{
    // A std::tm counts years from 1900 and months from zero, so tm_year 124 with tm_mon 2 becomes
    // March 2024.
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

bool Valid(const QVXOleDateTime& time)
{
    return time.GetStatus() == QVXOleDateTime::Status::Valid;
}
} // namespace

// Picks the base for the delay change and then starts the first run. A retry goes straight to
// StartAutoCal instead, because coming through here would replace the base it has just set.
void QVXGXDlg::OnAutoCal()
{
    QVXWaitCursor wait;
    if (m_pGXController != nullptr)
        m_pGXController->StopThread();
    // The delays a calibration's change is judged against: the unit's last
    // calibration, else the delays set up at its factory. The channels' own
    // delays are no base: a program just started has applied none yet.
    m_dO2Before = NO_DELAY;
    // Both bases are cleared first, so that a value left by an earlier calibration can't survive
    // when neither a record nor the analyzer supplies one.
    m_dCO2Before = NO_DELAY;
    QVXVKTRBoss* boss = m_context.hardware;
    const bool analyzer = boss != nullptr && boss->GetDevice(MAIN_DEVICE) != nullptr;
    // Another unit of the same type (a swapped analyzer) has delays of its
    // own: only a calibration of these very sensors is this unit's.
    const std::string o2Serial =
        analyzer ? boss->GetDevSpecString(MAIN_DEVICE, SETUP_O2_SERIAL) : std::string();
    const std::string co2Serial =
        analyzer ? boss->GetDevSpecString(MAIN_DEVICE, SETUP_CO2_SERIAL) : std::string();
    // Starts from the front of the list, where ShowAutoCalResults inserts new records, so the
    // latest one added there is met first.
    int last = FindCalRecord(true, 0);
    // The test for a negative index must come first, since it guards the list access. Searching
    // from last + 1 is fine at the end of the list too: FindCalRecord then returns -1 and the loop
    // stops.
    while (last >= 0 && (m_arrCalRecords[size_t(last)].GetO2SerialNum() != o2Serial ||
                         m_arrCalRecords[size_t(last)].GetCO2SerialNum() != co2Serial))
        last = FindCalRecord(true, last + 1);
    if (last >= 0)
    {
        m_dO2Before = KnownDelay(m_arrCalRecords[size_t(last)].GetO2PhaseDelay());
        m_dCO2Before = KnownDelay(m_arrCalRecords[size_t(last)].GetCO2PhaseDelay());
    }
    if (analyzer)
    {
        // The two gases fall back separately: a record with a usable O2 delay but a CO2 delay of
        // zero keeps its O2 value and takes just the CO2 one from the analyzer's setup.
        if (std::isnan(m_dO2Before))
            m_dO2Before = KnownDelay(boss->GetDevSpecDouble(MAIN_DEVICE, SETUP_O2_HI_PHASE_DELAY));
        if (std::isnan(m_dCO2Before))
            m_dCO2Before = KnownDelay(boss->GetDevSpecDouble(MAIN_DEVICE, SETUP_CO2_HI_PHASE_DELAY));
    }
    StartAutoCal();
}

// Shared by the first run and a retry. It returns once the command is posted, and the outcome
// arrives later through OnCalibrationStep. The calibrating flag is set after the checks have
// passed, so a refused start leaves it untouched.
void QVXGXDlg::StartAutoCal()
{
    QVXVKTRBoss* boss = m_context.hardware;
    if (boss == nullptr)
        return;
    boss->DeactivateAllChannels();
    if (!Valid(boss->GetDevSpecDateTime(MAIN_DEVICE, SETUP_CO2_SETUP_DATE)))
    {
        QVXMessageBox(QVXGXLoadString(IDS_GX_NO_FACTORY_SETUP), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    // A negative index means that no box is attached. After a retry the index is still set and the
    // same box is used again, because the retry path doesn't go through
    // ReleaseCalibrationHardware.
    if (m_nCalBoxDevice < 0)
    {
        m_nCalBoxDevice = boss->AttachDevice(HARDWARE_TYPE(HARDWARE_GAS_CAL_BOX), HARDWARE_COM_PORT_USB);
        if (m_nCalBoxDevice >= 0 && !boss->ConnectDevice(m_nCalBoxDevice))
        {
            // An attached box that won't connect is let go again and the index reset, so the next
            // start makes a new attempt.
            boss->DetachDevice(m_nCalBoxDevice);
            m_nCalBoxDevice = -1;
        }
    }
    if (m_pCalController == nullptr)
        m_pCalController = std::make_unique<QVXGXCalTestController>(boss, &m_bridge);
    // Whether a run is possible is decided by the two gas switches, not by the box index, so a
    // failed attach or connect above shows up here as a missing switch unless the switches are
    // there anyway.
    if (!boss->HasSwitch(IOSW_CPXCalGas) || !boss->HasSwitch(IOSW_CPXRefGas))
    {
        QVXMessageBox(QVXGXLoadString(IDS_GX_NO_CAL_BOX), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    m_bCalibrating = true;
    m_pCalController->StartThread();
    QVXGXCalTestController::GX_CAL_SETUP setup;
    setup.mainPowerWarmUp = false;
    setup.pumpWarmUp = true;
    setup.referenceIsRoomAir = false;
    setup.useSpanGas = false;
    setup.pumpOff = false;
    setup.deviceIndex = m_nCalBoxDevice;
    // Without settings the four percentages keep the values that GX_CAL_SETUP starts with.
    if (const QVXStravoRegistry* settings = m_context.settings)
    {
        setup.referenceO2Percent = settings->GXCalibration.RefO2Pct;
        setup.calibrationO2Percent = settings->GXCalibration.CalO2Pct;
        setup.referenceCO2Percent = settings->GXCalibration.RefCO2Pct;
        setup.calibrationCO2Percent = settings->GXCalibration.CalCO2Pct;
    }
    // The setup is handed over before the command is posted, so that the controller's thread finds
    // the gas percentages in place when it takes up the command.
    m_pCalController->CopyCalSetup(&setup, nullptr);
    m_pCalController->PostThreadCommand(QVXGXCalTestController::COMMAND_CALIBRATE, 0);
}

// Handles the controller's reports for both steps. A failure in either one ends the calibration;
// otherwise the start of the first step clears the screen, its success posts the second command,
// and success of the second opens the results.
void QVXGXDlg::OnCalibrationStep(int code, int parameter)
{
    if (parameter == QVXTestController::PARAM_FAILED)
    {
        QVXMessageBox(QVXGXLoadString(IDS_GX_CALIBRATION_FAILED), QVX_MB_OK, QVX_MB_ICONNONE);
        OnAutoCalDone(false);
        return;
    }
    if (code == STATUS_CALIBRATION_STEP1 && parameter == QVXTestController::PARAM_UNDER_WAY)
    {
        m_screenState = 0;
        for (int id : {int(IDC_VIEW), int(IDC_BACK), int(IDC_AUTOCAL), int(IDC_START), int(IDC_END),
                       int(IDC_START_EXERCISE), int(IDC_START_RECOVERY), int(IDC_NEXT_STAGE), int(IDC_EVENT),
                       int(IDC_PAUSE), int(IDC_CONFIG_NAME), int(IDC_CLOCK)})
            ShowControl(id, false);
        ShowControl(IDC_PROMPT, true);
        SetStatusLineById(IDS_GX_PERFORMING_AUTOCAL, false, IDC_PROMPT);
        return;
    }
    // Past this point there are just successes to act on, so a report that the second step is
    // under way is ignored here.
    if (parameter != QVXTestController::PARAM_SUCCEEDED || m_pCalController == nullptr)
        return;
    if (code == STATUS_CALIBRATION_STEP2)
    {
        ShowAutoCalResults();
        return;
    }
    // The first step done: the CO2 analyzer is checked with its source
    // dimmed against the calibration gas.
    QVXGXCalTestController::GX_CAL_SETUP setup;
    // The percentages are read back from the controller rather than from the settings, so the
    // check works with the same gas values as the step before it.
    m_pCalController->CopyCalSetup(nullptr, &setup);
    QVXGXCalTestController::GX_CHECK_SETUP check;
    check.mainPowerWarmUp = true;
    check.pumpWarmUp = true;
    check.o2ZeroSolenoid = true;
    check.pumpOff = false;
    check.o2Percent = setup.calibrationO2Percent;
    check.co2Percent = setup.calibrationCO2Percent;
    if (m_context.hardware != nullptr)
        check.dimmingVolts = m_context.hardware->GetDevSpecDouble(MAIN_DEVICE, SETUP_CO2_HI_REF_DIM_V);
    m_pCalController->CopyCheckSetup(&check, nullptr);
    m_pCalController->PostThreadCommand(QVXGXCalTestController::COMMAND_DIMMING_REFERENCE, 0);
}

int QVXGXDlg::RunAutoCalDialog(QVXVTKGXAutoCalDlg& dialog)
{
    return dialog.exec();
}

// Collects the results of both steps: the gains, offsets, times and recorded points of the first,
// and the dimmed-source voltages of the second. The controller is used without a test, so the
// caller must have made sure that it exists.
void QVXGXDlg::ReadCalResults(GX_CAL_RESULTS& results, QVXGXCalValues& setupValues) const
{
    m_pCalController->GetCalResults(results);
    m_pCalController->GetCheckValues(setupValues);
}

void QVXGXDlg::RunModal(QVXTouchPage& page)
{
    page.exec();
}

// Runs after both steps have succeeded. The figures are computed once, before the dialog opens,
// and the same values are shown, used as the base of a retry and written to the record.
void QVXGXDlg::ShowAutoCalResults()
{
    QVXVKTRBoss* boss = m_context.hardware;
    if (m_pCalController == nullptr || boss == nullptr)
        return;
    QVXVTKGXAutoCalDlg dialog(this);
    // The thread is stopped before the results are read, so they can't change while they are being
    // collected. A retry starts it again in StartAutoCal.
    m_pCalController->StopThread();
    QVXGXCalTestController::GX_CAL_SETUP setup;
    m_pCalController->CopyCalSetup(nullptr, &setup);
    dialog.SetupInputSpread(2, 2);
    dialog.SetInputColHdr(1, QVXGXLoadString(IDS_GX_O2_PERCENT).c_str());
    dialog.SetInputColHdr(2, QVXGXLoadString(IDS_GX_CO2_PERCENT).c_str());
    dialog.SetInputRowHdr(1, QVXGXLoadString(IDS_GX_REFERENCE_GAS).c_str());
    dialog.SetInputRowHdr(2, QVXGXLoadString(IDS_GX_CALIBRATION_GAS).c_str());
    // Row 1 is the reference gas and row 2 the calibration gas; column 1 is O2 and column 2 CO2.
    // The retry branch reads the cells back by the same positions, so both places must change
    // together.
    dialog.SetInputVal(1, 1, DECIMALS, setup.referenceO2Percent);
    dialog.SetInputVal(1, 2, DECIMALS, setup.referenceCO2Percent);
    dialog.SetInputVal(2, 1, DECIMALS, setup.calibrationO2Percent);
    dialog.SetInputVal(2, 2, DECIMALS, setup.calibrationCO2Percent);

    GX_CAL_RESULTS results;
    QVXGXCalValues dimmed;
    ReadCalResults(results, dimmed);
    dialog.SetCalTime(LocalNow());
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    boss->GetEnvironment(temperature, pressure, humidity);
    // The undimmed CO2 voltage to compare with: the first reading if the reference gas came first,
    // otherwise the second.
    const double chosen = results.referenceFirst ? results.co2.firstVolts : results.co2.secondVolts;
    const double product = (dimmed.co2Volts - chosen) * results.co2.gain;
    // The factory calibration voltage divided by the voltage change from dimming times the gain.
    // With 1.5 V dimmed, 1.0 V chosen and a gain of 8 the product is 4, so a factory value of 2
    // gives 0.5. A product of exactly zero gives 1.0 instead of a division by zero.
    const double co2CalCount =
        product == 0.0 ? 1.0 : boss->GetDevSpecDouble(MAIN_DEVICE, SETUP_CO2_HI_CAL_V) / product;
    const double o2PhaseDelay = results.o2.phaseDelay;
    // The response time is the span between two marks on the gas curve, so it doesn't include the
    // delay before the first: marks at 0.80 and 0.95 give 0.15.
    const double o2Response = results.o2.time90 - results.o2.time2;
    const double co2PhaseDelay = results.co2.phaseDelay;
    const double co2Response = results.co2.time90 - results.co2.time2;

    // Stands in when no limits are configured. It has to be declared outside the conditional
    // expression, since limits is a reference that is used until the end of the method.
    QVXCalibrationDefaultsRecord none;
    const QVXCalibrationDefaultsRecord& limits =
        m_context.calibrationDefaults != nullptr ? *m_context.calibrationDefaults : none;
    const std::string o2Serial = boss->GetDevSpecString(MAIN_DEVICE, SETUP_O2_SERIAL);
    const std::string co2Serial = boss->GetDevSpecString(MAIN_DEVICE, SETUP_CO2_SERIAL);
    dialog.SetupPanel(0, o2Serial.c_str(), 5, true, true);
    dialog.SetSpreadRow(0, 1, QVXGXLoadString(IDS_GX_GAIN).c_str(), DECIMALS, results.o2.gain, limits.O2GainL,
                        limits.O2GainU);
    dialog.SetSpreadRow(0, 2, QVXGXLoadString(IDS_GX_OFFSET).c_str(), DECIMALS, results.o2.offset,
                        limits.O2OffsetL, limits.O2OffsetU);
    dialog.SetSpreadRow(0, 3, QVXGXLoadString(IDS_GX_PHASE_DELAY).c_str(), DECIMALS, o2PhaseDelay,
                        limits.O2PhaseDelayL, limits.O2PhaseDelayU);
    // The change is signed: a delay of 0.90 after an earlier 0.85 shows 0.05, and a shorter one
    // shows a negative number. With NO_DELAY as the base the difference is NaN.
    dialog.SetSpreadRow(0, 4, QVXGXLoadString(IDS_GX_DELAY_CHANGE).c_str(), DECIMALS,
                        o2PhaseDelay - m_dO2Before, limits.O2DelayChangeL, limits.O2DelayChangeU);
    dialog.SetSpreadRow(0, 5, QVXGXLoadString(IDS_GX_RESPONSE_TIME).c_str(), DECIMALS, o2Response,
                        limits.O2ResponseL, limits.O2ResponseU);
    // The CO2 panel has six rows against five for O2, as the calibration count exists for CO2
    // alone. The row count given here must match the highest row filled below.
    dialog.SetupPanel(1, co2Serial.c_str(), 6, true, true);
    dialog.SetSpreadRow(1, 1, QVXGXLoadString(IDS_GX_GAIN).c_str(), DECIMALS, results.co2.gain,
                        limits.CO2GainL, limits.CO2GainU);
    dialog.SetSpreadRow(1, 2, QVXGXLoadString(IDS_GX_OFFSET).c_str(), DECIMALS, results.co2.offset,
                        limits.CO2OffsetL, limits.CO2OffsetU);
    dialog.SetSpreadRow(1, 3, QVXGXLoadString(IDS_GX_PHASE_DELAY).c_str(), DECIMALS, co2PhaseDelay,
                        limits.CO2PhaseDelayL, limits.CO2PhaseDelayU);
    dialog.SetSpreadRow(1, 4, QVXGXLoadString(IDS_GX_DELAY_CHANGE).c_str(), DECIMALS,
                        co2PhaseDelay - m_dCO2Before, limits.CO2DelayChangeL, limits.CO2DelayChangeU);
    dialog.SetSpreadRow(1, 5, QVXGXLoadString(IDS_GX_RESPONSE_TIME).c_str(), DECIMALS, co2Response,
                        limits.CO2ResponseL, limits.CO2ResponseU);
    dialog.SetSpreadRow(1, 6, QVXGXLoadString(IDS_GX_CAL_COUNT).c_str(), DECIMALS, co2CalCount,
                        limits.CO2CalCountL, limits.CO2CalCountU);

    // The length of the recording in time, from the number of points and their spacing: 250 points
    // at 0.01 make 2.5.
    const double recordingEnd = results.samplePeriod * double(results.points.size());
    for (int panel = 0; panel < 2; ++panel)
    {
        const GX_CAL_GAS_RESULT& gas = panel == 0 ? results.o2 : results.co2;
        const double upper = panel == 0 ? limits.O2PhaseDelayU + limits.O2ResponseU
                                        : limits.CO2PhaseDelayU + limits.CO2ResponseU;
        // The axis reaches as far as the slowest curve within limits needs, but not beyond the
        // recording, and is rounded up to a whole number. Limits adding up to 3.2 with a recording
        // of 2.5 give an axis end of 3.
        const double axisEnd = std::ceil(std::min(upper, recordingEnd));
        std::vector<double> levels;
        levels.reserve(results.points.size());
        for (const GX_CAL_POINT& point : results.points)
            levels.push_back(panel == 0 ? point.o2Percent : point.co2Percent);
        // The three marked times are moved back by the gas's own timeOffset, while the levels are
        // passed as recorded from index 0. The times and the levels of the marks go in the same
        // order, so that they pair up.
        dialog.SetupGraph(
            panel, panel == 0 ? setup.referenceO2Percent : setup.referenceCO2Percent,
            panel == 0 ? setup.calibrationO2Percent : setup.calibrationCO2Percent, axisEnd,
            {gas.time2 - gas.timeOffset, gas.phaseDelay - gas.timeOffset, gas.time90 - gas.timeOffset},
            {gas.level2, gas.phaseDelayLevel, gas.level90}, levels, 0, int(levels.size()),
            results.samplePeriod);
    }

    const int answer = RunAutoCalDialog(dialog);
    if (answer == QVXVTKGXAutoCalDlg::RESULT_RETRY)
    {
        // The run just shown becomes the base for the next, so after a retry the change tells how
        // well two successive runs agree.
        m_dCO2Before = co2PhaseDelay;
        m_dO2Before = o2PhaseDelay;
        // The percentages typed into the dialog reach the next run through the settings, which
        // StartAutoCal reads, so they must be written before it is called.
        if (QVXStravoRegistry* settings = m_context.settings)
        {
            settings->GXCalibration.RefO2Pct = dialog.GetInputVal(1, 1);
            settings->GXCalibration.RefCO2Pct = dialog.GetInputVal(1, 2);
            settings->GXCalibration.CalO2Pct = dialog.GetInputVal(2, 1);
            settings->GXCalibration.CalCO2Pct = dialog.GetInputVal(2, 2);
            // The cart's own cylinders, even where they equal the defaults.
            for (const char* name : {"RefO2Pct", "RefCO2Pct", "CalO2Pct", "CalCO2Pct"})
                settings->MarkChosen("Stravo\\GXDlg\\Calibration", name);
        }
        StartAutoCal();
        return;
    }
    // Only a calibration the operator accepted within its limits becomes
    // the one the tests use; a cancelled or out-of-limits one is never
    // stored as good, and the screen asks for a calibration again.
    if (answer != QVXVTKGXAutoCalDlg::RESULT_OK)
    {
        OnAutoCalDone(false);
        return;
    }
    // The value comes first, then its lower and upper limit. The messages below are picked by the
    // same index, so the two arrays must keep the same order.
    const std::pair<double, std::pair<double, double>> ambient[] = {
        {pressure, {limits.BarPressureL, limits.BarPressureU}},
        {temperature, {limits.TemperatureL, limits.TemperatureU}},
        {humidity, {limits.HumidityL, limits.HumidityU}},
    };
    const int ambientMessages[] = {IDS_GX_BAR_PRESSURE_RANGE, IDS_GX_TEMPERATURE_RANGE,
                                   IDS_GX_HUMIDITY_RANGE};
    // Readings equal to a limit pass. One outside gives a warning, possibly one for each of the
    // three, but doesn't keep the calibration from being stored.
    for (size_t index = 0; index < std::size(ambient); ++index)
        if (ambient[index].first < ambient[index].second.first ||
            ambient[index].first > ambient[index].second.second)
            QVXMessageBox(QVXGXLoadString(ambientMessages[index]), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);

    QVXCalibrationRecord* record = m_context.calibration;
    if (record != nullptr)
    {
        // One reading of the clock serves all three times. FindCalRecord skips a record whose
        // calibration time and O2/CO2 time differ, and two separate readings could fall on
        // different seconds.
        const QVXOleDateTime now = LocalNow();
        // A copy is changed and set back, which keeps the other hardware details of the record.
        // FindCalRecord later compares this ID with the workstation's.
        QVXHardware hardware = record->GetHardware();
        hardware.SetHardwareID(uint8_t(boss->GetDeviceHwType(MAIN_DEVICE)));
        record->SetHardware(hardware);
        record->SetCalibrationDateTime(now);
        record->SetEnvironmentCalTime(now);
        record->SetO2CO2CalTime(now);
        record->SetTemperature(temperature);
        record->SetBarPressure(pressure);
        record->SetHumidity(humidity);
        // These serial numbers are what OnAutoCal matches when it looks for an earlier calibration
        // of the same sensors.
        record->SetO2SerialNum(o2Serial);
        record->SetCO2SerialNum(co2Serial);
        record->SetGasConc2Flag(1);
        record->SetO2CO2SampPr(results.firstGasPressure);
        // The record takes the percentages the run was made with. Values edited in the dialog
        // count only after a retry has measured with them.
        record->SetO2RefGasConc(setup.referenceO2Percent);
        record->SetO2CalcGasConc(setup.calibrationO2Percent);
        record->SetO2Gain(results.o2.gain);
        record->SetO2Offset(results.o2.offset);
        record->SetO2PhaseDelay(o2PhaseDelay);
        // FindCalRecord also sorts records by this value: the search in OnAutoCal accepts only
        // those with an O2 response above zero.
        record->SetO2Response(o2Response);
        record->SetO2GroundV(dimmed.o2Volts);
        record->SetCO2RefGasConc(setup.referenceCO2Percent);
        record->SetCO2CalcGasConc(setup.calibrationCO2Percent);
        record->SetCO2Gain(results.co2.gain);
        record->SetCO2Offset(results.co2.offset);
        record->SetCO2PhaseDelay(co2PhaseDelay);
        record->SetCO2Response(co2Response);
        record->SetCO2CalCount(co2CalCount);
        if (m_context.workstation != nullptr)
            record->SetWorkstation(*m_context.workstation);
        record->MarkAsNew();
        // The copy goes to the front before the record is stored, so the next search meets it
        // first and finds it even if saving fails.
        m_arrCalRecords.insert(m_arrCalRecords.begin(), *record);
        if (m_pDataStore == nullptr || m_pDataStore->Store(record) != DS_STORE_SUCCESS)
            QVXMessageBox(QVXGXLoadString(IDS_GX_CANT_SAVE_CALIBRATION), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        // Called whether or not the record could be saved: a failed save brings a message, but the
        // accepted calibration still takes effect in this session.
        if (m_context.applyCalibration)
            m_context.applyCalibration();
    }
    OnAutoCalDone(true);
}

// Stops sampling, switches the channels off and lets the box go. The index is reset in any case,
// so a second call detaches nothing and the next StartAutoCal attaches the box anew.
void QVXGXDlg::ReleaseCalibrationHardware()
{
    if (QVXVKTRBoss* boss = m_context.hardware)
    {
        boss->StopSampling();
        boss->DeactivateAllChannels();
        if (m_nCalBoxDevice >= 0)
            boss->DetachDevice(m_nCalBoxDevice);
    }
    m_nCalBoxDevice = -1;
    m_bCalibrating = false;
}

void QVXGXDlg::EndCalibration()
{
    // The worker stops first: on its way out it resets the switches, so that
    // no gas valve stays open, and it no longer uses the box let go below.
    if (m_pCalController != nullptr)
        m_pCalController->StopThread();
    ReleaseCalibrationHardware();
}

// Ends a calibration with either outcome. The hardware is released first, so the screen enters its
// next state with the channels off and the box detached.
void QVXGXDlg::OnAutoCalDone(bool success)
{
    ReleaseCalibrationHardware();
    if (!success)
    {
        // After a failure or a cancelled dialog the screen waits for a calibration again, whatever
        // the type of script.
        OnStatus(STATE_AWAITING_CALIBRATION, 0);
        return;
    }
    switch (ScriptType())
    {
    case SCRIPT_BIKE:
        OnStatus(STATE_READY_BIKE, 0);
        break;
    case SCRIPT_METABOLIC:
        OnStatus(STATE_READY_METABOLIC, 0);
        break;
    case SCRIPT_CANOPY:
    {
        // The canopy's ambient reference and fan speed are set before its test.
        QVXFanSpeedDlg fanSpeed(m_context.hardware, this);
        // Blocks until the fan speed page is closed, so the canopy test isn't reported as ready
        // before that.
        RunModal(fanSpeed);
        OnStatus(STATE_READY_CANOPY, 0);
        break;
    }
    case SCRIPT_DIRECT_CONNECT:
        OnStatus(STATE_READY_DIRECT_CONNECT, 0);
        break;
    case SCRIPT_TREADMILL:
        OnStatus(STATE_READY_TREADMILL, 0);
        break;
    case SCRIPT_OTHER:
        OnStatus(STATE_READY_OTHER, 0);
        break;
    // An unknown type is reported as an assertion failure with its number, and no ready state is
    // set.
    default:
    {
        char message[80];
        std::snprintf(message, sizeof message, "Invalid script type %d", ScriptType());
        ReportAssertFailure(0, __FILE__, __LINE__, message);
        break;
    }
    }
}

int QVXGXDlg::FindCalRecord(bool positive, int first) const
{
    // Without a workstation the ID is -1, which no record matches if its ID is an unsigned byte as
    // ShowAutoCalResults stores it.
    const int hardwareId =
        m_context.workstation != nullptr ? m_context.workstation->GetHardware().GetHardwareID() : -1;
    // A negative start is raised to 0, which keeps the list access in range; a start beyond the
    // end skips the loop.
    for (int index = std::max(first, 0); index < int(m_arrCalRecords.size()); ++index)
    {
        const QVXCalibrationRecord& record = m_arrCalRecords[size_t(index)];
        // A record counts if its calibration time is valid, it belongs to this type of hardware,
        // and its O2/CO2 time is valid and equal to the calibration time, meaning that the gases
        // were calibrated in that very calibration.
        if (!Valid(record.GetCalibrationDateTime()) || record.GetHardware().GetHardwareID() != hardwareId ||
            !Valid(record.GetO2CO2CalTime()) ||
            !(record.GetO2CO2CalTime() == record.GetCalibrationDateTime()))
            continue;
        if ((record.GetO2Response() > 0.0) == positive)
            return index;
    }
    return -1;
}
