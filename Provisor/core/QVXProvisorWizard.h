#pragma once

#include "QVXSetup.h"
#include "QVXWizardView.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class QVXCalLog;
class QVXProvisorRegistry;
class QVXTestWindow;
class QVXVKTRBoss;
class QWidget;

// The production set-up wizard's logic: the hardware page, the step table
// by hardware type, the warm-up countdown, moving between the steps' pages,
// the controllers' reports, saving passed steps into the instrument, the
// report and the questions at exit. The window that shows it implements
// View; everything the operator decides goes through the message hooks.
class QVXProvisorWizard
{
public:
    static constexpr int STEP_COUNT = PROVISOR_STEP_COUNT;
    enum StepIndex
    {
        HardwarePage = 0,
        Environment = 1,
        FlowTaquel = 2,
        FlowDirectConnect = 3,
        GasExchange = 4
    };
    // Controller messages the window forwards.
    static constexpr uint32_t MSG_DATA = 0x500;
    static constexpr uint32_t MSG_VALUE = 0x501;
    static constexpr uint32_t MSG_STATUS = 0x505;
    static constexpr uint32_t MSG_LIVE_VALUE = 0x506;
    // Seconds a controller still waits for a switch or an output to settle.
    static constexpr uint32_t MSG_SWITCH_WAIT = 0x507;
    static constexpr uint32_t MSG_OUTPUT_WAIT = 0x508;
    // Communication failures the wizard handles itself.
    static constexpr int STATUS_NOT_CONNECTED = 4;
    static constexpr int STATUS_COMMUNICATION_TIMEOUT = 24;

    using View = QVXWizardView;

    QVXProvisorWizard(int mode, QVXProvisorRegistry& registry, QVXVKTRBoss& boss, QVXTestWindow* window,
                      View& view, const std::array<QVXSetup*, STEP_COUNT>& steps);

    // The steps a hardware type needs (the hardware page not counted).
    static std::vector<int> EnabledSteps(int hardwareType);
    // The type the registry keeps: the chosen one within its family.
    static int KeepChosenFamily(int chosenType, int reportedType);
    // A stored left (or top) edge at or past the screen's far edge less an
    // icon is moved back to it.
    static int KeepOnScreen(int edge, int screenExtent, int iconExtent);

    // Starts at the hardware page.
    void Begin();
    void OnSetup();
    void OnReport();
    void OnNext();
    // Back, Restart and Skip as the technician presses them: each asks
    // first when it would end a flow or gas measurement.
    void OnBack();
    void OnRestart();
    void OnSkip();
    // Before Exit, the close box or Escape ends the program: false when a
    // flow or gas measurement is under way and the technician keeps it.
    bool ConfirmCancel();
    // Exit, close box or Escape: the passed steps and the pump are asked
    // about; the window then closes.
    void OnCancel();
    void OnCountdownTick();
    void OnControllerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnDeviceError(int code, int data);
    // False when the step's controller did not stop within its time.
    bool StopCurrentStep();
    // Between a flow or gas step's entry page and its results.
    bool IsMeasuring() const;

    int GetCurrentStep() const { return m_curStep; }
    int GetCurrentPage() const { return m_curPage; }
    bool IsStepEnabled(int index) const { return m_stepEnabled[size_t(index)]; }
    bool IsCountingDown() const { return m_countingDown; }

private:
    // The one question before anything the technician does ends a running
    // flow or gas measurement, No its default: true when none runs or Yes.
    bool ConfirmStopMeasuring(int questionTextId) const;
    // What Back, Restart and Skip do, asked or not (a step's own answer
    // to a report is never asked about).
    void GoBack();
    void RestartStep();
    void SkipStep();
    bool ConnectHardware();
    // A device of the mask that cannot be reached: another program having
    // its port is said as such, anything else as a communication error;
    // the devices' names follow.
    std::string ConnectionErrorText(int deviceMask) const;
    void EnterStep();
    bool IsPageUsed(int page) const;
    bool ShowPage();
    bool LeavePage(bool cancel);
    void GoToNextStep(bool save);
    void GoToPreviousStep();
    bool SaveToDevice();
    // The unit connected, as the report's header names it.
    std::string UnitIdentity() const;
    void StartCountdown(int seconds);
    void StopCountdown(bool byBack);
    void SetInstruction(int textId, int secondTextId, COLORREF colour);
    void ShowInstruction(const std::string& text, COLORREF colour);
    void EnableButtonsFor(int flags);
    void OnDeviceWait(long long seconds);
    QVXSetup* Step(int index) const;

    int m_mode;
    QVXProvisorRegistry& m_registry;
    QVXVKTRBoss& m_boss;
    QVXTestWindow* m_window;
    View& m_view;
    std::array<QVXSetup*, STEP_COUNT> m_steps;
    std::array<bool, STEP_COUNT> m_stepEnabled{true, true, true, true, true};
    int m_curStep = 0;
    int m_curPage = 0;
    int m_pageCount = 0;
    QWidget* m_curPanel = nullptr;
    bool m_countingDown = false;
    bool m_leaving = false;
    // The page's own instruction and buttons, shown again when a
    // controller's wait for the device is over.
    bool m_waitingForDevice = false;
    std::string m_instructionText;
    COLORREF m_instructionColour = 0;
    int m_pageFlags = 0;
    std::chrono::system_clock::time_point m_countdownEnd{};
    // The unit (type and serial number) each step's set-up was written into
    // in this run, and the set-up date written; empty for a step not
    // written. The report tells these set-ups from the ones the unit held
    // before: another unit of the type with the same serial number (every
    // simulated one, or one whose number is not set) holds another date.
    struct WrittenSetUp
    {
        std::string unit;
        QVXOleDateTime date;
    };
    std::array<WrittenSetUp, STEP_COUNT> m_written{};
};
