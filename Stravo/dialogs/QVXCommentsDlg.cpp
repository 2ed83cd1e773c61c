#include "QVXCommentsDlg.h"

#include "QVXShellLayout.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVisit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

QVXCommentsDlg::QVXCommentsDlg(QVXVisit& visit, QWidget* parent) : QDialog(parent), m_visit(visit)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

QVXCommentsDlg::~QVXCommentsDlg() = default;

void QVXCommentsDlg::OnInitDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    setFixedSize(QVXDialogUnitsToPixels(0, 0, 256, 192).size());

    auto* label = new QLabel("Comments:", this);
    label->setGeometry(QVXDialogUnitsToPixels(6, 5, 242, 8));
    m_comments = new QPlainTextEdit(this);
    QRect comments = QVXDialogUnitsToPixels(6, 18, 243, 70);
    comments.setHeight(comments.height() * 3 / 4);
    m_comments->setGeometry(comments);

    m_keyboard = new QVXVTKKeyboardPnl(this);
    m_keyboard->CreatePanel(this);
    m_keyboard->setGeometry(QVXDialogUnitsToPixels(6, 82, 243, 77));
    m_keyboard->SetInputFocus(m_comments, QVXVTKKeyboardPnl::Text);

    m_back = new QPushButton(this);
    m_back->setGeometry(QVXDialogUnitsToPixels(2, 165, 30, 25));
    m_back->setIcon(QVXBackButtonIcon());
    m_back->setIconSize(m_back->size() * 3 / 4);
    connect(m_back, &QPushButton::clicked, this, &QVXCommentsDlg::OnBack);

    m_comments->setPlainText(QString::fromStdString(m_visit.GetPostComm()));
    m_comments->selectAll();
    m_comments->ensureCursorVisible();
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] { m_modified = true; });
    m_modified = false;
    move(0, 0);
    raise();
}

int QVXCommentsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXCommentsDlg::OnBack()
{
    if (m_modified)
    {
        m_visit.SetPostComm(m_comments->toPlainText().toStdString());
        m_visit.SetModified(true);
    }
    reject();
}
