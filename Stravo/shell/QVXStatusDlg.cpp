/*
 * Shows a message over its parent while the calling code keeps the thread busy. SetText does the
 * whole job before it returns: it fills the text, shows the box, centres it and paints it.
 * WaitUntilShown comes after SetText, for callers that can let queued events run in between.
 */
#include "QVXStatusDlg.h"

#include "QVXStravoStrings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace
{
constexpr QSize BOX_UNITS(160, 40);
constexpr double TEXT_POINTS = 15.0;
// Longer than a window system takes to show a window; the box is only news.
constexpr int SHOWN_WAIT_MS = 500;

const QVXControlEntry CONTROLS[] = {
    {QVXStatusDlg::IDC_STATUS_TEXT, QVXControlKind::RichText, 0, nullptr, {0, 0, 160, 40}},
};
} // namespace

QVXStatusDlg::QVXStatusDlg(QWidget* parent) : QVXTouchPage(parent)
{
    setModal(false);
    SetDesignUnits(BOX_UNITS);
    OnInitDialog();
    // Centring reads rect(), so it follows the calls that set up the box.
    CenterOverParent();
}

QVXStatusDlg::~QVXStatusDlg() = default;

void QVXStatusDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_text = ControlAs<QTextEdit>(IDC_STATUS_TEXT);
    m_text->setFrameStyle(0);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setStyleSheet("QTextEdit { background: rgb(255, 255, 0); color: black; }");
    QFont font = m_text->font();
    font.setBold(true);
    font.setPointSizeF(TEXT_POINTS * Scale());
    m_text->setFont(font);
}

void QVXStatusDlg::SetText(const std::string& text, int alignment)
{
    m_text->setPlainText(QString::fromStdString(text));
    const Qt::Alignment flags = alignment == AlignCenter  ? Qt::AlignHCenter
                                : alignment == AlignRight ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    // Alignment belongs to paragraphs, so it is merged over the whole document once the text is
    // in. A text with a leading line break has two paragraphs, and both must get it. Codes other
    // than centre and right fall back to left.
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(flags);
    cursor.mergeBlockFormat(format);
    show();
    CenterOverParent();
    // The caller goes on working without returning to the event loop, so
    // the window system's news of the new window (its exposure) is
    // delivered here; the event loop would also run queued work and input.
    QWindow* window = windowHandle();
    if (window != nullptr && !window->isExposed())
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint() draws at once; update() would only queue the drawing for an event loop that is not
    // running.
    repaint();
}

void QVXStatusDlg::WaitUntilShown()
{
    QElapsedTimer waited;
    waited.start();
    // Ends on exposure or after 500 ms, and at once if the box has no native window yet.
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < SHOWN_WAIT_MS)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
}

void QVXStatusDlg::SetText(int stringId, int alignment)
{
    SetText(QVXStravoLoadString(stringId), alignment);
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
    // rect() starts at 0,0, so subtracting its centre yields the top left corner. In an 800 by 600
    // area at the origin, a 320 by 80 box goes to 399 - 159 = 240 and 299 - 39 = 260.
    move(area.center() - rect().center());
}
