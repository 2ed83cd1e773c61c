#include "QVXWrappingSpinBox.h"

#include <QLineEdit>

QVXWrappingSpinBox::QVXWrappingSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setWrapping(true);
    // Read-only text, live arrows: the spin box's own read-only switch
    // would stop the arrows too.
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
}

void QVXWrappingSpinBox::SetTextOfValue(std::function<QString(int)> textOfValue)
{
    m_textOfValue = std::move(textOfValue);
    // Re-show the current value in the new form.
    const int current = value();
    lineEdit()->setText(textFromValue(current));
}

void QVXWrappingSpinBox::stepBy(int steps)
{
    const int direction = steps < 0 ? -1 : 1;
    for (int step = 0; step != steps; step += direction)
    {
        int next = value() + direction * singleStep();
        if (m_stepRule)
            next = m_stepRule(value(), direction * singleStep());
        else if (next > maximum())
            next = minimum();
        else if (next < minimum())
            next = maximum();
        setValue(next);
    }
    selectAll();
}

QString QVXWrappingSpinBox::textFromValue(int value) const
{
    return m_textOfValue ? m_textOfValue(value) : QString::number(value);
}

int QVXWrappingSpinBox::valueFromText(const QString& text) const
{
    for (int candidate = minimum(); candidate <= maximum(); ++candidate)
    {
        if (textFromValue(candidate) == text)
            return candidate;
    }
    return value();
}

QValidator::State QVXWrappingSpinBox::validate(QString&, int&) const
{
    // The text is always one the box wrote itself.
    return QValidator::Acceptable;
}
