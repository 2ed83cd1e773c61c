#pragma once

#include "QVXProvisorRegistry.h"
#include "QVXWizardView.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QPushButton;
class QTextEdit;
class QTimer;
class QVXHwSelectPnl;
class QVXProvisorBridge;
class QVXProvisorWizard;
class QVXSetup;
class QVXTestWindow;
class QVXVKTRBoss;

// The production set-up wizard's window: the panel of the current page, the
// instruction pane below it and the button row. What it does is the
// wizard's; the window shows it and forwards the operator's clicks and the
// controllers' messages.
class CProvisorDlg : public QDialog, public QVXWizardView
{
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 580;
    static constexpr int MIN_HEIGHT = 425;

    // The steps are the caller's (none for a step index the program lacks).
    CProvisorDlg(int mode, QVXVKTRBoss& boss, const std::array<QVXSetup*, PROVISOR_STEP_COUNT>& steps,
                 int simulatedComPort = 0, QWidget* parent = nullptr);
    ~CProvisorDlg() override;

    void OnInitDialog();
    QVXProvisorRegistry& Registry() { return m_registry; }
    QVXProvisorWizard& Wizard() { return *m_wizard; }
    QVXTestWindow* Bridge() const;
    QPushButton* SetupButton() const { return m_setup; }
    QPushButton* ReportButton() const { return m_report; }
    QPushButton* ExitButton() const { return m_exit; }
    QPushButton* RestartButton() const { return m_restart; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* SkipButton() const { return m_skip; }
    QTextEdit* InstructionPane() const { return m_instruction; }
    QVXHwSelectPnl* HardwareSelectPanel() const { return m_hwSelectPnl; }
    // The report dialog's hook: tests print and close it as it opens.
    void SetReportHook(std::function<void(class QVXCalLogDlg&)> hook) { m_reportHook = std::move(hook); }

    // View
    void ShowHardwareButtons(bool show) override;
    void ShowStepButtons(bool show) override;
    void EnableButtons(bool restart, bool back, bool next, bool skip) override;
    void SetInstruction(const std::string& text, COLORREF colour) override;
    QWidget* HardwarePanel() override;
    void ShowPanel(QWidget* panel) override;
    void SetCaption(const std::string& caption) override;
    void StartCountdownTimer() override;
    void StopCountdownTimer() override;
    void ShowReport(QVXCalLog& log, const std::string& header) override;

    // Exit, the close box and Escape.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RepositionControls();
    void SavePlacement();
    void KeepFocusOnTheShownPage();

    int m_mode;
    QVXVKTRBoss& m_boss;
    std::array<QVXSetup*, PROVISOR_STEP_COUNT> m_steps;
    int m_simulatedComPort;
    QVXProvisorRegistry m_registry;
    // The platform the settings held before a simulated analyzer took its
    // place: what is stored again.
    int m_storedHardwareType = 0;
    int m_storedComPort = 0;
    std::unique_ptr<QVXProvisorWizard> m_wizard;
    QVXProvisorBridge* m_bridge;
    bool m_layoutReady = false;
    QGroupBox* m_buttonGroup;
    QTextEdit* m_instruction;
    QGroupBox* m_panelGroup;
    QPushButton* m_setup;
    QPushButton* m_report;
    QPushButton* m_exit;
    QPushButton* m_restart;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_skip;
    QVXHwSelectPnl* m_hwSelectPnl = nullptr;
    QWidget* m_curPanel = nullptr;
    // The steps' panels shown here; the steps own them.
    std::vector<QPointer<QWidget>> m_stepPanels;
    QRect m_panelRect;
    QTimer* m_countdown;
    std::function<void(QVXCalLogDlg&)> m_reportHook;
};
