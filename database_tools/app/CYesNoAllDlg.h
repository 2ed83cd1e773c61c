#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks whether to replace a visit that exists, for this one or for all
// further ones. Cancel asks again before it ends the dialog.
class CYesNoAllDlg : public QDialog
{
    Q_OBJECT

public:
    enum Answer
    {
        Yes = 0,
        YesToAll = 1,
        No = 2,
        NoToAll = 3,
    };
    enum ControlId
    {
        IDC_CANCEL = 2,
        IDC_MESSAGE = 1331,
        IDC_YES = 1320,
        IDC_YES_TO_ALL = 1321,
        IDC_NO = 1322,
        IDC_NO_TO_ALL = 1323,
    };

    CYesNoAllDlg(const QString& message, QWidget* parent = nullptr);
    ~CYesNoAllDlg() override;

    int GetAnswer() const { return m_answer; }
    QPushButton* AnswerButton(int answer) const { return m_buttons[answer]; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void reject() override;

private:
    int m_answer = -1;
    QLabel* m_message = nullptr;
    QPushButton* m_buttons[4] = {};
    QPushButton* m_cancel = nullptr;
};
