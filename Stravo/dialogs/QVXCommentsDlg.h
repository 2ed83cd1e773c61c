#pragma once

#include "QVXTouchPage.h"

class QPlainTextEdit;
class QVXVisit;

// The touch page on which the post-test comments of the current visit are
// written; the visit is changed in memory and marked modified, the caller
// stores it.
class QVXCommentsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    // Control ids of the page.
    enum ControlId
    {
        IDC_COMMENTS = 1001,
        IDC_BACK = 1161,
    };

    QVXCommentsDlg(QVXVisit& visit, QWidget* parent = nullptr);
    ~QVXCommentsDlg() override;

    // The button: takes a changed comment into the visit and closes.
    void OnBack() override;

    QPlainTextEdit* CommentsEdit() const { return m_comments; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    QVXVisit& m_visit;
    QPlainTextEdit* m_comments = nullptr;
    bool m_modified = false;
};
