#pragma once

#include <cstdint>
#include <string>

class QVXCalLog;
class QWidget;

// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = uint32_t;

// The wizard's steps: the hardware page and four set-up steps.
constexpr int PROVISOR_STEP_COUNT = 5;

// What the set-up wizard asks of the window that shows it.
class QVXWizardView
{
public:
    virtual ~QVXWizardView() = default;
    // The hardware page shows Setup, Report and Exit; a step page shows
    // Restart, Next and Skip. Back is never shown.
    virtual void ShowHardwareButtons(bool show) = 0;
    virtual void ShowStepButtons(bool show) = 0;
    virtual void EnableButtons(bool restart, bool back, bool next, bool skip) = 0;
    virtual void SetInstruction(const std::string& text, COLORREF colour) = 0;
    virtual QWidget* HardwarePanel() = 0;
    virtual void ShowPanel(QWidget* panel) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // A one-second tick that calls the wizard's OnCountdownTick.
    virtual void StartCountdownTimer() = 0;
    virtual void StopCountdownTimer() = 0;
    virtual void ShowReport(QVXCalLog& log, const std::string& header) = 0;
};
