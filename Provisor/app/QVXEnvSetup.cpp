/*
 * Runs the environment sensor step: the technician enters the true conditions, the controller
 * measures against them, and the resulting offsets and gain are judged by the registry's limits.
 * Start has to come first, since it creates the controller and the panel. Leaving the measuring
 * page only asks the controller to finish; its final status arrives in OnDeviceError, which copies
 * the calibration and requests the next page. In the arrays sensor 0 is temperature, 1 pressure
 * and 2 humidity.
 */
#include "QVXEnvSetup.h"

#include "QVXCalLog.h"
#include "QVXEnvSetupPnl.h"
#include "QVXEnvTestController.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStrings.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKCalResultsPnl.h"

#include <cfloat>

namespace
{
constexpr int TEXT_ENTER_CONDITIONS = 10009;
constexpr int TEXT_ADJUST_BAROMETER = 10011;
constexpr int TEXT_TEMP_OFFSET = 10082;
constexpr int TEXT_BARO_OFFSET = 10083;
constexpr int TEXT_HUMIDITY_OFFSET = 10084;
constexpr int TEXT_HUMIDITY_GAIN = 10040;
// Live values arrive as whole thousandths: 1234 is shown as 1.234.
constexpr double LIVE_VALUE_SCALE = 0.001;
constexpr int KEYPAD_HARDWARE_TYPE = 30;
} // namespace

QVXEnvSetup::QVXEnvSetup()
{
    pageCount = PAGE_COUNT;
}

QVXEnvSetup::~QVXEnvSetup()
{
    // The thread goes before the members it reports into.
    m_controller.reset();
}

void QVXEnvSetup::Start(int setupMode, QVXProvisorRegistry* settings, QVXVKTRBoss* hardware,
                        QVXTestWindow* window)
{
    QVXSetup::Start(setupMode, settings, hardware, window);
    // The limits depend on the hardware type, so they are loaded again at each start.
    if (registry != nullptr)
        registry->LoadEnvLimits(registry->nHardwareType);
    // The controller and the panel are created at the first start and kept for later ones; the
    // calibration below is handed to the panel each time.
    if (!m_controller)
    {
        m_controller = std::make_unique<QVXEnvTestController>(boss, dialog);
        controller = m_controller.get();
    }
    if (!m_panel)
    {
        m_panel = std::make_unique<QVXEnvSetupPnl>();
        m_panel->hide();
    }
    std::array<QVXEnvSetupPnl::Calibration, 3> calibration{};
    for (int sensor = 0; sensor < 3; ++sensor)
        m_controller->GetCalibration(sensor, calibration[size_t(sensor)].offsetV,
                                     calibration[size_t(sensor)].gain);
    m_panel->SetCalibration(calibration);
    const bool keypad = registry != nullptr &&
                        NormalizeHwType(HARDWARE_TYPE(registry->nHardwareType), true) == KEYPAD_HARDWARE_TYPE;
    m_panel->SetRegistry(registry, keypad);
}

void QVXEnvSetup::CopyCalibration()
{
    for (int sensor = 0; sensor < 3; ++sensor)
        m_controller->GetCalibration(sensor, m_results[size_t(sensor)].offset,
                                     m_results[size_t(sensor)].gain);
}

bool QVXEnvSetup::EnterPage(int enteredPage, int& flags, std::string& text, COLORREF& colour, QWidget*& panel)
{
    QVXSetup::EnterPage(enteredPage, flags, text, colour, panel);
    if (!m_panel)
        return false;
    panel = m_panel.get();
    switch (enteredPage)
    {
    case 0:
        // Coming back to this page discards the earlier run: the verdict and results are cleared
        // and a running controller is stopped.
        complete = false;
        failed = false;
        ClearResults();
        m_panel->ShowTargets();
        StopController();
        if (boss != nullptr)
        {
            m_results[2].offset = m_panel->EnteredHumidityOffset();
            // Zero counts as not entered, and the offset stored in the device is offered instead.
            // This has to follow ClearResults, which would otherwise wipe it.
            if (m_results[2].offset == 0.0)
            {
                m_results[2].offset = boss->GetDevSpecDouble(0, HWS_EnvRHumOffsetV);
                m_panel->SetHumidityOffset(m_results[2].offset);
            }
        }
        m_panel->SetEntriesReadOnly(false);
        m_panel->ShowView(QVXEnvSetupPnl::KeypadView);
        text = ProvisorString(TEXT_ENTER_CONDITIONS);
        return true;
    case 1:
        // The targets have to reach the controller before the measure command is sent.
        if (m_controller && registry != nullptr)
            m_controller->SetTargets(registry->targTempDegC, registry->targBarommHg, registry->targRHumPct,
                                     m_results[2].offset);
        m_panel->SetEntriesReadOnly(true);
        m_panel->ShowView(QVXEnvSetupPnl::SlidersView);
        SendCommand(QVXEnvTestController::COMMAND_MEASURE);
        text = ProvisorString(TEXT_ADJUST_BAROMETER);
        return true;
    case 2:
    {
        m_panel->SetEntriesReadOnly(true);
        m_panel->ShowView(QVXEnvSetupPnl::ResultsView);
        // Complete means that the step ran to its end; whether it passed is told by failed alone.
        complete = true;
        setupDate = Now();
        QVXVTKCalResultsPnl& results = *m_panel->Results();
        results.Clear();
        // Takes the place of the limits when there is no registry. It is a named local because the
        // references below may bind to it.
        SETUP_LIMITS none;
        const SETUP_LIMITS& temperature = registry != nullptr ? registry->TempOffsetV : none;
        const SETUP_LIMITS& barometer = registry != nullptr ? registry->BaroOffsetV : none;
        const SETUP_LIMITS& humidity = registry != nullptr ? registry->RHumGain : none;
        bool passed = results.SetRowVals(1, m_results[0].offset, 3, temperature.min, temperature.max);
        // SetRowVals stands to the left of && so that each row is filled in even after an earlier
        // one failed; the other way round, the first failure would leave the later rows empty.
        passed = results.SetRowVals(2, m_results[1].offset, 3, barometer.min, barometer.max) && passed;
        // The humidity offset is shown but not judged: its range is unbounded and the result is
        // ignored.
        results.SetRowVals(3, m_results[2].offset, 3, -DBL_MAX, DBL_MAX);
        passed = results.SetRowVals(4, m_results[2].gain, 2, humidity.min, humidity.max) && passed;
        failed = !passed;
        text = ProvisorString(failed ? TEXT_SETUP_FAILED : TEXT_SETUP_PASSED);
        colour = failed ? FAILED_RED : PASSED_GREEN;
        return true;
    }
    default:
        return false;
    }
}

