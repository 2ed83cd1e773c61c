#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A bar and a percentage shown while a session file is read or written.
// The percentage is redrawn only when it changes.
class QVXProgressWindow : public QDialog
{
    Q_OBJECT
public:
    // Modeless, without a parent.
    QVXProgressWindow();

    void SetCaption(const QString& text);
    void Init(int low, int high, int step);
    void Step();

    QString PercentText() const;
    int BarValue() const;
    // How often the percentage was drawn.
    int PercentDraws() const { return m_percentDraws; }

private:
    void ShowPercent(int percent);

    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    double m_percentPerStep = 1.0;
    int m_stepSize = 1;
    int m_stepCount = 0;
    int m_lastPercent = 0;
    int m_percentDraws = 0;
};
