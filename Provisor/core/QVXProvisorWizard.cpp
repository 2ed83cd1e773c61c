/*
 * Leads the technician from the hardware page through the set-up steps a unit supports.
 * ConnectHardware puts the main unit in slot 0 and marks the steps its type allows; EnterStep
 * stops what ran before, attaches the step's extra devices and opens its first used page. Buttons
 * and the actions a step asks for in OnDeviceError end in the same page moves, but the Back,
 * Restart and Skip buttons first ask whether a measurement may be stopped. Results reach the unit
 * in GoToNextStep or, for passed steps not yet saved, in OnCancel.
 */
#include "QVXProvisorWizard.h"

#include "QVXCalLog.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStrings.h"
#include "QVXRunningStep.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr int TEXT_HARDWARE_ID = 10000;
constexpr int TEXT_CAPTION = 10007;
constexpr int TEXT_HARDWARE_PAGE = 10008;
constexpr int TEXT_COMMUNICATION_ERROR = 10010;
constexpr int TEXT_NO_FAMILY = 10118;
constexpr int TEXT_WRITE_ERROR = 10029;
constexpr int TEXT_SAVE_PASSING = 10039;
constexpr int TEXT_READING_ENVIRONMENT = 10047;
constexpr int TEXT_WAITING = 10086;
constexpr int TEXT_SUCCESSFUL = 10090;
constexpr int TEXT_CONNECTING = 10091;
constexpr int TEXT_REQUIRED_DEVICE = 10108;
constexpr int TEXT_PUMP_OFF = 10116;
constexpr int TEXT_STOP_MEASURING = 10119;
constexpr int TEXT_NOT_STOPPED = 10120;
constexpr int TEXT_STOP_AND_SKIP = 10121;
constexpr int TEXT_STOP_AND_RESTART = 10122;
constexpr int TEXT_STOP_AND_GO_BACK = 10123;
constexpr int TEXT_SET_UP_IN_THIS_RUN = 10124;
constexpr int TEXT_SET_UP_BEFORE = 10125;
constexpr int TEXT_IN_USE = 10140;
constexpr int SETUP_HW_TAB = 3;
constexpr int SETUP_HW_SERIAL = 4;

// The unit keeps its set-up dates to the minute.
bool SameMinute(const QVXOleDateTime& first, const QVXOleDateTime& second)
{
    if (first.GetStatus() != QVXOleDateTime::Status::Valid ||
        second.GetStatus() != QVXOleDateTime::Status::Valid)
        return false;
    using std::chrono::floor;
    using std::chrono::minutes;
    // Rounding down means 10:15:05 and 10:15:59 match, while 10:15:59 and 10:16:00 do not,
    // although they lie one second apart.
    return floor<minutes>(first.ToSysSeconds()) == floor<minutes>(second.ToSysSeconds());
}

std::string WaitingText(long long remainingSeconds)
{
    return QVXFormat("%s: %.2d:%.2d", ProvisorString(TEXT_WAITING).c_str(), int((remainingSeconds / 60) % 60),
                     int(remainingSeconds % 60));
}
} // namespace

QVXProvisorWizard::QVXProvisorWizard(int mode, QVXProvisorRegistry& registry, QVXVKTRBoss& boss,
                                     QVXTestWindow* window, View& view,
                                     const std::array<QVXSetup*, STEP_COUNT>& steps)
    : m_mode(mode), m_registry(registry), m_boss(boss), m_window(window), m_view(view), m_steps(steps)
{
}

std::vector<int> QVXProvisorWizard::EnabledSteps(int hardwareType)
{
    // The order inside a list has no effect, since ConnectHardware only sets flags from it. An
    // unknown type enables no step, and Next on the hardware page then leads back to that page.
    switch (hardwareType)
    {
    case 20:
    case 30:
        return {Environment, FlowTaquel};
    case 32:
    case 65:
        return {Environment, FlowDirectConnect, GasExchange};
    case 40:
    case 41:
    case 42:
    case 55:
        return {FlowTaquel};
    case 43:
    case 44:
    case 45:
        return {FlowTaquel, FlowDirectConnect};
    case 49:
        return {Environment, FlowTaquel, GasExchange};
    default:
        return {};
    }
}

