#include "QVXStatusDlg.h"

#include "QVXShellLayout.h"
#include "QVXStringTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

QVXStatusDlg::QVXStatusDlg(QWidget* parent) : QDialog(parent)
{
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFrameStyle(0);
    m_text->setStyleSheet("QTextEdit { background: rgb(255, 255, 0); color: black; }");
    QFont font = m_text->font();
    font.setBold(true);
    font.setPointSize(15);
    m_text->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(QVXDialogUnitsToPixels(0, 0, 160, 40).size());
    CenterOverParent();
}

QVXStatusDlg::~QVXStatusDlg() = default;

void QVXStatusDlg::SetText(const std::string& text, int alignment)
{
    m_text->setPlainText(QString::fromStdString(text));
    const Qt::Alignment flags = alignment == AlignCenter  ? Qt::AlignHCenter
                                : alignment == AlignRight ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(flags);
    cursor.mergeBlockFormat(format);
    show();
    CenterOverParent();
    repaint();
}

void QVXStatusDlg::SetText(int stringId, int alignment)
{
    std::string text;
    QVXStringTable::Load(stringId, text);
    SetText(text, alignment);
}

QString QVXStatusDlg::Text() const
{
    return m_text->toPlainText();
}

void QVXStatusDlg::CenterOverParent()
{
    const QRect area = parentWidget() != nullptr ? parentWidget()->geometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 800, 600);
    move(area.center() - rect().center());
}
