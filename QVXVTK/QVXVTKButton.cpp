/*
 * Paints a push button by hand, as a flat face, a caption and a two-tone border, in place of the
 * style's drawing. The face and text colours start from the palette and are then kept in members,
 * while the border shades are taken from the palette at each paint. paintEvent passes the pressed
 * state to DrawItem, which does all the drawing.
 */
#include "QVXVTKButton.h"

#include <QPainter>

namespace
{
const int EMBOSS_OFFSET = 3;
const int BORDER_WIDTH = 3;
} // namespace

QVXVTKButton::QVXVTKButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_faceColour(QVXFromQColor(palette().color(QPalette::Button))),
      m_textColour(QVXFromQColor(palette().color(QPalette::ButtonText)))
{
}

QVXVTKButton::~QVXVTKButton() = default;

void QVXVTKButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect(), isDown());
}

void QVXVTKButton::DrawItem(QPainter& painter, const QRect& rect, bool pushed)
{
    QColor highlight = palette().color(QPalette::Light);
    QColor shadow = palette().color(QPalette::Dark);
    painter.save();
    painter.fillRect(rect, QVXToQColor(m_faceColour));
    painter.setFont(font());

    QColor textColour = QVXToQColor(m_textColour);
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!isEnabled())
    {
        // The highlight copy lands slightly lower right: an engraved caption.
        painter.setPen(highlight);
        // Only the left and top edges move, by 3, so the centred text shifts by about half of
        // that. The shadow copy must come after it to lie on top.
        painter.drawText(rect.adjusted(EMBOSS_OFFSET, EMBOSS_OFFSET, 0, 0), centred, text());
        textColour = shadow;
    }
    painter.setPen(textColour);
    painter.drawText(rect, centred, text());

    int left = rect.left(), top = rect.top();
    // QRect's right and bottom are the last pixels inside, hence the 1. A button 100 by 30 at the
    // origin gives 100 and 30, and its lower line runs at y = 29.
    int right = rect.right() + 1, bottom = rect.bottom() + 1;
    painter.setPen(QPen(shadow, BORDER_WIDTH));
    painter.drawLine(QPoint(left, bottom - 1), QPoint(right - 1, bottom - 1));
    painter.drawLine(QPoint(right - 1, bottom - 1), QPoint(right - 1, top - 1));
    // While pressed, the top and left sides turn dark like the other two.
    painter.setPen(QPen(pushed ? shadow : highlight, BORDER_WIDTH));
    painter.drawLine(QPoint(right - 1, top - 1), QPoint(left, top - 1));
    painter.drawLine(QPoint(left, top - 1), QPoint(left, bottom - 1));
    painter.restore();
}