int QVXProvisorWizard::KeepChosenFamily(int chosenType, int reportedType)
{
    // Chosen 43 with 41 reported stays 43, and chosen 40 with 44 reported stays 40. Any other pair
    // takes the reported type, so chosen 42 with 44 reported becomes 44.
    if (reportedType >= 40 && reportedType <= 42 && chosenType == 43)
        return 43;
    if (reportedType >= 43 && reportedType <= 45 && chosenType == 40)
        return 40;
    return reportedType;
}

int QVXProvisorWizard::KeepOnScreen(int edge, int screenExtent, int iconExtent)
{
    // Only the far side is limited: with an extent of 1920 and an icon of 32, an edge of 1900
    // becomes 1888 and 1000 stays. Negative edges pass unchanged.
    return edge >= screenExtent - iconExtent ? screenExtent - iconExtent : edge;
}

QVXSetup* QVXProvisorWizard::Step(int index) const
{
    return index >= 0 && index < STEP_COUNT ? m_steps[size_t(index)] : nullptr;
}

void QVXProvisorWizard::SetInstruction(int textId, int secondTextId, COLORREF colour)
{
    // Goes straight to the view and is not remembered, so the end of a device wait cannot bring
    // this text back; ShowInstruction is for texts that must return.
    m_view.SetInstruction(QVXSetup::BuildText(textId, secondTextId), colour);
}

void QVXProvisorWizard::Begin()
{
    m_curStep = HardwarePage;
    EnterStep();
}

std::string QVXProvisorWizard::ConnectionErrorText(int deviceMask) const
{
    // Bit n of the mask stands for device slot n, so slot 0 is 1 and slot 2 is 4.
    const int text = m_boss.IsDevicePortInUse(deviceMask) ? TEXT_IN_USE : TEXT_COMMUNICATION_ERROR;
    return ProvisorString(text) + "\n" + m_boss.GetDeviceNames(deviceMask);
}

bool QVXProvisorWizard::ConnectHardware()
{
    // Emptying all slots first lets the main unit take slot 0, which the rest of the wizard uses
    // as its fixed index.
    m_boss.DetachAllDevices();
    // Nothing to connect to: saying the hardware does not answer would send
    // the technician looking for a fault.
    if (m_registry.nHardwareType == 0)
    {
        QVXMessageBox(ProvisorString(TEXT_NO_FAMILY));
        return false;
    }
    const int index = m_boss.AttachDevice(HARDWARE_TYPE(m_registry.nHardwareType),
                                          HARDWARE_COM_PORT(m_registry.nHardwareComPort));
    if (index != 0 || !m_boss.ConnectDevice(0))
    {
        QVXMessageBox(ConnectionErrorText(1));
        return false;
    }
    m_registry.nHardwareType = int(m_boss.GetDeviceHwType(0));
    m_boss.ResetAllSwitches();
    // Flags left by a unit connected earlier are cleared first, otherwise its steps would stay
    // open for this one.
    for (int step = Environment; step < STEP_COUNT; ++step)
        m_stepEnabled[size_t(step)] = false;
    for (int step : EnabledSteps(m_registry.nHardwareType))
        m_stepEnabled[size_t(step)] = true;
    return true;
}

