/*
 * Shows the set-up wizard and passes the operator's input to it. Button clicks, countdown ticks
 * and bridge messages go to the wizard object, which answers through the view methods by choosing
 * the panel, the instruction text and the enabled buttons. OnInitDialog has to run after
 * construction and before any input, because it loads the settings and creates the wizard that the
 * handlers use without a null test. Closing goes through reject, which lets the wizard refuse and
 * then stores the window's placement.
 */
#include "CProvisorDlg.h"

#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXHwSelectPnl.h"
#include "QVXProvisorBridge.h"
#include "QVXProvisorStrings.h"
#include "QVXProvisorWizard.h"
#include "QVXRunningStepButtons.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace
{
constexpr int COUNTDOWN_TICK_MS = 1000;
constexpr int BUTTON_BOTTOM_GAP = 8;
constexpr int GROUP_ABOVE_BUTTONS = 10;
constexpr int GROUP_BELOW_BUTTONS = 6;
constexpr int EDGE = 2;
constexpr int PANEL_TOP = 5;
constexpr int INSTRUCTION_HEIGHT = 60;
constexpr int ICON_EXTENT = 32;

QColor FromColorRef(COLORREF colour)
{
    // A COLORREF keeps red in its lowest byte, so 0x0000FF becomes QColor(255, 0, 0).
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}
} // namespace

