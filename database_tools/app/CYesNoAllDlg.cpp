/*
 * Puts a question with four answer buttons and a separate Cancel, and keeps the index of the
 * button clicked. The buttons are created in the order of the Answer values, so the loop index is
 * the answer itself, and a click on one accepts the dialog. GetAnswer gives -1 until then, so a
 * caller has to handle a cancelled dialog separately.
 */
#include "CYesNoAllDlg.h"

#include "CStravoToolsStrings.h"

#include "QVXUIHooks.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CYesNoAllDlg::CYesNoAllDlg(const QString& message, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("StravoTools");
    auto* layout = new QGridLayout(this);
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setObjectName(QString::number(IDC_MESSAGE));
    layout->addWidget(m_message, 0, 0, 1, 4);
    const char* captions[4] = {"&Yes", "Yes to &all", "&No", "N&o to all"};
    const int ids[4] = {IDC_YES, IDC_YES_TO_ALL, IDC_NO, IDC_NO_TO_ALL};
    for (int answer = 0; answer < 4; ++answer)
    {
        m_buttons[answer] = new QPushButton(captions[answer], this);
        m_buttons[answer]->setObjectName(QString::number(ids[answer]));
        layout->addWidget(m_buttons[answer], 1, answer);
        connect(m_buttons[answer], &QPushButton::clicked, this,
                [this, answer]()
                {
                    m_answer = answer;
                    accept();
                });
    }
    // Yes deletes the stored visit and puts the file's back, which may be
    // older: a bare Enter keeps the stored one.
    for (QPushButton* button : m_buttons)
        button->setAutoDefault(false);
    m_buttons[No]->setAutoDefault(true);
    m_buttons[No]->setDefault(true);
    m_buttons[No]->setFocus();
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setAutoDefault(false);
    m_cancel->setObjectName(QString::number(IDC_CANCEL));
    layout->addWidget(m_cancel, 2, 1, 1, 2);
    connect(m_cancel, &QPushButton::clicked, this, &CYesNoAllDlg::reject);
    resize(500, 220);
}

CYesNoAllDlg::~CYesNoAllDlg() = default;

// Escape and the window's close button come here too, as QDialog sends both through reject. Unless
// the user confirms with Yes, the dialog stays open and waits for an answer.
void CYesNoAllDlg::reject()
{
    if (QVXMessageBox(IDS_CONFIRM_CANCEL, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) == QVX_IDYES)
        QDialog::reject();
}
