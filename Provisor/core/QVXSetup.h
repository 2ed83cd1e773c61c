#pragma once

#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>

class QVXCalLog;
class QVXProvisorRegistry;
class QVXTestController;
class QVXTestWindow;
class QVXVKTRBoss;
class QWidget;

// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = uint32_t;

// The base of the wizard's set-up steps. The wizard drives a step only
// through these operations: it starts it, enters and leaves its numbered
// pages, forwards its controller's messages, has it store its results in
// the instrument's set-up and report what the instrument holds.
class QVXSetup
{
public:
    // What a step's answer to a controller report asks of the wizard.
    enum Action
    {
        ACTION_NONE = 0,
        ACTION_RESTART = 1,
        ACTION_BACK = 2,
        ACTION_NEXT = 4,
        ACTION_SKIP = 8,
        ACTION_ENTER_AGAIN = 256,
        ACTION_ACCEPT_AND_ENTER_AGAIN = 512,
        ACTION_ACCEPT_AND_ENTER_PREVIOUS = 1024
    };
    // Bits of EnterPage's flags that disable the navigation buttons.
    enum DisableBits
    {
        DISABLE_RESTART = 1,
        DISABLE_BACK = 2,
        DISABLE_NEXT = 4,
        DISABLE_SKIP = 8,
        DISABLE_ALL = 0xFFFF
    };
    // Instruction backgrounds.
    static constexpr COLORREF INSTRUCTION_YELLOW = 0x00FFFF;
    static constexpr COLORREF PASSED_GREEN = 0x00FF00;
    static constexpr COLORREF FAILED_RED = 0x0000FF;
    // Results-page texts.
    static constexpr int TEXT_SETUP_PASSED = 10088;
    static constexpr int TEXT_SETUP_FAILED = 10089;

    QVXSetup();
    virtual ~QVXSetup();
    QVXSetup(const QVXSetup&) = delete;
    QVXSetup& operator=(const QVXSetup&) = delete;

    // May be called many times: each entry of the step and each report.
    virtual void Start(int mode, QVXProvisorRegistry* registry, QVXVKTRBoss* boss, QVXTestWindow* dialog);
    virtual int GetTitleStringId() const { return -1; }
    virtual QVXVKTRBoss* GetBoss() const { return boss; }
    // The index-th extra device the step needs; false when none is left.
    virtual bool GetRequiredDevice(int index, int& hardwareType, int& port) const;
    // Called after the results were written: clears the passed state only.
    virtual bool Reset();
    virtual bool IsComplete() const { return complete; }
    virtual bool HasFailed() const { return failed; }
    virtual bool IsPageUsed(int page) const;
    virtual bool EnterPage(int page, int& flags, std::string& text, COLORREF& colour, QWidget*& panel);
    // False keeps the wizard on the page.
    virtual bool LeavePage(int page, bool cancel);
    virtual void OnControllerMsg262(uintptr_t wParam, intptr_t lParam);
    virtual void OnControllerMsg257(uintptr_t wParam, intptr_t lParam);
    virtual void OnControllerMsg256(uintptr_t wParam, intptr_t lParam);
    // A controller report other than a communication failure; the answer is
    // an Action.
    virtual int OnDeviceError(int code, int data, std::string& text);
    virtual void StoreToDevice();
    virtual void ReportResults(QVXCalLog& report);
    // False when the thread did not end within the controller's stop time.
    virtual bool StopController();
    virtual bool IsControllerRunning() const;

    int GetPage() const { return page; }
    int GetPageCount() const { return pageCount; }
    const QVXOleDateTime& GetSetupDate() const { return setupDate; }

    // Starts the controller's thread when it does not run, then posts the
    // command to it.
    void SendCommand(int command);
    // The first text and, when the second id is not negative, the first
    // without line feeds, a line feed and the second.
    static std::string BuildText(int textId, int secondTextId);
    // Now, on the wall clock, as a set-up date.
    static QVXOleDateTime Now();

protected:
    bool complete = false;
    bool failed = false;
    int mode = 0;
    int page = -1;
    int pageCount = 0;
    QVXOleDateTime setupDate;
    QVXVKTRBoss* boss = nullptr;
    QVXProvisorRegistry* registry = nullptr;
    QVXTestWindow* dialog = nullptr;
    // Owned by the derived step.
    QVXTestController* controller = nullptr;
};