CProvisorDlg::CProvisorDlg(int mode, QVXVKTRBoss& boss,
                           const std::array<QVXSetup*, QVXProvisorWizard::STEP_COUNT>& steps,
                           int simulatedComPort, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_boss(boss), m_steps(steps), m_simulatedComPort(simulatedComPort),
      m_bridge(new QVXProvisorBridge(this)), m_buttonGroup(new QGroupBox(this)),
      m_instruction(new QTextEdit(this)), m_panelGroup(new QGroupBox(this)),
      m_setup(new QPushButton("Setup", this)), m_report(new QPushButton(QString::fromUtf8("报告"), this)),
      m_exit(new QPushButton(QString::fromUtf8("出口"), this)),
      m_restart(new QPushButton(QString::fromUtf8("重新开始"), this)), m_back(new QPushButton("Back", this)),
      m_next(new QPushButton(QString::fromUtf8("下一个"), this)),
      m_skip(new QPushButton(QString::fromUtf8("跳过"), this)), m_countdown(new QTimer(this))
{
    setWindowTitle("Provisor");
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    m_instruction->setReadOnly(true);
    QFont bold = m_instruction->font();
    bold.setBold(true);
    bold.setPointSize(10);
    m_instruction->setFont(bold);
    // The buttons that leave a step or the program never take the focus:
    // when Next is disabled under a running measurement, Qt would hand its
    // focus on to the next button, and a Space meant for Next would end
    // the measurement. Clicked, they ask first (the wizard's rule).
    QVXRunningStepButtons::KeepOffFocus({m_exit, m_restart, m_back, m_skip});
    m_countdown->setInterval(COUNTDOWN_TICK_MS);
    // The lambdas read m_wizard when they fire, not when they are connected, so they can be set up
    // here although the wizard is created later in OnInitDialog.
    connect(m_countdown, &QTimer::timeout, this, [this] { m_wizard->OnCountdownTick(); });
    connect(m_bridge, &QVXProvisorBridge::ControllerMessage, this,
            [this](quint32 message, quintptr wParam, qintptr lParam)
            { m_wizard->OnControllerMessage(message, wParam, lParam); });
    connect(m_setup, &QPushButton::clicked, this, [this] { m_wizard->OnSetup(); });
    connect(m_report, &QPushButton::clicked, this, [this] { m_wizard->OnReport(); });
    connect(m_exit, &QPushButton::clicked, this, &CProvisorDlg::reject);
    connect(m_restart, &QPushButton::clicked, this, [this] { m_wizard->OnRestart(); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_wizard->OnBack(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_wizard->OnNext(); });
    connect(m_skip, &QPushButton::clicked, this, [this] { m_wizard->OnSkip(); });
}

CProvisorDlg::~CProvisorDlg()
{
    // The wizard is null when OnInitDialog never ran. The step is stopped while the bridge and its
    // panel still exist. After that the panels are detached, since the QWidget destructor would
    // otherwise delete them as children and their steps would delete them a second time. A
    // QPointer is already null for a panel its step has destroyed.
    if (m_wizard)
        m_wizard->StopCurrentStep();
    // The steps delete their own panels.
    for (const QPointer<QWidget>& panel : m_stepPanels)
        if (panel)
            panel->setParent(nullptr);
}

QVXTestWindow* CProvisorDlg::Bridge() const
{
    return m_bridge;
}

void CProvisorDlg::OnInitDialog()
{
    // Back is never shown; the steps still reach it through their answers.
    m_back->hide();
    m_registry.Load();
    // Both values are taken before the simulated port replaces the loaded one, so that
    // SavePlacement can put them back.
    m_storedHardwareType = m_registry.nHardwareType;
    m_storedComPort = m_registry.nHardwareComPort;
    if (m_simulatedComPort > 0)
        m_registry.nHardwareComPort = m_simulatedComPort;
    // The settings hold edges, not a size: left 100 and right 700 give a width of 600.
    QRect placement(m_registry.dlgLeft, m_registry.dlgTop, m_registry.dlgRight - m_registry.dlgLeft,
                    m_registry.dlgBottom - m_registry.dlgTop);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        // Only the corner moves here; the stored size is kept.
        placement.moveLeft(
            QVXProvisorWizard::KeepOnScreen(placement.left(), screen->geometry().width(), ICON_EXTENT));
        placement.moveTop(
            QVXProvisorWizard::KeepOnScreen(placement.top(), screen->geometry().height(), ICON_EXTENT));
    }
    setGeometry(placement);
    // A child of the dialog from the start, unlike the steps' panels, and present before the
    // wizard can ask for it through HardwarePanel.
    m_hwSelectPnl = new QVXHwSelectPnl(&m_registry, this);
    m_hwSelectPnl->hide();
    m_wizard = std::make_unique<QVXProvisorWizard>(m_mode, m_registry, m_boss, m_bridge, *this, m_steps);
    // RepositionControls ignores resize events up to this point, so it is called once by hand.
    // That gives m_panelRect its value before Begin can show a page.
    m_layoutReady = true;
    RepositionControls();
    m_wizard->Begin();
}

void CProvisorDlg::RepositionControls()
{
    if (!m_layoutReady)
        return;
    const int width = this->width();
    const int height = this->height();
    // All buttons get one size, the larger of the two hints in each direction.
    const QSize button = m_restart->sizeHint().expandedTo(m_setup->sizeHint());
    const int quarter = width / 4;
    const int buttonTop = height - BUTTON_BOTTOM_GAP - button.height();
    auto place = [&](QPushButton* target, int index)
    {
        // Each button is centred in its quarter of the width: at 580 pixels a quarter is 145, so
        // an 80 pixel button in slot 2 starts at 290 + 32 = 322.
        target->setGeometry(quarter * index + (quarter - button.width()) / 2, buttonTop, button.width(),
                            button.height());
    };
    // Setup and Restart share a slot, as do Report and Back, and Exit and Next.
    // ShowHardwareButtons and ShowStepButtons switch the two sets separately, so a caller that
    // shows both at once stacks them.
    place(m_setup, 0);
    place(m_restart, 0);
    place(m_report, 1);
    place(m_back, 1);
    place(m_exit, 2);
    place(m_next, 2);
    place(m_skip, 3);
    // The rest is worked out from the bottom up. With a height of 425 and buttons 24 high, the
    // buttons start at 393, their group at 383, the instruction pane at 321, and the panel group
    // is left 315 high.
    const int groupTop = buttonTop - GROUP_ABOVE_BUTTONS;
    m_buttonGroup->setGeometry(EDGE, groupTop, width - 2 * EDGE,
                               button.height() + GROUP_ABOVE_BUTTONS + GROUP_BELOW_BUTTONS);
    const int instructionTop = groupTop - EDGE - INSTRUCTION_HEIGHT;
    m_instruction->setGeometry(EDGE, instructionTop, width - 2 * EDGE, INSTRUCTION_HEIGHT);
    m_panelGroup->setGeometry(EDGE, EDGE, width - 2 * EDGE, instructionTop - 2 * EDGE - EDGE);
    // Inset so that the page leaves the group box's frame visible, with extra room at the top.
    m_panelRect = m_panelGroup->geometry().adjusted(EDGE, PANEL_TOP + EDGE, -EDGE, -EDGE);
    if (m_curPanel != nullptr)
        m_curPanel->setGeometry(m_panelRect);
    update();
}

void CProvisorDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RepositionControls();
}

// QDialog would answer a Return that reaches it by clicking its default button, which could move
// the wizard on unasked.
void CProvisorDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter does nothing; Escape closes as Exit does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void CProvisorDlg::reject()
{
    // A refusal leaves the window open, with neither the step cancelled nor the placement stored.
    if (!m_wizard->ConfirmCancel())
        return;
    m_wizard->OnCancel();
    SavePlacement();
    QDialog::reject();
}

