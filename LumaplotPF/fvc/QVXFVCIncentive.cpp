/*
 * Paints one of four children's pictures into a rectangle, showing progress as a step between 0
 * and one less than the step count in the live state. Paint limits the step, clears the background
 * and hands the clown, rooster and cake to helpers that draw in fractions of the size they are
 * given; the balloon it draws itself. The live state is only read, except that the cake toggles
 * its flicker flag at step 0.
 */
#include "QVXFVCIncentive.h"

#include "QVXFVCChartData.h"
#include "QVXFVCRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace
{
// Clown face of its own size (width x height), centred at the origin.
void PaintClown(QPainter& painter, double width, double height)
{
    // The outline grows with the face but never drops below 1: a width of 300 gives 3. The face is
    // filled first because the features are painted over it.
    painter.setPen(QPen(Qt::black, std::max(1.0, width / 100.0)));
    painter.setBrush(QColor(255, 224, 189));
    painter.drawEllipse(QRectF(-width / 2, -height / 2, width, height));
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(-width * 0.08, -height * 0.05, width * 0.16, height * 0.16));
    painter.setBrush(Qt::blue);
    painter.drawEllipse(QRectF(-width * 0.25, -height * 0.25, width * 0.12, height * 0.12));
    painter.drawEllipse(QRectF(width * 0.13, -height * 0.25, width * 0.12, height * 0.12));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, std::max(1.0, width / 40.0)));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 200
    // degrees over 140 the arc passes the bottom at 270, which makes a smile.
    painter.drawArc(QRectF(-width * 0.28, -height * 0.05, width * 0.56, height * 0.4), 200 * 16, 140 * 16);
    QPainterPath hat;
    hat.moveTo(-width * 0.3, -height * 0.38);
    // The tip lies 0.85 of the height above the centre, so the whole figure is taller than the
    // height passed in.
    hat.lineTo(0, -height * 0.5 - height * 0.35);
    hat.lineTo(width * 0.3, -height * 0.38);
    hat.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0, 160, 0));
    painter.drawPath(hat);
}

// The beak touches the right edge of the place, so the bird faces the way Paint moves it.
void PaintRooster(QPainter& painter, const QRectF& place, bool standing)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(200, 80, 20));
    QRectF body(place.left() + place.width() * 0.15, place.top() + place.height() * 0.35, place.width() * 0.6,
                place.height() * 0.4);
    painter.drawEllipse(body);
    painter.drawEllipse(QRectF(place.left() + place.width() * 0.6, place.top() + place.height() * 0.1,
                               place.width() * 0.25, place.height() * 0.3));
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(place.left() + place.width() * 0.65, place.top(), place.width() * 0.15,
                               place.height() * 0.12));
    painter.setBrush(QColor(255, 200, 0));
    QPainterPath beak;
    beak.moveTo(place.left() + place.width() * 0.85, place.top() + place.height() * 0.2);
    beak.lineTo(place.right(), place.top() + place.height() * 0.25);
    beak.lineTo(place.left() + place.width() * 0.85, place.top() + place.height() * 0.3);
    // The path stays open: filling closes it, but no outline is drawn where the beak meets the
    // head.
    painter.drawPath(beak);
    painter.setPen(QPen(QColor(255, 200, 0), std::max(1.0, place.width() / 30.0)));
    double legTop = body.bottom();
    // With a width of 100 the feet stand at 40 and 50, or at 30 and 60 when walking.
    double stride = standing ? 0.0 : place.width() * 0.1;
    painter.drawLine(QPointF(body.center().x() - place.width() * 0.05, legTop),
                     QPointF(body.center().x() - place.width() * 0.05 - stride, place.bottom()));
    painter.drawLine(QPointF(body.center().x() + place.width() * 0.05, legTop),
                     QPointF(body.center().x() + place.width() * 0.05 + stride, place.bottom()));
}

