/*
 * Leads through the gas analyser's setup page by page. EnterPage hands the controller its
 * parameters and then sends the command; the controller's reports come back through OnDeviceError,
 * which moves the step on. LeavePage fetches the measured values into m_calResults and judges them
 * against the registry's limits, the calibration before the phase delay, because the second works
 * on the results of the first. StoreToDevice writes the members to device 0, whereas ReportResults
 * reads everything from the device again and so also reports an earlier setup.
 */
#include "QVXGXSetup.h"

#include "QVXCalLog.h"
#include "QVXGXAdjSetupPnl.h"
#include "QVXGXCalTestController.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXGXSetupPnl.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorStrings.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKGasCalResultsPnl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int TEXT_ENTER_INFORMATION = 10109;
constexpr int TEXT_SERIAL_TOO_LONG = 10110;
constexpr int TEXT_SERIAL_SPACES = 10111;
constexpr int TEXT_SERIAL_EMPTY = 10117;
constexpr int TEXT_ADJUST_SAMPLE_FLOW = 10051;
constexpr int TEXT_CONNECT_GASES = 10045;
constexpr int TEXT_SAMPLING_REFERENCE = 10064;
constexpr int TEXT_DIMMING = 10066;
constexpr int TEXT_PHASE_DELAY_RUNNING = 10077;
constexpr int TEXT_FAILED = 10076;
constexpr int TEXT_REQUIRED_DEVICE = 10108;
constexpr int TEXT_O2_ROW = 28104;
constexpr int TEXT_CO2_ROW = 28105;
// Standard atmospheric pressure, which stands until page 0 has read the real barometer.
constexpr double CLEARED_BAROMETER_MMHG = 760.0;
// Live values arrive as whole thousandths: 742500 means 742.5.
constexpr double LIVE_VALUE_SCALE = 0.001;
// The reports the step answers, by the controller's code numbers.
constexpr int STATUS_DIMMING_REFERENCE = QVXGXCalTestController::STATUS_DIMMING_REFERENCE; // 109
constexpr int STATUS_CALIBRATION = QVXGXCalTestController::STATUS_CALIBRATION;             // 91
// The gases of the calibration and of the dimmed-source phase delay.
constexpr double REFERENCE_O2 = 21.0;
constexpr double CALIBRATION_O2 = 12.0;
constexpr double REFERENCE_CO2 = 0.0;
constexpr double CALIBRATION_CO2 = 5.0;
constexpr double PHASE_DELAY_DIMMING_VOLTS = 0.13;
// An index into the boss's devices; the results and serial numbers go to device 0.
constexpr int GAS_CAL_UNIT_DEVICE = 1;

// A gas's response time runs from its first step point to its last; its
// delay is the delay point's time.
double ResponseTime(const GX_CAL_GAS_RESULT& gas)
{
    // PlotGas takes the same offset off both times, so it would cancel out here. Points at 0.40
    // and 0.52 give a response time of 0.12.
    return gas.time90 - gas.time2;
}
} // namespace

QVXGXSetup::QVXGXSetup()
{
    pageCount = PAGE_COUNT;
    ClearResults();
}

QVXGXSetup::~QVXGXSetup()
{
    // The thread goes before the members it reports into.
    m_controller.reset();
}

// Can be called again: the controller and panels are made once and kept, the controller with the
// boss and dialog of the first call, while the limits and serial numbers are loaded afresh each
// time. The base class comes first because the rest works with the registry, boss and dialog it is
// given.
void QVXGXSetup::Start(int setupMode, QVXProvisorRegistry* settings, QVXVKTRBoss* hardware,
                       QVXTestWindow* window)
{
    QVXSetup::Start(setupMode, settings, hardware, window);
    if (registry != nullptr)
        registry->LoadGXLimits(registry->nHardwareType);
    if (!m_controller)
    {
        m_controller = std::make_unique<QVXGXCalTestController>(boss, dialog);
        // The base class gets a plain pointer; m_controller remains the owner.
        controller = m_controller.get();
    }
    if (!m_entryDlg)
    {
        m_entryDlg = std::make_unique<QVXGXSetupEntryDlg>();
        m_entryDlg->hide();
        m_gxPnl = std::make_unique<QVXGXSetupPnl>();
        m_gxPnl->hide();
        m_adjPnl = std::make_unique<QVXGXAdjSetupPnl>();
        m_adjPnl->hide();
    }
    m_adjPnl->SetRegistry(registry);
    if (boss != nullptr)
    {
        m_co2Serial = boss->GetDevSpecString(0, HWS_CO2SerialNum);
        m_o2Serial = boss->GetDevSpecString(0, HWS_O2SerialNum);
    }
}