void CProvisorDlg::SavePlacement()
{
    const QRect placement = geometry();
    m_registry.dlgLeft = placement.left();
    m_registry.dlgTop = placement.top();
    // Left plus width, not QRect::right(), which is one less. OnInitDialog subtracts the edges
    // again and gets the same size back.
    m_registry.dlgRight = placement.left() + placement.width();
    m_registry.dlgBottom = placement.top() + placement.height();
    // The platform chosen for a simulated analyzer is not the cart's.
    const int chosenType = m_registry.nHardwareType;
    // The stored platform is in the settings only while Store runs. With a simulated port 5 over a
    // stored port 1, Store sees 1 and the settings in memory then return to 5.
    const int chosenPort = m_registry.nHardwareComPort;
    if (m_simulatedComPort > 0)
    {
        m_registry.nHardwareType = m_storedHardwareType;
        m_registry.nHardwareComPort = m_storedComPort;
    }
    m_registry.Store();
    m_registry.nHardwareType = chosenType;
    m_registry.nHardwareComPort = chosenPort;
}

void CProvisorDlg::ShowHardwareButtons(bool show)
{
    m_setup->setVisible(show);
    m_report->setVisible(show);
    m_exit->setVisible(show);
}

void CProvisorDlg::ShowStepButtons(bool show)
{
    m_restart->setVisible(show);
    m_next->setVisible(show);
    m_skip->setVisible(show);
}

void CProvisorDlg::EnableButtons(bool restart, bool back, bool next, bool skip)
{
    // Disabled, Next would hand its focus on to the next field in the chain,
    // often the page just left; the dialog takes it instead.
    if (!next && m_next->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_restart->setEnabled(restart);
    m_back->setEnabled(back);
    m_next->setEnabled(next);
    m_skip->setEnabled(skip);
    KeepFocusOnTheShownPage();
}

// The keys go where the technician sees them go: a field of a page no longer
// shown (the syringe volume, a serial number) that kept the focus would take
// a Space or a digit meant for Next while the measurement runs on it.
void CProvisorDlg::KeepFocusOnTheShownPage()
{
    QWidget* focus = QApplication::focusWidget();
    // Nothing to do when no widget has the focus or the dialog has it already; a focus in another
    // window is left alone.
    if (focus == nullptr || focus == this || !isAncestorOf(focus))
        return;
    // isVisible is also false for a field whose page is hidden, so checking the field alone is
    // enough.
    if (focus->isVisible() && focus->isEnabled())
        return;
    setFocus(Qt::OtherFocusReason);
}

void CProvisorDlg::SetInstruction(const std::string& text, COLORREF colour)
{
    QPalette palette = m_instruction->palette();
    palette.setColor(QPalette::Base, FromColorRef(colour));
    m_instruction->setPalette(palette);
    m_instruction->setPlainText(QString::fromStdString(text));
    // Painted at once, so the new text is on screen even if the caller keeps the event loop
    // waiting.
    m_instruction->repaint();
}

QWidget* CProvisorDlg::HardwarePanel()
{
    return m_hwSelectPnl;
}

void CProvisorDlg::ShowPanel(QWidget* panel)
{
    // The old page is hidden before the new one takes its place; a null panel just leaves the area
    // empty.
    if (m_curPanel != nullptr)
        m_curPanel->hide();
    m_curPanel = panel;
    if (m_curPanel == nullptr)
    {
        KeepFocusOnTheShownPage();
        return;
    }
    // True on a step panel's first showing only, so it is adopted and remembered once. Reparenting
    // hides a widget, which is why show comes afterwards. The hardware panel stays off the list
    // because the dialog owns it and must delete it.
    if (m_curPanel->parent() != this)
    {
        m_curPanel->setParent(this);
        if (m_curPanel != m_hwSelectPnl)
            m_stepPanels.emplace_back(m_curPanel);
    }
    m_curPanel->setGeometry(m_panelRect);
    m_curPanel->show();
    KeepFocusOnTheShownPage();
}

void CProvisorDlg::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void CProvisorDlg::StartCountdownTimer()
{
    // Ticks repeat until StopCountdownTimer; starting a running timer begins its interval anew.
    m_countdown->start();
}

void CProvisorDlg::StopCountdownTimer()
{
    m_countdown->stop();
}

void CProvisorDlg::ShowReport(QVXCalLog& log, const std::string& header)
{
    QVXCalLogDlg report(this);
    // The registry and the rows must be in place before OnInitDialog, which builds the grid from
    // them.
    report.SetRegistry(&m_registry, header);
    report.ClearRows();
    report.Log() = log;
    report.OnInitDialog();
    // The zero delay holds the hook back until exec runs its event loop, when the dialog is open.
    // Exec returns only after closing, so the reference to the local dialog holds meanwhile.
    if (m_reportHook)
        QTimer::singleShot(0, &report, [this, &report] { m_reportHook(report); });
    report.exec();
}
