#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrows that step a whole-number position through a range, as
// the set-up screens' fields have beside their edits; it may wrap around
// at the ends.
class QVXUpDown : public QWidget
{
    Q_OBJECT

public:
    explicit QVXUpDown(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetWrapping(bool wrapping) { m_wrapping = wrapping; }
    // Sets the position without a signal.
    void SetPos(int position);
    int GetPos() const { return m_position; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    // One step as a click on an arrow makes it.
    void StepUp() { Step(1); }
    void StepDown() { Step(-1); }

signals:
    void PositionChanged(int position);

private:
    void Step(int delta);

    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_wrapping = false;
};
