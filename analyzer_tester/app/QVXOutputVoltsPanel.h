#pragma once

#include "QVXTesterPanel.h"

#include <QElapsedTimer>

#include <array>

class QLineEdit;
class QToolButton;

// The analog outputs of the attached devices: pick an output, see its
// present volts, step or type a new value; requests go to the controller.
class QVXOutputVoltsPanel : public QVXTesterPanel
{
    Q_OBJECT
public:
    static constexpr int OutputCount = 8;

    explicit QVXOutputVoltsPanel(QWidget* parent);

    bool Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller) override;
    bool ConfigureOutputs(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller, bool raw);
    void OnOutputVolts(int outputId, double volts);
    // A spin click of delta hundredths of a volt.
    void Spin(int deltaHundredths);

    // The spin steps (hundredths) before and after two seconds for a range.
    static std::pair<int, int> SpinSteps(double minimum, double maximum);
    static int DecimalsFor(double minimum, double maximum);
    // The value a spin step gives: rounded to one decimal for steps of a
    // tenth or more, kept inside the range.
    static double SpunValue(double current, int deltaHundredths, double minimum, double maximum);

    QComboBox* Outputs() const { return m_outputs; }
    QLineEdit* Edit() const { return m_edit; }
    int Selected() const { return m_selected; }

private:
    void SelectOutput(int outputId);
    void ShowValue(double volts, bool updating);
    void OnEditChanged();

    QComboBox* m_outputs = nullptr;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QElapsedTimer m_pressed;
    std::array<double, OutputCount> m_current{};
    std::array<double, OutputCount> m_minimum{};
    std::array<double, OutputCount> m_maximum{};
    int m_selected = -1;
    bool m_updating = false;
};
