/*
 * Turns the numeric codes of a chart style into Qt pens, brushes, fonts and symbols. A line style
 * goes through PenStyleOf into PenOf, and DataPenOf then fits that pen to the painter's scale;
 * fills go through BrushOf. DrawSymbol is the one function that paints, and it leaves its pen and
 * brush set on the painter.
 */
#include "QVXChartPaint.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace QVXChartPaint
{
Qt::PenStyle PenStyleOf(int linePattern)
{
    switch (linePattern)
    {
    case QVXChartLine::None:
        return Qt::NoPen;
    case QVXChartLine::LongDash:
        return Qt::DashLine;
    case QVXChartLine::Dotted:
        return Qt::DotLine;
    case QVXChartLine::ShortDash:
        return Qt::DashLine;
    case QVXChartLine::DashDot:
        return Qt::DashDotLine;
    case QVXChartLine::DashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

QBrush BrushOf(int fillPattern, QVXColorRef colour)
{
    static const Qt::BrushStyle hatches[] = {Qt::BDiagPattern,     Qt::FDiagPattern, Qt::CrossPattern,
                                             Qt::DiagCrossPattern, Qt::HorPattern,   Qt::VerPattern};
    if (fillPattern == QVXChartFill::None)
        return Qt::NoBrush;
    // Codes of 0 and below also come out solid, so the index below starts at 0 for code 3.
    if (fillPattern <= QVXChartFill::Solid)
        return QBrush(ColourOf(colour));
    // The hatches repeat after six codes: 3 gives BDiagPattern, 8 gives VerPattern and 9 gives
    // BDiagPattern again.
    return QBrush(ColourOf(colour), hatches[(fillPattern - 3) % 6]);
}

QBrush SolidUnlessHatched(const QVXChartStyle& style)
{
    return BrushOf(style.fillPattern == QVXChartFill::None ? QVXChartFill::Solid : style.fillPattern,
                   style.colour);
}

QPen PenOf(const QVXChartStyle& style)
{
    // Qt treats a pen of width 0 as a cosmetic hairline; the floor of 1 makes such a style scale
    // with the chart.
    QPen pen(ColourOf(style.colour), std::max(1, style.width), PenStyleOf(style.linePattern));
    // Long and short dashes must be told apart on paper.
    if (style.linePattern == QVXChartLine::LongDash)
        pen.setDashPattern({9.0, 4.0});
    // Square caps, Qt's default, would lengthen every dash by half a width at both ends and narrow
    // the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen DataPenOf(const QVXChartStyle& style, const QPainter& painter)
{
    QPen pen = PenOf(style);
    const QTransform& device = painter.deviceTransform();
    // With rotation or shear, m11 and m22 alone no longer tell the scale, so the pen stays as
    // PenOf made it.
    if (device.type() > QTransform::TxScale)
        return pen;
    const double scale = std::max(std::abs(device.m11()), std::abs(device.m22()));
    // Width 2 at scale 0.5 comes to 1.0 and turns hairline; at scale 0.6 it comes to 1.2 and keeps
    // its width.
    if (pen.widthF() * scale <= 1.0)
    {
        pen.setWidth(1);
        pen.setCosmetic(true);
    }
    return pen;
}

QFont ScaledFont(const QFont& font)
{
    QFont scaled(font);
    // pointSizeF is -1 for a font set in pixels; its size is turned into points here and back
    // below, so 16 stays 16. A 12-point font becomes 12 * 96 / 72 = 16 pixels.
    double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * POINTS_PER_INCH / REFERENCE_DPI;
    scaled.setPixelSize(std::max(1, int(std::lround(points * REFERENCE_DPI / POINTS_PER_INCH))));
    return scaled;
}

void DrawSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style)
{
    if (style.pointStyle <= QVXChartPoint::None || style.pointSize <= 0)
        return;
    // Size 7 gives half 3.5, so the box is 7 wide round the centre. The dot keeps its radius of
    // 1.5 at any size.
    double half = style.pointSize / 2.0;
    QColor colour = ColourOf(style.pointColour);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    QRectF box(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
    QPolygonF triangle({QPointF(centre.x(), box.top()), box.bottomRight(), box.bottomLeft()});
    QPolygonF diamond({QPointF(centre.x(), box.top()), QPointF(box.right(), centre.y()),
                       QPointF(centre.x(), box.bottom()), QPointF(box.left(), centre.y())});
    switch (style.pointStyle)
    {
    case 2: // dot
        painter.setBrush(colour);
        painter.drawEllipse(centre, 1.5, 1.5);
        break;
    case 3: // box
        painter.drawRect(box);
        break;
    case 4:
        painter.drawPolygon(triangle);
        break;
    case 5:
        painter.drawPolygon(diamond);
        break;
    case 6: // star
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case 7:
        painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
        break;
    case 8:
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        break;
    case 9: // cross
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    case 10:
        painter.drawEllipse(box);
        break;
    case 11:
        painter.setBrush(colour);
        painter.drawRect(box);
        break;
    case 12:
        painter.setBrush(colour);
        painter.drawPolygon(triangle);
        break;
    case 14:
        painter.setBrush(colour);
        painter.drawPolygon(diamond);
        break;
    default: // 13 and any other code: filled circle
        painter.setBrush(colour);
        painter.drawEllipse(box);
        break;
    }
}
} // namespace QVXChartPaint