void QVXProvisorWizard::OnSetup()
{
    m_view.ShowHardwareButtons(false);
    SetInstruction(TEXT_CONNECTING, -1, QVXSetup::INSTRUCTION_YELLOW);
    // ConnectHardware overwrites the type with the reported one, and KeepChosenFamily needs the
    // one the technician picked.
    const int chosenType = m_registry.nHardwareType;
    if (!ConnectHardware())
    {
        // The operator may choose another platform or leave.
        m_registry.nHardwareType = chosenType;
        m_view.ShowHardwareButtons(true);
        SetInstruction(TEXT_HARDWARE_PAGE, -1, QVXSetup::INSTRUCTION_YELLOW);
        return;
    }
    // Changes only the remembered family; the step flags were already set from the reported type
    // and stay as they are.
    m_registry.nHardwareType = KeepChosenFamily(chosenType, m_registry.nHardwareType);
    int secondsOn = 0;
    int minimumRuntime = 0;
    // With a minimum of 600 seconds and 150 already on, the countdown runs for 450 seconds and
    // starts near 07:30.
    if (m_boss.IsSwitchReady(IOSW_MainDevPwr, secondsOn, minimumRuntime))
        OnNext();
    else
        StartCountdown(minimumRuntime - secondsOn);
}

void QVXProvisorWizard::StartCountdown(int seconds)
{
    m_countingDown = true;
    // An end time rather than a counter, so late or missed ticks do not lengthen the wait.
    m_countdownEnd = QVXGetWallClock().Now() + std::chrono::seconds(seconds);
    // The first tick shows the time at once, and when nothing is left to wait it already moves the
    // wizard on; the timer must then not be started. It needs the flag above, as ticks are ignored
    // without it.
    OnCountdownTick();
    if (!m_countingDown)
        return;
    m_view.StartCountdownTimer();
    m_view.EnableButtons(false, true, false, false);
}

void QVXProvisorWizard::OnCountdownTick()
{
    if (!m_countingDown)
        return;
    const auto left = m_countdownEnd - QVXGetWallClock().Now();
    const long long remaining = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    if (remaining <= 0)
    {
        m_view.SetInstruction("", QVXSetup::INSTRUCTION_YELLOW);
        StopCountdown(false);
        return;
    }
    m_view.SetInstruction(WaitingText(remaining), QVXSetup::INSTRUCTION_YELLOW);
}

void QVXProvisorWizard::StopCountdown(bool byBack)
{
    if (!m_countingDown)
        return;
    m_countingDown = false;
    m_view.StopCountdownTimer();
    m_view.SetInstruction("", QVXSetup::INSTRUCTION_YELLOW);
    if (byBack)
        m_view.EnableButtons(false, false, true, false);
    else
        OnNext();
}

bool QVXProvisorWizard::StopCurrentStep()
{
    QVXSetup* step = Step(m_curStep);
    return step == nullptr || step->StopController();
}

bool QVXProvisorWizard::IsMeasuring() const
{
    // The first and last pages do not count: with five pages, pages 1 to 3 are measuring. The
    // environment step never is.
    const bool measuringStep =
        m_curStep == FlowTaquel || m_curStep == FlowDirectConnect || m_curStep == GasExchange;
    return measuringStep && Step(m_curStep) != nullptr && m_curPage > 0 && m_curPage < m_pageCount - 1;
}

void QVXProvisorWizard::EnterStep()
{
    StopCurrentStep();
    m_boss.DeactivateAllChannels();
    // Slot 0, the main unit, stays. Going downwards, a detached slot cannot shift one still to be
    // visited.
    for (int slot = m_boss.GetDeviceCount() - 1; slot >= 1; --slot)
        m_boss.DetachDevice(slot);
    QVXSetup* step = Step(m_curStep);
    m_pageCount = 0;
    if (step != nullptr)
    {
        int type = 0;
        int port = 0;
        // A step lists its devices by index from 0 until it returns false; each is tried until it
        // connects or the technician gives up on it.
        for (int index = 0; step->GetRequiredDevice(index, type, port); ++index)
        {
            for (;;)
            {
                const int slot = m_boss.AttachDevice(HARDWARE_TYPE(type), HARDWARE_COM_PORT(port));
                if (slot >= 0 && m_boss.ConnectDevice(slot))
                    break;
                const std::string text = slot >= 0 && m_boss.IsDevicePortInUse(1 << slot)
                                             ? ConnectionErrorText(1 << slot)
                                             : ProvisorString(TEXT_REQUIRED_DEVICE) + " " +
                                                   GetHwTypeName(HARDWARE_TYPE(type), false);
                // A slot that was attached but did not connect is freed before the question, so
                // neither a retry nor going on leaves it occupied.
                if (slot >= 0)
                    m_boss.DetachDevice(slot);
                // OK retries the same device, Cancel goes on without it.
                if (QVXMessageBox(text, QVX_MB_OKCANCEL, QVX_MB_ICONERROR, QVX_IDCANCEL) != QVX_IDOK)
                    break;
            }
        }
        m_boss.ResetAllSwitches();
        step->Start(m_mode, &m_registry, &m_boss, m_window);
        m_pageCount = step->GetPageCount();
    }
    int titleId = -1;
    if (step != nullptr)
        titleId = step->GetTitleStringId();
    else if (m_curStep == HardwarePage)
    {
        titleId = TEXT_HARDWARE_ID;
        m_pageCount = 1;
    }
    std::string caption = ProvisorString(TEXT_CAPTION);
    if (titleId >= 0)
        caption += " - " + ProvisorString(titleId);
    m_view.SetCaption(caption);
    m_curPage = 0;
    while (m_curPage < m_pageCount && !IsPageUsed(m_curPage))
        ++m_curPage;
    ShowPage();
}