// Index 0 names the one device the step needs; false for any other index says that there are no
// more.
bool QVXGXSetup::GetRequiredDevice(int index, int& hardwareType, int& port) const
{
    if (index != 0)
        return false;
    hardwareType = GAS_CAL_UNIT_TYPE;
    port = 0;
    return true;
}

// Page 1, the sample flow's adjustment, is left out in mode 1.
bool QVXGXSetup::IsPageUsed(int page) const
{
    return page >= 0 && page < PAGE_COUNT && !(page == 1 && mode == 1);
}

// Run by the constructor and on each entry to page 0, so a repeated setup starts without the
// values of the last one. The serial numbers are not results and stay.
void QVXGXSetup::ClearResults()
{
    m_baroMmHg = CLEARED_BAROMETER_MMHG;
    ResetCalResults(m_calResults);
    m_dimRefV = 0.0;
    m_setupValues = QVXGXCalValues();
    m_co2CalV = 1.0;
}

// Returns the string number of the complaint, or 0 for a good number. Only the first problem found
// is reported: a number that is too long and also has a space is called too long. Exactly
// MAX_SERIAL_LENGTH characters are still accepted.
int QVXGXSetup::CheckSerial(const std::string& serial)
{
    if (serial.size() > MAX_SERIAL_LENGTH)
        return TEXT_SERIAL_TOO_LONG;
    if (serial.find(' ') != std::string::npos)
        return TEXT_SERIAL_SPACES;
    if (serial.empty())
        return TEXT_SERIAL_EMPTY;
    return 0;
}

bool QVXGXSetup::ReadSerial(const std::string& entered, std::string& serial, bool skipping)
{
    serial = entered;
    const int problem = CheckSerial(serial);
    // A skipped step writes nothing: only a number it would keep is needed.
    if (problem == 0 || (skipping && problem == TEXT_SERIAL_EMPTY))
        return true;
    QVXMessageBox(ProvisorString(problem), QVX_MB_OK, QVX_MB_ICONERROR);
    return false;
}

