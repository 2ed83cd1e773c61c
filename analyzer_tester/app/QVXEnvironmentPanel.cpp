/*
 * Shows temperature, pressure and humidity readings, the first two in a unit the user picks.
 * OnEnvironment stores each reading in its base unit and ShowKind converts it on the way to the
 * text field, so a change of unit redraws from the stored value without a new reading. Configure
 * decides which fields appear and hides the whole panel when the hardware has none of the sensors.
 */
#include "QVXEnvironmentPanel.h"

#include "KTRTesterRegistry.h"
#include "QVXFormat.h"
#include "QVXPressure.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace
{
constexpr int Celsius = 2;
constexpr int Fahrenheit = 3;

const QVXTesterPanel::Definition& EnvironmentDefinition()
{
    static const QVXTesterPanel::Definition definition{157, "QVXEnvironmentPanel", 1135, "Ambiente", {}};
    return definition;
}
} // namespace

QVXEnvironmentPanel::QVXEnvironmentPanel(QWidget* parent, KTRTesterRegistry* settings)
    : QVXTesterPanel(EnvironmentDefinition(), parent), m_settings(settings)
{
    static const int editIds[3] = {1137, 1139, 1140};
    for (int kind = 0; kind < 3; ++kind)
    {
        m_edits[size_t(kind)] = new QLineEdit(this);
        m_edits[size_t(kind)]->setReadOnly(true);
        m_edits[size_t(kind)]->setObjectName(QString::number(editIds[kind]));
        m_edits[size_t(kind)]->setFixedWidth(60);
    }
    m_units[0] = new QComboBox(this);
    m_units[0]->addItem("C", Celsius);
    m_units[0]->addItem("F", Fahrenheit);
    m_units[1] = new QComboBox(this);
    const char* pressureUnits[] = {"mmHg", "cmH2O", "kPa", "hPa", "torr", "inHg", "inH2O"};
    for (int unit = 0; unit < 7; ++unit)
        m_units[1]->addItem(pressureUnits[unit], unit);
    // Sorting by text breaks the match between an item's position and its unit code: mmHg is added
    // first but ends up after kPa. From here on a unit must be found through its item data, not
    // its index.
    m_units[0]->model()->sort(0);
    m_units[1]->model()->sort(0);
    // Humidity has no unit to choose, so code that walks all three kinds must check this entry for
    // null.
    m_units[2] = nullptr;
    const int temperatureUnit = m_settings != nullptr ? m_settings->TemperatureUnit : Celsius;
    const int pressureUnit = m_settings != nullptr ? m_settings->PressureUnit : QVXPressure::MmHg;
    // findData returns -1 for a stored code that no item carries; max turns that into the first
    // item.
    m_units[0]->setCurrentIndex(std::max(0, m_units[0]->findData(temperatureUnit)));
    m_units[1]->setCurrentIndex(std::max(0, m_units[1]->findData(pressureUnit)));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the initial
    // selection above does not write to the settings.
    for (int kind = 0; kind < 2; ++kind)
        connect(m_units[size_t(kind)], QOverload<int>::of(&QComboBox::activated), this,
                [this, kind](int index)
                {
                    const int unit = m_units[size_t(kind)]->itemData(index).toInt();
                    if (m_settings != nullptr)
                        (kind == 0 ? m_settings->TemperatureUnit : m_settings->PressureUnit) = unit;
                    ShowKind(kind);
                });
    auto* percent = new QLabel("%", this);
    percent->setObjectName("1141");
    m_edits[0]->setGeometry(6, 18, 60, 24);
    m_units[0]->setGeometry(68, 18, 50, 24);
    m_edits[1]->setGeometry(124, 18, 60, 24);
    m_units[1]->setGeometry(186, 18, 70, 24);
    m_edits[2]->setGeometry(262, 18, 50, 24);
    percent->setGeometry(314, 18, 14, 24);
    resize(334, 48);
}

bool QVXEnvironmentPanel::Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller)
{
    // Hidden first, so that the early return without a controller leaves the panel out of sight.
    hide();
    m_controller = controller;
    if (controller == nullptr)
        return false;
    bool any = false;
    for (int kind = 0; kind < 3; ++kind)
    {
        const bool exists = boss.HasEnvSensor(kind);
        m_edits[size_t(kind)]->setVisible(exists);
        if (m_units[size_t(kind)] != nullptr)
            m_units[size_t(kind)]->setVisible(exists);
        any = any || exists;
    }
    setVisible(any);
    return any;
}

std::string QVXEnvironmentPanel::FormatValue(double value)
{
    const double size = std::fabs(value);
    // The limits are tested before rounding: 760.4 gives "760", 36.62 gives "36.6", and 99.96
    // still takes one decimal and gives "100.0".
    return QVXFormat("%.*f", size >= 100 ? 0 : size >= 10 ? 1 : 2, value);
}

void QVXEnvironmentPanel::OnEnvironment(int kind, double value)
{
    if (kind < 0 || kind > 2)
        return;
    // Kept unconverted, since ShowKind converts afresh on each call; storing the shown value would
    // convert it twice.
    m_values[size_t(kind)] = value;
    ShowKind(kind);
}

void QVXEnvironmentPanel::ShowKind(int kind)
{
    // Before a first reading the stored value is 0, so choosing Fahrenheit then shows "32.0".
    double shown = m_values[size_t(kind)];
    if (m_settings != nullptr && kind == 0 && m_units[0]->currentData().toInt() == Fahrenheit)
        shown = shown * 9.0 / 5.0 + 32.0;
    else if (m_settings != nullptr && kind == 1)
    {
        // The stored pressure is in mmHg, so it is tagged as such before ConvertTo changes it to
        // the unit code held by the selected item.
        QVXPressure pressure;
        pressure.Set(float(shown), QVXPressure::MmHg);
        pressure.ConvertTo(m_units[1]->currentData().toInt());
        shown = pressure.value;
    }
    m_edits[size_t(kind)]->setText(QString::fromStdString(FormatValue(shown)));
}