bool QVXEnvSetup::LeavePage(int leftPage, bool cancel)
{
    QVXSetup::LeavePage(leftPage, cancel);
    if (leftPage == 0 && !cancel && m_panel)
    {
        // Read while leaving, so that the targets are in the registry by the time page 1 passes
        // them to the controller.
        m_results[2].offset = m_panel->EnteredHumidityOffset();
        if (registry != nullptr)
        {
            registry->targTempDegC = m_panel->EnteredTemperatureC();
            registry->targBarommHg = m_panel->EnteredPressureMmHg();
            registry->targRHumPct = m_panel->EnteredHumidity();
            // Confirmed by the technician, even at the program's defaults.
            for (const char* name : {"TargTempDegC", "TargBarommHg", "TargRHumPct"})
                registry->MarkChosen("Provisor", name);
            registry->MarkChosen("Common", "Temperature Unit");
            registry->MarkChosen("Common", "Pressure Unit");
        }
    }
    // False keeps the page for now. The abort makes the controller report, OnDeviceError stops it
    // and asks for the next page, and this method, called again with the controller no longer
    // running, returns true. A cancel does not wait for the report.
    if (leftPage == 1 && !cancel && IsControllerRunning())
    {
        // The controller computes and reports; its report moves on.
        SendCommand(QVXEnvTestController::COMMAND_ABORT);
        return false;
    }
    return true;
}

void QVXEnvSetup::OnControllerMsg262(uintptr_t wParam, intptr_t lParam)
{
    if (m_panel)
        m_panel->ShowLiveValue(int(wParam), double(lParam) * LIVE_VALUE_SCALE);
}

int QVXEnvSetup::OnDeviceError(int code, int data, std::string&)
{
    if (code != QVXEnvTestController::STATUS_ENVIRONMENT)
        return ACTION_NONE;
    // The controller is stopped whatever the outcome. Without success the results stay untouched
    // and no page change is requested. The controller object has to survive the stop, because
    // CopyCalibration still reads from it.
    StopController();
    if (data != QVXTestController::PARAM_SUCCEEDED)
        return ACTION_NONE;
    CopyCalibration();
    return ACTION_NEXT;
}

void QVXEnvSetup::StoreToDevice()
{
    if (boss == nullptr)
        return;
    boss->SetDevSpecDateTime(0, HWS_EnvSetupDate, setupDate);
    for (int sensor = 0; sensor < 3; ++sensor)
    {
        // Relies on the setting identifiers being consecutive in sensor order: HWS_EnvTempOffsetV
        // + 2 has to be HWS_EnvRHumOffsetV, which ReportResults reads by name. The gains follow
        // the same rule.
        boss->SetDevSpecDouble(0, HWS_EnvTempOffsetV + sensor, m_results[size_t(sensor)].offset);
        boss->SetDevSpecDouble(0, HWS_EnvTempGain + sensor, m_results[size_t(sensor)].gain);
    }
}

void QVXEnvSetup::ReportResults(QVXCalLog& report)
{
    if (boss == nullptr)
        return;
    // The report shows what the device holds, not this run's results, and setupDate is overwritten
    // with the stored date. Without a valid date the step adds no rows, not even its heading.
    setupDate = boss->GetDevSpecDateTime(0, HWS_EnvSetupDate);
    if (setupDate.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    SETUP_LIMITS none;
    const SETUP_LIMITS& temperature = registry != nullptr ? registry->TempOffsetV : none;
    const SETUP_LIMITS& barometer = registry != nullptr ? registry->BaroOffsetV : none;
    const SETUP_LIMITS& humidity = registry != nullptr ? registry->RHumGain : none;
    report.AddHeader(TITLE, setupDate);
    report.AddValueRow(TEXT_TEMP_OFFSET, -1, 3, boss->GetDevSpecDouble(0, HWS_EnvTempOffsetV),
                       temperature.min, temperature.max);
    report.AddValueRow(TEXT_BARO_OFFSET, -1, 3, boss->GetDevSpecDouble(0, HWS_EnvBaroOffsetV), barometer.min,
                       barometer.max);
    // Passed without limits, so this row is not judged here either.
    report.AddValueRow(TEXT_HUMIDITY_OFFSET, -1, 3, boss->GetDevSpecDouble(0, HWS_EnvRHumOffsetV));
    report.AddValueRow(TEXT_HUMIDITY_GAIN, -1, 2, boss->GetDevSpecDouble(0, HWS_EnvRHumGain), humidity.min,
                       humidity.max);
}