bool QVXGXSetup::EnterPage(int enteredPage, int& flags, std::string& text, COLORREF& colour, QWidget*& panel)
{
    QVXSetup::EnterPage(enteredPage, flags, text, colour, panel);
    // Without the range check an unknown page would reach the default case below and mark the step
    // complete. A missing entry dialog means that Start has not run yet.
    if (!m_entryDlg || enteredPage < 0 || enteredPage >= PAGE_COUNT)
        return false;
    panel = m_gxPnl.get();
    switch (enteredPage)
    {
    case 0:
        complete = false;
        // The one place where the verdict is cleared; Judge can only set it.
        failed = false;
        ClearResults();
        m_gxPnl->ClearResults();
        panel = m_entryDlg.get();
        // Only an empty entry is filled from the device, so what was typed survives a return to
        // this page.
        if (m_entryDlg->CO2Serial().empty())
            m_entryDlg->SetCO2Serial(m_co2Serial);
        if (m_entryDlg->O2Serial().empty())
            m_entryDlg->SetO2Serial(m_o2Serial);
        m_entryDlg->FocusCO2();
        // The environment is read only once the controller has stopped. Otherwise the barometer
        // stays at the 760 that ClearResults has just set.
        if (StopController() && boss != nullptr)
        {
            double temperature = 0.0, humidity = 0.0;
            boss->GetEnvironment(temperature, m_baroMmHg, humidity);
            // The widest possible limits: the barometer is shown but not judged.
            m_gxPnl->Pressure()->SetRowVals(1, m_baroMmHg, 1, -DBL_MAX, DBL_MAX);
            boss->ActivateChannel(CHAN_WetCO2Pct);
        }
        text = ProvisorString(TEXT_ENTER_INFORMATION);
        return true;
    case 1:
    {
        text = "\n" + ProvisorString(TEXT_ADJUST_SAMPLE_FLOW);
        QVXGXCalTestController::GX_CAL_SAMPLE_SETUP sampling;
        sampling.mainPowerWarmUp = true;
        sampling.pumpWarmUp = true;
        sampling.o2Gain = 1.0;
        sampling.co2Gain = 1.0;
        sampling.openEnded = true;
        // The first argument goes into the controller, the second would receive its current setup.
        // The copy has to come before the command, so that the run starts with these values.
        m_controller->CopySampleSetup(&sampling, nullptr);
        // Sampling is open-ended; LeavePage sends the accept command when the page is left.
        SendCommand(QVXGXCalTestController::COMMAND_SAMPLE_NO_VALVE);
        return true;
    }
    case 2:
        text = ProvisorString(TEXT_CONNECT_GASES);
        return true;
    case 3:
    {
        // The user cannot move on by hand here; the controller's report of success or failure does
        // it through OnDeviceError.
        flags = DISABLE_ALL;
        QVXGXCalTestController::GX_CAL_SETUP calibration;
        calibration.mainPowerWarmUp = true;
        calibration.pumpWarmUp = true;
        calibration.deviceIndex = GAS_CAL_UNIT_DEVICE;
        calibration.referenceO2Percent = REFERENCE_O2;
        calibration.calibrationO2Percent = CALIBRATION_O2;
        calibration.referenceCO2Percent = REFERENCE_CO2;
        calibration.calibrationCO2Percent = CALIBRATION_CO2;
        // PlotGas later reads these percentages back from the controller to draw the target curve.
        m_controller->CopyCalSetup(&calibration, nullptr);
        SendCommand(QVXGXCalTestController::COMMAND_CALIBRATE);
        return true;
    }
    case 4:
    {
        flags = DISABLE_ALL;
        QVXGXCalTestController::GX_CHECK_SETUP phaseDelay;
        phaseDelay.mainPowerWarmUp = true;
        phaseDelay.pumpWarmUp = true;
        phaseDelay.o2ZeroSolenoid = true;
        phaseDelay.o2Percent = REFERENCE_O2;
        phaseDelay.co2Percent = REFERENCE_CO2;
        // The gas holds no CO2, so the CO2 volts measured here can be set against the zero from
        // the calibration. JudgePhaseDelay reads this voltage back, and it is stored with the
        // results.
        phaseDelay.dimmingVolts = PHASE_DELAY_DIMMING_VOLTS;
        m_controller->CopyCheckSetup(&phaseDelay, nullptr);
        SendCommand(QVXGXCalTestController::COMMAND_DIMMING_REFERENCE);
        return true;
    }
    default:
        // Reached only by the pages after 4. The step counts as complete even when a value failed;
        // the text and colour tell the two apart. The date set here is the one StoreToDevice
        // writes.
        complete = true;
        setupDate = Now();
        text = ProvisorString(failed ? TEXT_SETUP_FAILED : TEXT_SETUP_PASSED);
        colour = failed ? FAILED_RED : PASSED_GREEN;
        return true;
    }
}

// False keeps the user on the page, which only page 0 can ask for. On a cancel the measuring pages
// judge nothing, so the results and the verdict stay as they are.
bool QVXGXSetup::LeavePage(int leftPage, bool cancel)
{
    QVXSetup::LeavePage(leftPage, cancel);
    switch (leftPage)
    {
    case 0:
        // Also when skipping: a bad number is never kept.
        return !m_entryDlg || (ReadSerial(m_entryDlg->CO2Serial(), m_co2Serial, cancel) &&
                               ReadSerial(m_entryDlg->O2Serial(), m_o2Serial, cancel));
    case 1:
        // Sent on a cancel too, since the sampling started by EnterPage has to end either way.
        SendCommand(QVXGXCalTestController::COMMAND_ACCEPT);
        return true;
    case 3:
        if (!cancel && m_controller)
            JudgeCalibration();
        return true;
    case 4:
        if (!cancel && m_controller)
        {
            // The measured values are fetched before the command that resets the switches goes
            // out.
            JudgePhaseDelay();
            SendCommand(QVXGXCalTestController::COMMAND_RESET_SWITCHES);
        }
        return true;
    default:
        return true;
    }
}

