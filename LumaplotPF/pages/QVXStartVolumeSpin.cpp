/*
 * Links a spin box that counts steps to a hidden millilitre edit: a change of the spin writes the
 * edit, and Init sets the spin from the edit.
 */
#include "QVXStartVolumeSpin.h"

#include "QVXWrappingSpinBox.h"

#include <QLineEdit>

QVXStartVolumeSpin::QVXStartVolumeSpin(QVXWrappingSpinBox* spin, QLineEdit* milliliters, QObject* parent)
    : QObject(parent), m_spin(spin), m_milliliters(milliliters)
{
    // The spin holds a step number, not a volume: 9000 / 500 gives 0..18, and step 3 is shown as
    // 1.5 and written as 1500.
    m_spin->setRange(0, MaximumMilliliters / StepMilliliters);
    m_spin->setSingleStep(1);
    m_spin->SetTextOfValue([](int step)
                           { return QString::asprintf("%3.1f", step * StepMilliliters * 0.001); });
    connect(m_spin, &QSpinBox::valueChanged, this,
            [this](int step) { m_milliliters->setText(QString::asprintf("%d", step * StepMilliliters)); });
}

void QVXStartVolumeSpin::Init()
{
    // Without the blocker, merely showing 1250 would rewrite the edit as 1000, because the integer
    // division drops the part step.
    const QSignalBlocker quiet(m_spin);
    m_spin->setValue(m_milliliters->text().trimmed().toInt() / StepMilliliters);
}
