/*
 * Lets the user pick one analog output and set its volts by typing or stepping. Configuring asks
 * the boss which outputs have a device and what their ranges are, then selects one. Typed and
 * stepped values both pass through the edit's change signal, which stores them and sends the
 * request to the controller. Volts reported from outside take the opposite path into the same
 * edit, with m_updating set so that showing them does not send them out again.
 */
#include "QVXOutputVoltsPanel.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXKTRTesterTestController.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace
{
// An id with this bit set is a raw output; clearing the bit gives the array index, so 0x8003 and 3
// share slot 3.
constexpr int RawFlag = 0x8000;
constexpr int AccelerationMs = 2000;

const QVXTesterPanel::Definition& VoltsDefinition()
{
    static const QVXTesterPanel::Definition definition{156, "QVXOutputVoltsPanel", 1131, "Uscite", {}};
    return definition;
}
} // namespace

QVXOutputVoltsPanel::QVXOutputVoltsPanel(QWidget* parent) : QVXTesterPanel(VoltsDefinition(), parent)
{
    m_outputs = new QComboBox(this);
    m_outputs->setObjectName("1152");
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("1150");
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down})
    {
        button->setAutoRepeat(true);
        connect(button, &QToolButton::pressed, this, [this] { m_pressed.start(); });
        connect(button, &QToolButton::clicked, this,
                [this, button]
                {
                    // Clearing the flag bit of -1 still leaves a negative number, which must not
                    // become an array index.
                    if (m_selected < 0)
                        return;
                    const int index = m_selected & ~RawFlag;
                    const auto steps = SpinSteps(m_minimum[size_t(index)], m_maximum[size_t(index)]);
                    const int step = m_pressed.isValid() && m_pressed.elapsed() >= AccelerationMs
                                         ? steps.second
                                         : steps.first;
                    Spin(button == m_up ? step : -step);
                });
    }
    m_outputs->setGeometry(6, 18, 130, 24);
    m_edit->setGeometry(140, 18, 70, 24);
    m_up->setGeometry(212, 18, 18, 12);
    m_down->setGeometry(212, 30, 18, 12);
    // activated reports only the user's choice, so ConfigureOutputs has to call SelectOutput
    // itself.
    connect(m_outputs, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { SelectOutput(m_outputs->itemData(index).toInt()); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnEditChanged(); });
    resize(236, 50);
}

bool QVXOutputVoltsPanel::Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller)
{
    return ConfigureOutputs(boss, controller, false);
}

bool QVXOutputVoltsPanel::ConfigureOutputs(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller,
                                           bool raw)
{
    hide();
    m_controller = controller;
    if (controller == nullptr)
        return false;
    m_outputs->clear();
    m_selected = -1;
    int first = -1;
    for (int index = 0; index < OutputCount; ++index)
    {
        const int id = raw ? (RawFlag | index) : index;
        m_minimum[size_t(index)] = m_maximum[size_t(index)] = 0.0;
        const int device = boss.FindDeviceForOutput(id);
        if (device < 0)
            continue;
        int bits = 0;
        boss.GetOutputRange(device, id, m_minimum[size_t(index)], m_maximum[size_t(index)], bits);
        m_outputs->addItem(QString::fromStdString(GetOutputName(OUTPUT_CHANNEL_ID(id))), id);
        if (first < 0)
            first = id;
    }
    // Sorting by name separates list rows from output numbers, so each item carries its id as data
    // and is looked up with findData. The output selected at first is the lowest-numbered one
    // found, not necessarily the top of the list.
    m_outputs->model()->sort(0);
    if (first >= 0)
    {
        m_outputs->setCurrentIndex(m_outputs->findData(first));
        SelectOutput(first);
    }
    if (m_outputs->count() == 0)
        return false;
    show();
    return true;
}

std::pair<int, int> QVXOutputVoltsPanel::SpinSteps(double minimum, double maximum)
{
    const double width = maximum - minimum;
    if (width >= 1000)
        return {100, 1000};
    if (width >= 100)
        return {10, 100};
    return {1, 10};
}

// The limits match those in SpinSteps, so the smaller step always shows: a width of 20 gives 2
// decimals for steps of 0.01, 150 gives 1 for 0.1, and 1000 gives none for 1 volt.
int QVXOutputVoltsPanel::DecimalsFor(double minimum, double maximum)
{
    const double width = maximum - minimum;
    return width >= 1000 ? 0 : width >= 100 ? 1 : 2;
}

// From 4.97, a delta of 10 gives 5.07, rounded to 5.1; a delta of 1 gives 4.98, unrounded. The
// range is applied last, so rounding cannot carry the value past an end.
double QVXOutputVoltsPanel::SpunValue(double current, int deltaHundredths, double minimum, double maximum)
{
    double value = current + deltaHundredths * 0.01;
    // The small tolerance keeps a step of a tenth from missing the limit through floating-point
    // error.
    if (std::fabs(deltaHundredths * 0.01) >= 0.1 - 1e-9)
        RoundToDecimals(value, 1);
    return std::clamp(value, minimum, maximum);
}

void QVXOutputVoltsPanel::SelectOutput(int outputId)
{
    m_selected = outputId;
    const int index = outputId & ~RawFlag;
    if (index < 0 || index >= OutputCount)
        return;
    ShowValue(m_current[size_t(index)], true);
}

// setText calls OnEditChanged before it returns, so the flag must be set first and put back after.
// With updating false the new text becomes a request; text that does not change raises no signal
// and so sends nothing.
void QVXOutputVoltsPanel::ShowValue(double volts, bool updating)
{
    const int index = m_selected & ~RawFlag;
    if (index < 0 || index >= OutputCount)
        return;
    const bool previous = m_updating;
    m_updating = updating;
    m_edit->setText(QString::fromStdString(
        QVXFormat("%.*f", DecimalsFor(m_minimum[size_t(index)], m_maximum[size_t(index)]), volts)));
    m_updating = previous;
}

void QVXOutputVoltsPanel::Spin(int deltaHundredths)
{
    const int index = m_selected & ~RawFlag;
    if (m_selected < 0 || index < 0 || index >= OutputCount)
        return;
    // Stepping starts from the text in the edit; text that is not a number counts as 0.
    const double current = m_edit->text().toDouble();
    ShowValue(SpunValue(current, deltaHundredths, m_minimum[size_t(index)], m_maximum[size_t(index)]), false);
}

void QVXOutputVoltsPanel::OnEditChanged()
{
    if (m_updating || m_selected < 0)
        return;
    const int index = m_selected & ~RawFlag;
    if (index < 0 || index >= OutputCount)
        return;
    bool ok = false;
    const double volts = m_edit->text().toDouble(&ok);
    // Half-typed text such as a lone minus sign, or an empty edit, keeps the last value and sends
    // nothing.
    if (!ok)
        return;
    m_current[size_t(index)] = volts;
    if (m_controller != nullptr)
        m_controller->SetOutputVolts(m_selected, volts);
}

// The volts are kept for an unselected output too, and SelectOutput shows them later. The whole id
// is compared, so a raw report does not alter the edit while the plain output is selected.
void QVXOutputVoltsPanel::OnOutputVolts(int outputId, double volts)
{
    const int index = outputId & ~RawFlag;
    if (outputId < 0 || index < 0 || index >= OutputCount)
        return;
    m_current[size_t(index)] = volts;
    if (outputId == m_selected)
        ShowValue(volts, true);
}