void PaintCake(QPainter& painter, const QRectF& cake, const QRectF& flames, int step, int steps, bool flicker)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(240, 200, 230));
    painter.drawRect(cake.adjusted(cake.width() * 0.1, cake.height() * 0.3, -cake.width() * 0.1, 0));
    painter.setBrush(QColor(140, 80, 40));
    // Covers only the upper part of the cake body, from 0.3 to 0.45 of the height, as a darker
    // layer.
    painter.drawRect(
        cake.adjusted(cake.width() * 0.1, cake.height() * 0.3, -cake.width() * 0.1, -cake.height() * 0.55));
    // Candles stand on the cake; a candle's flame goes out step by step.
    const int candles = 5;
    double candleWidth = cake.width() * 0.04;
    // Integer division rounds down, so with 11 steps all five burn at step 1 and four at step 2;
    // the last step leaves none. A single step would divide by zero and keeps all lit.
    int lit = steps <= 1 ? candles : candles - (step * candles) / (steps - 1);
    for (int candle = 0; candle < candles; ++candle)
    {
        double x = cake.left() + cake.width() * (0.2 + 0.15 * candle);
        painter.setBrush(QColor(250, 250, 160));
        painter.drawRect(QRectF(x, cake.top(), candleWidth, cake.height() * 0.3));
        // Flames go out from the right, while the candle itself remains.
        if (candle >= lit)
            continue;
        double flameHeight = flames.height() * (flicker && step == 0 ? 0.55 : 0.7);
        painter.setBrush(QColor(255, 150, 0));
        painter.drawEllipse(
            QRectF(x - candleWidth * 0.5, flames.bottom() - flameHeight, candleWidth * 2, flameHeight));
    }
}
} // namespace

void QVXFVCIncentive::Paint(QPainter& painter, const QRectF& bounds, int graphType, QVXFVCLiveState& live)
{
    double width = bounds.width();
    double height = bounds.height();
    // At least one step keeps the divisions below valid and the upper limit of the clamp from
    // falling under 0.
    int steps = std::max(1, live.incentiveSteps);
    int step = std::clamp(live.incentiveStep, 0, steps - 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (graphType != QVXFVCChartData::IncentiveCake)
        painter.fillRect(bounds, Qt::white);
    switch (graphType)
    {
    case QVXFVCChartData::IncentiveClown:
    {
        // The clown grows from the size that fits to twice that.
        double size = std::min(width, height) * 0.45;
        // Four steps give 1, 1.25, 1.5 and 1.75; the factor stays below 2.
        double scale = 1.0 + double(step) / steps;
        painter.translate(bounds.center());
        PaintClown(painter, size * scale, size * scale);
        break;
    }
    case QVXFVCChartData::IncentiveRooster:
    {
        double groundHeight = height * 0.15;
        painter.fillRect(QRectF(bounds.left(), bounds.bottom() - groundHeight, width, groundHeight),
                         QColor(110, 170, 60));
        double roosterWidth = std::min(width * 0.2, height * 0.4);
        double x = bounds.left() + (width - roosterWidth) / steps * step;
        // The even stride stops one step short, so the end is set explicitly: width 1000, bird 200
        // and four steps give 0, 200, 400, then 800 instead of 600.
        if (step == steps - 1)
            x = bounds.right() - roosterWidth;
        bool standing = step == 0 || step == steps - 1;
        PaintRooster(painter,
                     QRectF(x, bounds.bottom() - groundHeight - roosterWidth, roosterWidth, roosterWidth),
                     standing);
        break;
    }
    case QVXFVCChartData::IncentiveBalloon:
    {
        // The balloon bursts at the last step: the picture is empty.
        if (step == steps - 1)
            break;
        // With five steps the balloon takes 2/5, 3/5, 4/5 and then all of the bounds, just before
        // it bursts.
        double balloonWidth = width / steps * (step + 2);
        double balloonHeight = height / steps * (step + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(QRectF(bounds.center().x() - balloonWidth / 2,
                                   bounds.center().y() - balloonHeight / 2, balloonWidth, balloonHeight));
        break;
    }
    case QVXFVCChartData::IncentiveCake:
    {
        painter.fillRect(bounds, Qt::white);
        // Flips at each paint, so flames alternate between two heights only if the waiting picture
        // is repainted.
        if (step == 0)
            live.cakeFlicker = !live.cakeFlicker;
        double cakeShare = 0.6;
        QRectF flames(bounds.left(), bounds.top(), width, height * (1.0 - cakeShare));
        // The cake starts where the flame area ends, which puts the flames on the candle tops.
        QRectF cake(bounds.left(), flames.bottom(), width, height * cakeShare);
        PaintCake(painter, cake, flames, step, steps, live.cakeFlicker);
        break;
    }
    default:
        break;
    }
    // Also undoes the clown's translation, which would otherwise shift later drawing.
    painter.restore();
}
