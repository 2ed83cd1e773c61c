#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QVXVisit;
class QVXVTKKeyboardPnl;

// The touch page on which the post-test comments of the current visit are
// written; the visit is changed in memory and marked modified, the caller
// stores it.
class QVXCommentsDlg : public QDialog
{
    Q_OBJECT

public:
    QVXCommentsDlg(QVXVisit& visit, QWidget* parent = nullptr);
    ~QVXCommentsDlg() override;

    void OnInitDialog();
    int exec() override;
    // The button: takes a changed comment into the visit and closes.
    void OnBack();

    QPlainTextEdit* CommentsEdit() const { return m_comments; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }

private:
    QVXVisit& m_visit;
    QPlainTextEdit* m_comments = nullptr;
    QVXVTKKeyboardPnl* m_keyboard = nullptr;
    QPushButton* m_back = nullptr;
    bool m_initialized = false;
    bool m_modified = false;
};
