/*
 * Draws a button as a patch of its stored colour and changes that colour through Qt's colour
 * dialog. paintEvent hands the widget's rectangle and pressed state to DrawItem, and SelectColor
 * repaints after storing a new choice.
 */
#include "QVXVTKColorButton.h"

#include "QVXAssert.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

QVXVTKColorButton::QVXVTKColorButton(QWidget* parent) : QPushButton(parent) {}

QVXVTKColorButton::~QVXVTKColorButton() = default;

bool QVXVTKColorButton::SelectColor()
{
    QColor chosen = QColorDialog::getColor(QVXToQColor(m_colour), this);
    if (!chosen.isValid())
        return false;
    m_colour = QVXFromQColor(chosen);
    repaint();
    return true;
}

void QVXVTKColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect(), isDown());
}

void QVXVTKColorButton::DrawItem(QPainter& painter, const QRect& rect, bool selected, int itemKind)
{
    if (itemKind != ODT_BUTTON)
    {
        QVX_REPORT("Invalid draw item: %d.", itemKind);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.state |= selected ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    // One pixel on each side keeps the edge of the style's panel visible around the colour.
    QRect inner = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, QVXToQColor(m_colour));
    if (selected)
    {
        painter.save();
        // Combining with white by XOR inverts each channel while pressed, so 0x20 becomes 0xDF.
        // The mode is restored for the caller's painter.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(inner, Qt::white);
        painter.restore();
    }
}
