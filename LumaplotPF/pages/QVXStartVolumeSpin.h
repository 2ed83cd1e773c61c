#pragma once

#include <QObject>

class QLineEdit;
class QVXWrappingSpinBox;

// The start volume of the axis pages: steps of 500 ml within 0..9000 ml,
// shown in litres, carried to the control in millilitres by a hidden edit.
class QVXStartVolumeSpin : public QObject
{
    Q_OBJECT

public:
    static constexpr int StepMilliliters = 500;
    static constexpr int MaximumMilliliters = 9000;

    QVXStartVolumeSpin(QVXWrappingSpinBox* spin, QLineEdit* milliliters, QObject* parent);

    // Shows the value the hidden edit holds.
    void Init();

private:
    QVXWrappingSpinBox* m_spin;
    QLineEdit* m_milliliters;
};