// Writes one value into its row and lets the panel compare it with the limits. A value in range
// never clears an earlier failure, so a single bad value fails the whole step. The limits come as
// a member pointer, so that one method serves every setting; without a registry the default limits
// apply.
void QVXGXSetup::Judge(int tab, int row, double value, int decimals,
                       SETUP_LIMITS QVXProvisorRegistry::*limits)
{
    const SETUP_LIMITS range = registry != nullptr ? registry->*limits : SETUP_LIMITS();
    bool passed = true;
    if (tab == QVXGXSetupPnl::PressureTab)
        passed = m_gxPnl->Pressure()->SetRowVals(row, value, decimals, range.min, range.max);
    else
        passed = (tab == QVXGXSetupPnl::O2Tab ? m_gxPnl->O2() : m_gxPnl->CO2())
                     ->SetSpreadRowVals(row, value, decimals, range.min, range.max);
    if (!passed)
        failed = true;
}

void QVXGXSetup::JudgeCalibration()
{
    // Fetched before the registry is tested, so the results can be stored even when there are no
    // limits to judge them by.
    m_controller->GetCalResults(m_calResults);
    if (registry == nullptr)
        return;
    using R = QVXProvisorRegistry;
    const GX_CAL_GAS_RESULT& o2 = m_calResults.o2;
    const GX_CAL_GAS_RESULT& co2 = m_calResults.co2;
    // Row 1 of the pressure tab already holds the barometer from page 0. Row 2 of both gas tabs
    // stays open until JudgePhaseDelay has the O2 offset and the CO2 calibration volts.
    Judge(QVXGXSetupPnl::PressureTab, 2, m_calResults.firstGasPressure, 1, &R::HiFloPr);
    Judge(QVXGXSetupPnl::CO2Tab, 3, co2.phaseDelay, 2, &R::HiFloCO2Delay);
    Judge(QVXGXSetupPnl::CO2Tab, 4, ResponseTime(co2), 2, &R::HiFloCO2Resp);
    Judge(QVXGXSetupPnl::CO2Tab, 1, co2.gain, 3, &R::HiFloCO2Gain);
    Judge(QVXGXSetupPnl::O2Tab, 1, o2.gain, 2, &R::HiFloO2Gain);
    Judge(QVXGXSetupPnl::O2Tab, 3, o2.phaseDelay, 2, &R::HiFloO2Delay);
    Judge(QVXGXSetupPnl::O2Tab, 4, ResponseTime(o2), 2, &R::HiFloO2Resp);
    PlotGas(true);
    PlotGas(false);
}

void QVXGXSetup::PlotGas(bool o2)
{
    QVXGXCalTestController::GX_CAL_SETUP gases;
    m_controller->CopyCalSetup(nullptr, &gases);
    const GX_CAL_GAS_RESULT& gas = o2 ? m_calResults.o2 : m_calResults.co2;
    QVXVTKGasCalResultsPnl& panel = o2 ? *m_gxPnl->O2() : *m_gxPnl->CO2();
    const std::vector<GX_CAL_POINT>& points = m_calResults.points;
    const double period = m_calResults.samplePeriod;
    const double longest = double(points.size()) * period;
    // The axis ends at the whole number after the 90 point, but not beyond the data. With 500
    // points 0.01 apart, a time90 of 2.4 and an offset of 1.1, 1.3 is rounded up to 2, well below
    // the 5.0 recorded.
    const double xEnd = std::min(longest, std::ceil(gas.time90 - gas.timeOffset));
    if (o2)
        panel.DrawTarget(gases.referenceO2Percent, gases.calibrationO2Percent, xEnd, true);
    else
        panel.DrawTarget(gases.referenceCO2Percent, gases.calibrationCO2Percent, xEnd, false);
    std::vector<double> values;
    values.reserve(points.size());
    for (const GX_CAL_POINT& point : points)
        values.push_back(o2 ? point.o2Percent : point.co2Percent);
    panel.GraphPoints(false, values, 0, int(values.size()), period);
    // The marker times lose the offset so that they line up with the curve, which starts at 0.
    panel.DrawMarkers(
        false, {gas.time2 - gas.timeOffset, gas.phaseDelay - gas.timeOffset, gas.time90 - gas.timeOffset},
        {gas.level2, gas.phaseDelayLevel, gas.level90});
}

