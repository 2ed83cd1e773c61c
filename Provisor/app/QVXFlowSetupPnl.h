#pragma once

#include <QWidget>

class QCheckBox;
class QSpinBox;
class QVXProvisorRegistry;
class QVXVTKEdit;
class QVXVTKKeyboardPnl;

// The flow step's entry: the syringe volume and the efforts per target flow,
// each with a spin, and whether a mechanical lung makes the strokes; every
// change goes straight into the settings. The on-screen keyboard shows only
// on the units without a keyboard of their own.
class QVXFlowSetupPnl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SPIN_MIN = 1;
    static constexpr int SPIN_MAX = 10;
    static constexpr double SYRINGE_STEP_L = 0.1;

    explicit QVXFlowSetupPnl(QWidget* parent = nullptr);

    void SetRegistry(QVXProvisorRegistry* registry, bool showKeyboard);
    // The settings into the entries.
    void OnInitDialog();
    // The syringe spin moved by delta steps.
    void OnSyringeSpin(int delta);

    QVXVTKEdit* SyringeEdit() const { return m_syringe; }
    QVXVTKEdit* EffortsEdit() const { return m_efforts; }
    QSpinBox* SyringeSpin() const { return m_syringeSpin; }
    QSpinBox* EffortsSpin() const { return m_effortsSpin; }
    QCheckBox* MechLungCheck() const { return m_mechLung; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_initialised = false;
    bool m_showKeyboard = false;
    QVXProvisorRegistry* m_registry = nullptr;
    QVXVTKEdit* m_syringe;
    QSpinBox* m_syringeSpin;
    QVXVTKEdit* m_efforts;
    QSpinBox* m_effortsSpin;
    QCheckBox* m_mechLung;
    QVXVTKKeyboardPnl* m_keyboard;
};