bool QVXProvisorWizard::IsPageUsed(int page) const
{
    if (QVXSetup* step = Step(m_curStep))
        return step->IsPageUsed(page);
    return page < m_pageCount;
}

void QVXProvisorWizard::ShowInstruction(const std::string& text, COLORREF colour)
{
    // Kept because OnDeviceWait writes over the text on screen and must put it back when the wait
    // is over.
    m_instructionText = text;
    m_instructionColour = colour;
    m_view.SetInstruction(text, colour);
}

void QVXProvisorWizard::EnableButtonsFor(int flags)
{
    // Each flag forbids a button, so 0 allows all four. The flags are kept for OnDeviceWait.
    m_pageFlags = flags;
    m_view.EnableButtons(!(flags & QVXSetup::DISABLE_RESTART), !(flags & QVXSetup::DISABLE_BACK),
                         !(flags & QVXSetup::DISABLE_NEXT), !(flags & QVXSetup::DISABLE_SKIP));
}

// A page that needs a warm pump cannot go on before it is: the time left
// stands in its instruction and Next waits; Skip and Exit still lead away.
void QVXProvisorWizard::OnDeviceWait(long long seconds)
{
    if (seconds > 0)
    {
        m_waitingForDevice = true;
        m_view.SetInstruction(WaitingText(seconds), QVXSetup::INSTRUCTION_YELLOW);
        m_view.EnableButtons(!(m_pageFlags & QVXSetup::DISABLE_RESTART), false, false,
                             !(m_pageFlags & QVXSetup::DISABLE_SKIP));
        return;
    }
    if (!m_waitingForDevice)
        return;
    m_waitingForDevice = false;
    m_view.SetInstruction(m_instructionText, m_instructionColour);
    EnableButtonsFor(m_pageFlags);
}

bool QVXProvisorWizard::ShowPage()
{
    m_waitingForDevice = false;
    int flags = 0;
    // Starts as the panel on screen, so a step that does not set one keeps it.
    QWidget* panel = m_curPanel;
    if (QVXSetup* step = Step(m_curStep))
    {
        std::string text;
        COLORREF colour = QVXSetup::INSTRUCTION_YELLOW;
        if (!step->EnterPage(m_curPage, flags, text, colour, panel))
            return false;
        if (!text.empty())
            ShowInstruction(text, colour);
    }
    else
    {
        if (m_curStep != HardwarePage || m_curPage != 0)
            return false;
        m_view.ShowStepButtons(false);
        m_view.ShowHardwareButtons(true);
        panel = m_view.HardwarePanel();
        SetInstruction(TEXT_HARDWARE_PAGE, -1, QVXSetup::INSTRUCTION_YELLOW);
    }
    EnableButtonsFor(flags);
    if (panel != m_curPanel)
    {
        m_curPanel = panel;
        m_view.ShowPanel(panel);
    }
    return true;
}

