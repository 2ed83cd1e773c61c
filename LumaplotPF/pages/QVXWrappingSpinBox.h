#pragma once

#include <QSpinBox>

#include <functional>

// A numeric edit the user changes only with its arrows: the text cannot be
// typed over, and a step past either limit wraps to the other one. The text
// of a value is "%d" unless the page gives its own (a ratio, litres).
class QVXWrappingSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit QVXWrappingSpinBox(QWidget* parent = nullptr);

    void SetTextOfValue(std::function<QString(int)> textOfValue);
    // A page whose spins wrap against each other gives the value after one
    // click: (value, signed step) -> next value, within the range.
    using StepRule = std::function<int(int value, int step)>;
    void SetStepRule(StepRule stepRule) { m_stepRule = std::move(stepRule); }
    // The text shown for a value.
    QString TextOf(int value) const { return textFromValue(value); }

    // Each step is one click: past the maximum comes the minimum and below
    // the minimum the maximum, whatever the step size.
    void stepBy(int steps) override;

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;

private:
    std::function<QString(int)> m_textOfValue;
    StepRule m_stepRule;
};
