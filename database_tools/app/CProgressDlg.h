#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A small modeless window with a status line, a bar, its percent and a
// cancel button; its owner takes no input while it is there.
class CProgressDlg : public QDialog
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_STATUS = 1005,
        IDC_PROGRESS = 1003,
        IDC_PERCENT = 1004,
    };

    explicit CProgressDlg(QWidget* owner, const QString& caption = QStringLiteral("Progress"));
    ~CProgressDlg() override;

    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    void SetStatusText(const QString& text);
    // Handles pending events, advances the bar by one step.
    void StepIt();
    void SetPosition(int position);
    // Handles pending events; the flag is cleared when read.
    bool IsCancelled();
    // The flag as it is, left set.
    bool IsCancelRequested() const { return m_cancelled; }

    QLabel* StatusLabel() const { return m_status; }
    QLabel* PercentLabel() const { return m_percent; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void reject() override;

private:
    void ShowPercent();

    QWidget* m_owner = nullptr;
    bool m_disabledOwner = false;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_position = 0;
    bool m_cancelled = false;
};