bool QVXProvisorWizard::LeavePage(bool cancel)
{
    // cancel is false when the page's result is to be accepted and true on Back, Restart and Skip.
    // A step may refuse by returning false, and the callers then stay on the page.
    if (QVXSetup* step = Step(m_curStep))
        return step->LeavePage(m_curPage, cancel);
    if (m_curStep == HardwarePage)
    {
        SetInstruction(TEXT_READING_ENVIRONMENT, -1, QVXSetup::INSTRUCTION_YELLOW);
        m_boss.UpdateEnvironmentFromDevices();
        m_view.ShowStepButtons(true);
    }
    return true;
}

void QVXProvisorWizard::OnNext()
{
    if (!LeavePage(false))
        return;
    ++m_curPage;
    while (m_curPage < m_pageCount && !IsPageUsed(m_curPage))
        ++m_curPage;
    // Past the last used page, or when the next one refuses to open, the step is finished and its
    // result may be saved.
    if (m_curPage >= m_pageCount || !ShowPage())
        GoToNextStep(true);
}

void QVXProvisorWizard::OnBack()
{
    if (ConfirmStopMeasuring(TEXT_STOP_AND_GO_BACK))
        GoBack();
}

void QVXProvisorWizard::OnRestart()
{
    if (ConfirmStopMeasuring(TEXT_STOP_AND_RESTART))
        RestartStep();
}

void QVXProvisorWizard::OnSkip()
{
    if (ConfirmStopMeasuring(TEXT_STOP_AND_SKIP))
        SkipStep();
}

void QVXProvisorWizard::GoBack()
{
    // Back is the only step button left on during a countdown, so pressing it has to end the
    // countdown first.
    StopCountdown(true);
    if (!LeavePage(true))
        return;
    --m_curPage;
    while (m_curPage >= 0 && !IsPageUsed(m_curPage))
        --m_curPage;
    if (m_curPage < 0)
        GoToPreviousStep();
    else
        ShowPage();
}

void QVXProvisorWizard::RestartStep()
{
    if (!LeavePage(true))
        return;
    // On the first page GoToPreviousStep enters the nearest enabled step at or below this index;
    // later pages enter the same step afresh.
    if (m_curPage <= 0)
    {
        GoToPreviousStep();
        return;
    }
    m_curPage = 0;
    EnterStep();
}

void QVXProvisorWizard::SkipStep()
{
    // Nothing is saved here, but a step that has passed is not reset, so OnCancel still offers to
    // save it.
    if (LeavePage(true))
        GoToNextStep(false);
}

void QVXProvisorWizard::GoToPreviousStep()
{
    // From the current index down: the current step is always enabled, so
    // it is entered again.
    int index = m_curStep;
    while (index > 0 && !m_stepEnabled[size_t(index)])
        --index;
    m_curStep = index;
    EnterStep();
}

