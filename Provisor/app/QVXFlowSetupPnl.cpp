/*
 * Lays out the entry widgets and keeps them in step with the settings. SetRegistry has to come
 * before OnInitDialog, which fills the widgets while m_initialised is false, so that the edits'
 * handlers do not write back. After that a change goes into the registry at once. The syringe spin
 * yields only steps and springs back to its middle, while the efforts spin holds the number
 * itself.
 */
#include "QVXFlowSetupPnl.h"

#include "QVXProvisorRegistry.h"
#include "QVXVTKEdit.h"
#include "QVXVTKKeyboardPnl.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QSpinBox>

#include <algorithm>

namespace
{
constexpr int MARGIN = 5;
constexpr int ROW_HEIGHT = 40;
constexpr int LABEL_WIDTH = 90;
constexpr int EDIT_WIDTH = 70;
constexpr int SPIN_WIDTH = 20;
constexpr int KEYBOARD_RIGHT_MARGIN = 15;
constexpr int INPUT_DECIMAL = 3;
constexpr int INPUT_WHOLE = 2;
} // namespace

QVXFlowSetupPnl::QVXFlowSetupPnl(QWidget* parent)
    : QWidget(parent), m_syringe(new QVXVTKEdit(this)), m_syringeSpin(new QSpinBox(this)),
      m_efforts(new QVXVTKEdit(this)), m_effortsSpin(new QSpinBox(this)),
      m_mechLung(new QCheckBox("Using mechanical lung", this)), m_keyboard(new QVXVTKKeyboardPnl(this))
{
    auto* syringeLabel = new QLabel("Syringe\n Volume (L):", this);
    auto* effortsLabel = new QLabel("Number of\n Efforts:", this);
    syringeLabel->setGeometry(MARGIN, MARGIN, LABEL_WIDTH, ROW_HEIGHT);
    effortsLabel->setGeometry(MARGIN, MARGIN + ROW_HEIGHT, LABEL_WIDTH, ROW_HEIGHT);
    const int editLeft = MARGIN + LABEL_WIDTH;
    m_syringe->setGeometry(editLeft, MARGIN + 8, EDIT_WIDTH, ROW_HEIGHT - 16);
    m_efforts->setGeometry(editLeft, MARGIN + ROW_HEIGHT + 8, EDIT_WIDTH, ROW_HEIGHT - 16);
    // The spins are only buddies: their own value never changes.
    for (QSpinBox* spin : {m_syringeSpin, m_effortsSpin})
    {
        spin->setRange(SPIN_MIN, SPIN_MAX);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    m_syringeSpin->setGeometry(editLeft + EDIT_WIDTH, MARGIN + 8, SPIN_WIDTH, ROW_HEIGHT - 16);
    m_effortsSpin->setGeometry(editLeft + EDIT_WIDTH, MARGIN + ROW_HEIGHT + 8, SPIN_WIDTH, ROW_HEIGHT - 16);
    m_mechLung->setGeometry(MARGIN, MARGIN + 2 * ROW_HEIGHT, 250, ROW_HEIGHT - 16);
    m_keyboard->CreatePanel(this);
    m_keyboard->hide();
    m_syringe->installEventFilter(this);
    m_efforts->installEventFilter(this);

    // Connected after setRange, which lifts the spin from 0 to 1, so that this change reaches no
    // handler. The middle is (1 + 10) / 2 = 5 in whole numbers: an up click gives 6, a delta of 1,
    // and the spin returns to 5. Without the blocker the return would call this handler again with
    // a delta of 0.
    connect(m_syringeSpin, &QSpinBox::valueChanged, this,
            [this](int value)
            {
                const int delta = value - (SPIN_MIN + SPIN_MAX) / 2;
                const QSignalBlocker block(m_syringeSpin);
                m_syringeSpin->setValue((SPIN_MIN + SPIN_MAX) / 2);
                OnSyringeSpin(delta);
            });
    connect(m_effortsSpin, &QSpinBox::valueChanged, this,
            [this](int value)
            {
                if (m_initialised)
                    m_efforts->SetEditVal(value);
            });
    connect(m_syringe, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_initialised && m_registry != nullptr)
                    m_registry->syringeVol = m_syringe->GetEditFPVal();
            });
    connect(m_efforts, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_initialised && m_registry != nullptr)
                    m_registry->numEfforts = m_efforts->GetEditVal();
            });
    connect(m_mechLung, &QCheckBox::toggled, this,
            [this](bool checked)
            {
                if (m_registry != nullptr)
                    m_registry->usingMechLung = checked;
            });
}

void QVXFlowSetupPnl::SetRegistry(QVXProvisorRegistry* registry, bool showKeyboard)
{
    m_registry = registry;
    m_showKeyboard = showKeyboard;
}

void QVXFlowSetupPnl::OnInitDialog()
{
    m_initialised = false;
    const QSignalBlocker block(m_effortsSpin);
    // Unblocked, the centring could call OnSyringeSpin, which does not test m_initialised and
    // would write the edit's old value over the stored volume before it is read below.
    m_syringeSpin->blockSignals(true);
    m_syringeSpin->setValue((SPIN_MIN + SPIN_MAX) / 2);
    m_syringeSpin->blockSignals(false);
    if (m_registry != nullptr)
    {
        m_syringe->SetEditFPVal(m_registry->syringeVol, 1);
        m_efforts->SetEditVal(m_registry->numEfforts);
        // With 12 stored the spin can only go to 10; its blocker and the cleared flag keep that 10
        // out of the edit and the settings.
        m_effortsSpin->setValue(std::clamp(m_registry->numEfforts, SPIN_MIN, SPIN_MAX));
        m_mechLung->setChecked(m_registry->usingMechLung);
    }
    m_keyboard->setVisible(m_showKeyboard);
    m_syringe->setFocus();
    m_syringe->selectAll();
    m_initialised = true;
}

void QVXFlowSetupPnl::OnSyringeSpin(int delta)
{
    // With 3.0 entered, a delta of 2 gives 3.2; with 1.0, a delta of -1 stays at 1.0.
    const double volume =
        std::clamp(m_syringe->GetEditFPVal() + delta * SYRINGE_STEP_L, double(SPIN_MIN), double(SPIN_MAX));
    if (m_registry != nullptr)
        m_registry->syringeVol = volume;
    m_syringe->SetEditFPVal(volume, 1);
}

bool QVXFlowSetupPnl::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard learns which edit to type into and whether it takes decimals. The event is
    // passed on, so the edit still gets its focus.
    if (event->type() == QEvent::FocusIn && (watched == m_syringe || watched == m_efforts))
        m_keyboard->SetInputFocus(static_cast<QWidget*>(watched),
                                  watched == m_syringe ? INPUT_DECIMAL : INPUT_WHOLE);
    return QWidget::eventFilter(watched, event);
}

void QVXFlowSetupPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The check box ends at 108 (85 + 24 - 1), so the keyboard starts at 113 and takes the height
    // left, or none in a shorter panel.
    const int top = m_mechLung->geometry().bottom() + MARGIN;
    m_keyboard->setGeometry(MARGIN, top, event->size().width() - KEYBOARD_RIGHT_MARGIN,
                            std::max(0, event->size().height() - top));
}
