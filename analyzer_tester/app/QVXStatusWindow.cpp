/*
 * Fills a dialog with one label, so the label's palette colours the whole window. A new text
 * centres, shows and repaints that same window, and the two event handlers only ever hide it,
 * which lets one object serve message after message.
 */
#include "QVXStatusWindow.h"

#include "QVXColorRef.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

QVXStatusWindow::QVXStatusWindow(QWidget* centreOn) : QDialog(nullptr), m_centreOn(centreOn)
{
    setWindowTitle("Stato");
    setObjectName("QVXStatusWindow");
    m_box = new QLabel(this);
    m_box->setObjectName("1076");
    m_box->setAlignment(Qt::AlignCenter);
    m_box->setWordWrap(true);
    m_box->setFont(QFont("Times New Roman", 15, QFont::Bold));
    m_box->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    resize(420, 140);
    SetColors(0x00FFFF, 0x000000);
}

void QVXStatusWindow::SetColors(unsigned background, unsigned text)
{
    m_background = background;
    QPalette palette = m_box->palette();
    palette.setColor(QPalette::Window, QVXToQColor(background));
    palette.setColor(QPalette::WindowText, QVXToQColor(text));
    m_box->setPalette(palette);
}

void QVXStatusWindow::SetText(const QString& text)
{
    m_box->setText(text);
    if (m_centreOn != nullptr)
        move(m_centreOn->geometry().center() - rect().center());
    show();
    // Paints before returning, so the message is on screen even if the caller works on without
    // reaching the event loop.
    repaint();
}

QString QVXStatusWindow::Text() const
{
    return m_box->text();
}

void QVXStatusWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Gaining activation sends the same event type, hence the isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        hide();
}

void QVXStatusWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        // QDialog would answer Escape with reject() and its signals.
        hide();
        return;
    }
    QDialog::keyPressEvent(event);
}