bool QVXProvisorWizard::SaveToDevice()
{
    QVXShowWaitCursor(true);
    const bool saved = m_boss.SaveHardwareSetup(0);
    QVXShowWaitCursor(false);
    if (!saved)
        QVXMessageBox(ProvisorString(TEXT_WRITE_ERROR), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return saved;
}

void QVXProvisorWizard::GoToNextStep(bool save)
{
    StopCurrentStep();
    QVXSetup* step = Step(m_curStep);
    if (save && step != nullptr && step->IsComplete() && !step->HasFailed())
    {
        // StoreToDevice comes first, and SaveToDevice then writes the hardware set-up. Only a good
        // write resets the step; after a failed one it is left complete, and OnCancel can offer it
        // again.
        step->StoreToDevice();
        if (SaveToDevice())
        {
            step->Reset();
            // OnReport compares this with the unit then connected to tell this run's set-ups from
            // older ones.
            m_written[size_t(m_curStep)] = {UnitIdentity(), step->GetSetupDate()};
        }
    }
    int next = m_curStep;
    do
    {
        // After GasExchange the search wraps to the hardware page, so it ends even when no step is
        // enabled. A type that has only FlowTaquel thus returns there after it.
        next = next >= GasExchange ? HardwarePage : next + 1;
    } while (next != HardwarePage && !m_stepEnabled[size_t(next)]);
    m_curStep = next;
    if (m_curStep == GasExchange && m_stepEnabled[GasExchange])
        m_boss.SetSwitch(IOSW_GXVacuum, true);
    EnterStep();
}

void QVXProvisorWizard::OnControllerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_leaving)
        return;
    QVXSetup* step = Step(m_curStep);
    switch (message)
    {
    case MSG_STATUS:
        OnDeviceError(int(wParam), int(lParam));
        return;
    case MSG_DATA:
        if (step != nullptr)
            step->OnControllerMsg256(wParam, lParam);
        return;
    case MSG_VALUE:
        if (step != nullptr)
            step->OnControllerMsg257(wParam, lParam);
        return;
    case MSG_LIVE_VALUE:
        if (step != nullptr)
            step->OnControllerMsg262(wParam, lParam);
        return;
    case MSG_SWITCH_WAIT:
    case MSG_OUTPUT_WAIT:
        if (step != nullptr)
            OnDeviceWait(lParam);
        return;
    default:
        return;
    }
}

void QVXProvisorWizard::OnDeviceError(int code, int data)
{
    // Here data is a mask of devices. Both answers go through EnterStep, so a retried step starts
    // again from its first used page and reattaches its devices.
    if (code == STATUS_NOT_CONNECTED || code == STATUS_COMMUNICATION_TIMEOUT)
    {
        // OK retries the step, Cancel returns to the hardware page.
        const QVX_MB_ANSWER answer =
            QVXMessageBox(code == STATUS_NOT_CONNECTED
                              ? ConnectionErrorText(data)
                              : ProvisorString(TEXT_COMMUNICATION_ERROR) + "\n" + m_boss.GetDeviceNames(data),
                          QVX_MB_OKCANCEL, QVX_MB_ICONERROR, QVX_IDOK);
        if (answer != QVX_IDOK)
            m_curStep = HardwarePage;
        EnterStep();
        return;
    }
    QVXSetup* step = Step(m_curStep);
    if (step == nullptr)
        return;
    std::string text;
    const int action = step->OnDeviceError(code, data, text);
    // Shown before the action, because a page entered by the action may bring its own text.
    if (!text.empty())
        ShowInstruction(text, QVXSetup::INSTRUCTION_YELLOW);
    switch (action)
    {
    case QVXSetup::ACTION_RESTART:
        // The actions call the moves directly, so no question about stopping the measurement is
        // asked.
        RestartStep();
        break;
    case QVXSetup::ACTION_BACK:
        GoBack();
        break;
    case QVXSetup::ACTION_NEXT:
        OnNext();
        break;
    case QVXSetup::ACTION_SKIP:
        SkipStep();
        break;
    case QVXSetup::ACTION_ENTER_AGAIN:
        ShowPage();
        break;
    case QVXSetup::ACTION_ACCEPT_AND_ENTER_AGAIN:
        if (LeavePage(false))
            ShowPage();
        break;
    case QVXSetup::ACTION_ACCEPT_AND_ENTER_PREVIOUS:
        if (LeavePage(false))
        {
            --m_curPage;
            ShowPage();
        }
        break;
    default:
        break;
    }
}

std::string QVXProvisorWizard::UnitIdentity() const
{
    // Type and serial together, so that equal serials on two types stay apart. Slot 0 must be
    // connected.
    return std::to_string(int(m_boss.GetDeviceHwType(0))) + " " + m_boss.GetDevSpecString(0, SETUP_HW_SERIAL);
}

