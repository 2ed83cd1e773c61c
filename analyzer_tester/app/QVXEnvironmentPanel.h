#pragma once

#include "QVXTesterPanel.h"

#include <array>

class KTRTesterRegistry;
class QLineEdit;

// The room the instrument reads: temperature, barometric pressure and
// humidity, each shown in the unit chosen beside it.
class QVXEnvironmentPanel : public QVXTesterPanel
{
    Q_OBJECT
public:
    QVXEnvironmentPanel(QWidget* parent, KTRTesterRegistry* settings);

    bool Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller) override;
    // kind 0 temperature in degrees Celsius, 1 pressure in mmHg, 2 humidity %.
    void OnEnvironment(int kind, double value);

    QLineEdit* ValueEdit(int kind) const { return m_edits[size_t(kind)]; }
    QComboBox* UnitCombo(int kind) const { return m_units[size_t(kind)]; }
    // The text of a value: fewer decimals the larger it is.
    static std::string FormatValue(double value);

private:
    void ShowKind(int kind);

    KTRTesterRegistry* m_settings;
    std::array<QLineEdit*, 3> m_edits{};
    std::array<QComboBox*, 3> m_units{};
    std::array<double, 3> m_values{};
};