// Completes the calibration with the values measured under the dimmed source. It changes the O2
// offset in m_calResults in place, so it must run once after each JudgeCalibration: a second run
// would subtract the O2 volts again.
void QVXGXSetup::JudgePhaseDelay()
{
    QVXGXCalTestController::GX_CHECK_SETUP phaseDelay;
    m_controller->CopyCheckSetup(nullptr, &phaseDelay);
    m_dimRefV = phaseDelay.dimmingVolts;
    m_controller->GetCheckValues(m_setupValues);
    m_calResults.o2.offset -= m_setupValues.o2Volts;
    // The zero is the CO2 volts of the gas without CO2.
    const double co2Zero =
        m_calResults.referenceFirst ? m_calResults.co2.firstVolts : m_calResults.co2.secondVolts;
    // With 1.9 V measured, a zero of 0.4 V and a gain of 2.0 this gives 3.0.
    m_co2CalV = (m_setupValues.co2Volts - co2Zero) * m_calResults.co2.gain;
    using R = QVXProvisorRegistry;
    Judge(QVXGXSetupPnl::O2Tab, 2, m_calResults.o2.offset, 2, &R::HiFloO2Offset);
    Judge(QVXGXSetupPnl::CO2Tab, 2, m_co2CalV, 3, &R::HiFloCO2CalV);
}

// wParam is the channel and lParam its value in thousandths. Other channels are ignored, as are
// values that arrive before Start has made the panel.
void QVXGXSetup::OnControllerMsg257(uintptr_t wParam, intptr_t lParam)
{
    if (wParam == uintptr_t(CHAN_BarommHg) && m_adjPnl)
        m_adjPnl->ShowPressure(double(lParam) * LIVE_VALUE_SCALE);
}

std::string QVXGXSetup::FailureReason() const
{
    // Both measurements take their gases through the gas-calibration unit.
    const auto unit = HARDWARE_TYPE(GAS_CAL_UNIT_TYPE);
    // The count is tested first, so that the type is asked only of a device that exists. If the
    // unit is there, or there is no boss to ask, no reason is added.
    if (boss != nullptr &&
        (boss->GetDeviceCount() <= GAS_CAL_UNIT_DEVICE || boss->GetDeviceHwType(GAS_CAL_UNIT_DEVICE) != unit))
        return "\n" + ProvisorString(TEXT_REQUIRED_DEVICE) + " " + GetHwTypeName(unit, false);
    return {};
}

// Turns a controller report into a status text or a move to the next page. A failure shows its
// message and then moves on just as a success does, because the page has its buttons disabled and
// would otherwise hold the user. For reports not handled here, text keeps what the caller put in.
int QVXGXSetup::OnDeviceError(int code, int data, std::string& text)
{
    const std::string failedText = "\n" + ProvisorString(TEXT_FAILED) + FailureReason();
    if (code == STATUS_DIMMING_REFERENCE)
    {
        switch (data)
        {
        case QVXTestController::PARAM_SUCCEEDED:
            return ACTION_NEXT;
        case QVXTestController::PARAM_FAILED:
            QVXMessageBox(ProvisorString(TEXT_SAMPLING_REFERENCE) + failedText);
            return ACTION_NEXT;
        case QVXTestController::PARAM_UNDER_WAY:
            text = ProvisorString(TEXT_DIMMING);
            return ACTION_NONE;
        case QVXTestController::PARAM_BEGINS:
            text = ProvisorString(TEXT_SAMPLING_REFERENCE);
            return ACTION_NONE;
        default:
            return ACTION_NONE;
        }
    }
    if (code == STATUS_CALIBRATION)
    {
        switch (data)
        {
        case QVXTestController::PARAM_SUCCEEDED:
            return ACTION_NEXT;
        case QVXTestController::PARAM_FAILED:
            QVXMessageBox(ProvisorString(TEXT_PHASE_DELAY_RUNNING) + failedText);
            return ACTION_NEXT;
        case QVXTestController::PARAM_UNDER_WAY:
            text = ProvisorString(TEXT_PHASE_DELAY_RUNNING);
            return ACTION_NONE;
        default:
            return ACTION_NONE;
        }
    }
    return ACTION_NONE;
}