void QVXProvisorWizard::OnReport()
{
    // Connecting again also sets the step flags, so the report follows the unit that is attached
    // now.
    if (!ConnectHardware())
        return;
    std::string header = GetHwTypeName(m_boss.GetDeviceHwType(0), false);
    const int hwTab = m_boss.GetDevSpecInt(0, SETUP_HW_TAB);
    if (hwTab > 0)
        header += QVXFormat("-%.3d", hwTab);
    const std::string serial = m_boss.GetDevSpecString(0, SETUP_HW_SERIAL);
    if (!serial.empty())
        header += " " + serial;
    const std::string unit = UnitIdentity();
    QVXCalLog log;
    for (int index = 0; index < STEP_COUNT; ++index)
    {
        QVXSetup* step = Step(index);
        if (step == nullptr || !m_stepEnabled[size_t(index)])
            continue;
        step->Start(m_mode, &m_registry, &m_boss, m_window);
        // Marks where this step's rows begin, so the note goes to its first row, and only when the
        // step added any.
        const size_t first = log.Rows().size();
        step->ReportResults(log);
        // A step skipped today shows what the unit held before, and says so.
        // The report read the unit's own set-up date into the step.
        const WrittenSetUp& written = m_written[size_t(index)];
        const bool thisRun =
            !written.unit.empty() && written.unit == unit && SameMinute(written.date, step->GetSetupDate());
        if (log.Rows().size() > first)
            log.AddToHeader(first, ProvisorString(thisRun ? TEXT_SET_UP_IN_THIS_RUN : TEXT_SET_UP_BEFORE));
    }
    m_view.ShowReport(log, header);
}

bool QVXProvisorWizard::ConfirmStopMeasuring(int questionTextId) const
{
    return QVXRunningStep::MayEnd(IsMeasuring(), ProvisorString(questionTextId));
}

bool QVXProvisorWizard::ConfirmCancel()
{
    return ConfirmStopMeasuring(TEXT_STOP_MEASURING);
}

void QVXProvisorWizard::OnCancel()
{
    // What the stopped controller posted on its way out must not move the
    // wizard on behind the exit questions.
    m_leaving = true;
    // Ended here by hand, since StopCountdown would move the wizard on or change its buttons.
    if (m_countingDown)
    {
        m_countingDown = false;
        m_view.StopCountdownTimer();
    }
    // Without a step StopCurrentStep answers true, so Step is not null inside this branch.
    if (!StopCurrentStep())
    {
        // Its passed set-ups can still be saved below, but the unit is not
        // known to be idle.
        QVXMessageBox(ProvisorString(Step(m_curStep)->GetTitleStringId()) + ": " +
                          ProvisorString(TEXT_NOT_STOPPED),
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    }
    // A step page keeps channels of its own active; the devices cannot be
    // detached at exit while it does.
    m_boss.DeactivateAllChannels();
    std::vector<QVXSetup*> passed;
    std::string text = ProvisorString(TEXT_SUCCESSFUL) + "\n";
    for (QVXSetup* step : m_steps)
    {
        // The same step object may stand at more than one index; listing it once keeps it from
        // being stored and named twice.
        if (step == nullptr || !step->IsComplete() || step->HasFailed() ||
            std::find(passed.begin(), passed.end(), step) != passed.end())
            continue;
        passed.push_back(step);
        text += ProvisorString(step->GetTitleStringId()) + "\n";
    }
    if (!passed.empty())
    {
        text += "\n" + ProvisorString(TEXT_SAVE_PASSING);
        // Passed set-ups are kept unless the technician says otherwise.
        if (QVXMessageBox(text, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDYES) == QVX_IDYES)
        {
            // All passed steps store first and one write covers them, so after a failed write none
            // of them is reset.
            for (QVXSetup* step : passed)
                step->StoreToDevice();
            if (SaveToDevice())
                for (QVXSetup* step : passed)
                    step->Reset();
        }
    }
    // Asked only while the pump is on, and only a yes turns it off.
    if (m_boss.GetSwitchState(IOSW_GXVacuum) && QVXMessageBox(ProvisorString(TEXT_PUMP_OFF), QVX_MB_YESNO,
                                                              QVX_MB_ICONQUESTION, QVX_IDNO) == QVX_IDYES)
        m_boss.SetSwitch(IOSW_GXVacuum, false);
}
