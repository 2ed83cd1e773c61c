/*
 * Shows the visit's post-test comment in a text box above an on-screen keyboard and writes it back
 * on leaving, but only after an edit.
 */
#include "QVXCommentsDlg.h"

#include "QVXStravoStrings.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVisit.h"

#include <QPlainTextEdit>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::Label, IDS_COMMENTS, nullptr, {6, 5, 242, 8}},
    // Three quarters of the template height, so the keyboard below stays clear.
    {QVXCommentsDlg::IDC_COMMENTS, QVXControlKind::TextBox, 0, nullptr, {6, 18, 243, 52}},
    {QVXCommentsDlg::IDC_BACK, QVXControlKind::BackButton, IDS_BACK, nullptr, {2, 165, 30, 25}},
};
} // namespace

QVXCommentsDlg::QVXCommentsDlg(QVXVisit& visit, QWidget* parent) : QVXTouchPage(parent), m_visit(visit) {}

QVXCommentsDlg::~QVXCommentsDlg() = default;

void QVXCommentsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_comments = ControlAs<QPlainTextEdit>(IDC_COMMENTS);
    AttachKeyboard({6, 82, 243, 77});
    AddKeyboardField(m_comments, QVXVTKKeyboardPnl::Text);
}

void QVXCommentsDlg::FillFromDomain()
{
    m_comments->setPlainText(QString::fromStdString(m_visit.GetPostComm()));
    // With everything selected, the first key typed replaces the old comment.
    m_comments->selectAll();
    m_comments->ensureCursorVisible();
    // Connected after the text is set, so that loading the comment does not count as an edit.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] { m_modified = true; });
    m_modified = false;
    RetargetKeyboard(m_comments);
}

void QVXCommentsDlg::OnBack()
{
    if (m_modified)
    {
        m_visit.SetPostComm(m_comments->toPlainText().toStdString());
        m_visit.SetModified(true);
    }
    // Closes with the rejected result even when the comment was taken over, so callers cannot tell
    // a change from the dialog's result.
    reject();
}