// Meant for after the last page, which sets the date. Both gases get the same date, barometer and
// sample pressure, since one run measures them together. The O2 offset written is the one
// JudgePhaseDelay has corrected.
void QVXGXSetup::StoreToDevice()
{
    if (boss == nullptr)
        return;
    boss->SetDevSpecDateTime(0, HWS_CO2SetupDate, setupDate);
    boss->SetDevSpecDateTime(0, HWS_O2SetupDate, setupDate);
    boss->SetDevSpecString(0, HWS_CO2SerialNum, m_co2Serial);
    boss->SetDevSpecString(0, HWS_O2SerialNum, m_o2Serial);
    boss->SetDevSpecDouble(0, HWS_CO2SetupBarommHg, m_baroMmHg);
    boss->SetDevSpecDouble(0, HWS_O2SetupBarommHg, m_baroMmHg);
    boss->SetDevSpecDouble(0, HWS_CO2HiSampPr, m_calResults.firstGasPressure);
    boss->SetDevSpecDouble(0, HWS_O2HiSampPr, m_calResults.firstGasPressure);
    boss->SetDevSpecDouble(0, HWS_CO2HiRespTime, ResponseTime(m_calResults.co2));
    boss->SetDevSpecDouble(0, HWS_CO2HiPhaseDelay, m_calResults.co2.phaseDelay);
    boss->SetDevSpecDouble(0, HWS_O2HiRespTime, ResponseTime(m_calResults.o2));
    boss->SetDevSpecDouble(0, HWS_O2HiPhaseDelay, m_calResults.o2.phaseDelay);
    boss->SetDevSpecDouble(0, HWS_CO2HiGain, m_calResults.co2.gain);
    boss->SetDevSpecDouble(0, HWS_O2HiGain, m_calResults.o2.gain);
    boss->SetDevSpecDouble(0, HWS_O2HiOffset, m_calResults.o2.offset);
    boss->SetDevSpecDouble(0, HWS_CO2HiRefDimV, m_dimRefV);
    boss->SetDevSpecDouble(0, HWS_CO2HiCalV, m_co2CalV);
}

void QVXGXSetup::ReportResults(QVXCalLog& report)
{
    if (boss == nullptr)
        return;
    setupDate = boss->GetDevSpecDateTime(0, HWS_CO2SetupDate);
    // Without a valid stored date there is no setup to report, and nothing is written. The CO2
    // date speaks for both gases because StoreToDevice gives them the same one.
    if (setupDate.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    const SETUP_LIMITS none;
    auto limits = [&](SETUP_LIMITS QVXProvisorRegistry::*member)
    { return registry != nullptr ? registry->*member : none; };
    auto row = [&](int label, int setting, int decimals, SETUP_LIMITS QVXProvisorRegistry::*member)
    {
        // The barometer row passes no member and so gets the default limits, as every row does
        // without a registry.
        const SETUP_LIMITS range = member != nullptr ? limits(member) : none;
        report.AddValueRow(label, -1, decimals, boss->GetDevSpecDouble(0, setting), range.min, range.max);
    };
    auto serialRow = [&](int label, int setting)
    {
        const std::string serial = boss->GetDevSpecString(0, setting);
        // With no number stored, the gas's name still stands as the heading of its rows.
        report.AddText(serial.empty() ? ProvisorString(label) : ProvisorString(label) + "   " + serial);
    };
    using R = QVXProvisorRegistry;
    report.AddHeader(TITLE, setupDate);
    row(QVXGXSetupPnl::TEXT_BAROMETER, HWS_CO2SetupBarommHg, 1, nullptr);
    row(QVXGXSetupPnl::TEXT_SAMPLE_PRESSURE, HWS_CO2HiSampPr, 1, &R::HiFloPr);
    serialRow(TEXT_O2_ROW, HWS_O2SerialNum);
    row(QVXGXSetupPnl::TEXT_GAIN, HWS_O2HiGain, 2, &R::HiFloO2Gain);
    row(QVXGXSetupPnl::TEXT_OFFSET, HWS_O2HiOffset, 2, &R::HiFloO2Offset);
    row(QVXGXSetupPnl::TEXT_PHASE_DELAY, HWS_O2HiPhaseDelay, 2, &R::HiFloO2Delay);
    row(QVXGXSetupPnl::TEXT_RESPONSE_TIME, HWS_O2HiRespTime, 2, &R::HiFloO2Resp);
    serialRow(TEXT_CO2_ROW, HWS_CO2SerialNum);
    row(QVXGXSetupPnl::TEXT_GAIN, HWS_CO2HiGain, 2, &R::HiFloCO2Gain);
    row(QVXGXSetupPnl::TEXT_CAL_VOLTS, HWS_CO2HiCalV, 3, &R::HiFloCO2CalV);
    row(QVXGXSetupPnl::TEXT_PHASE_DELAY, HWS_CO2HiPhaseDelay, 2, &R::HiFloCO2Delay);
    row(QVXGXSetupPnl::TEXT_RESPONSE_TIME, HWS_CO2HiRespTime, 2, &R::HiFloCO2Resp);
}
