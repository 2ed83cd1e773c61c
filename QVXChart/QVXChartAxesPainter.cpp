/*
 * Paints the grid, axis lines, ticks, labels and titles of a flat chart from a finished layout.
 * Values become fractions of their axis and then pixels of the plot area, while the lines
 * themselves reach to the frame. When the layout is inverted, x and y swap places, so the code
 * works with a bottom and a left axis instead. Each of these two takes its position from the
 * other's origin through CrossingPixel. Nothing is kept between calls, but the painter's pen, and
 * after DrawAxes its font and brush, stay as last set.
 */
#include "QVXChartAxesPainter.h"

#include "QVXChartLayout.h"
#include "QVXChartPaint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace QVXChartPaint;

namespace QVXChartAxesPainter
{
namespace
{
// Returns a y pixel for a horizontal axis and an x pixel for an upright one, read off the scale of
// the axis being crossed.
double CrossingPixel(const QVXChartLayout& layout, const QVXChartAxis& other, bool horizontal)
{
    // An axis sits at the frame's edge unless the other axis names a value
    // inside its range where it is to be crossed (the volume axis at zero
    // flow, say).
    const QRectF& frame = layout.frame;
    double edge = horizontal ? frame.bottom() : frame.left();
    if (!other.originIsManual)
        return edge;
    // Sorted because Min may be the larger of the two, and std::clamp below needs its bounds in
    // order.
    double low = std::min(other.Min(), other.Max());
    double high = std::max(other.Min(), other.Max());
    if (!(other.origin > low && other.origin < high) || (other.logarithmic && other.origin <= 0))
    {
        // At a range end: on the frame at that end.
        double fraction = other.ToFraction(std::clamp(other.origin, low, high));
        // Answers with the frame's own edge, as the plot area is a separate rectangle and its end
        // need not lie on the frame. An origin beyond the range has been clamped to the nearer end
        // first.
        if (horizontal)
            return fraction > 0.5 ? frame.top() : frame.bottom();
        return fraction > 0.5 ? frame.right() : frame.left();
    }
    // A fraction of 0.5 in a plot area 200 high with its bottom at 300 gives y = 200.
    double fraction = other.ToFraction(other.origin);
    return horizontal ? layout.plotArea.bottom() - fraction * layout.plotArea.height()
                      : layout.plotArea.left() + fraction * layout.plotArea.width();
}
} // namespace

// Labels turned by 90 take as much depth as the longest text is wide: widths 20, 35 and 28 give 35
// plus half a gap, the space DrawAxes leaves under the tick. It measures all label values,
// including those thinned out when drawn.
double BottomLabelDepth(const QVXChartAxis& axis, const QFontMetricsF& metrics)
{
    if (axis.labelAngle != 90)
        return metrics.height();
    double longest = 0.0;
    for (double value : axis.LabelValues())
        longest = std::max(longest, metrics.horizontalAdvance(axis.LabelText(value)));
    return longest + GAP / 2;
}

void DrawGrid(QPainter& painter, const QVXChartLayout& layout, QVXColorRef gridColour, bool y2Shown)
{
    const QRectF& frame = layout.frame;
    const QRectF& plotArea = layout.plotArea;
    auto drawGrid = [&](const QVXChartAxis& axis, bool horizontal)
    {
        // A spacing on a linear axis puts lines at its multiples. A logarithmic axis with a
        // spacing ignores the size of it and uses the label values, as an axis with just its grid
        // switched on does.
        std::vector<double> gridValues;
        if (axis.gridSpacing > 0 && !axis.logarithmic)
        {
            // The first multiple at or above the minimum: 3 with spacing 5 gives 5. The small
            // allowance stops rounding from skipping a line on the minimum itself, so a ratio of
            // 3.0000000000000004 yields 3 and not 4.
            double first = std::ceil(axis.Min() / axis.gridSpacing - 1e-9) * axis.gridSpacing;
            // The allowance keeps a line on the maximum that repeated adding has pushed slightly
            // past it; 0 to 10 by 2.5 ends with 10. The cap of 500 bounds the work when the
            // spacing is tiny for the range.
            for (double value = first;
                 value <= axis.Max() + axis.gridSpacing * 1e-9 && gridValues.size() < 500;
                 value += axis.gridSpacing)
                gridValues.push_back(value);
        }
        else if (axis.gridShown || (axis.gridSpacing > 0 && axis.logarithmic))
            gridValues = axis.LabelValues();
        painter.setPen(QPen(ColourOf(gridColour), 1, Qt::DotLine));
        for (double value : gridValues)
        {
            double fraction = axis.ToFraction(value);
            if (horizontal)
            {
                double x = plotArea.left() + fraction * plotArea.width();
                painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
            }
            else
            {
                double y = plotArea.bottom() - fraction * plotArea.height();
                painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
            }
        }
    };
    // The flag gives the direction of the axis, and the grid lines run square to it: the bottom
    // axis produces the upright lines.
    drawGrid(layout.inverted ? layout.y : layout.x, true);
    drawGrid(layout.inverted ? layout.x : layout.y, false);
    // The right axis draws its own grid only when asked for one.
    if (y2Shown && layout.y2.gridSpacing > 0)
        drawGrid(layout.y2, layout.inverted);
}

void DrawAxes(QPainter& painter, const QVXChartLayout& layout, const QFont& font,
              QVXColorRef foregroundColour, bool frameShown, bool y2Shown)
{
    const QRectF& frame = layout.frame;
    const QRectF& plotArea = layout.plotArea;
    QFontMetricsF metrics(font);
    painter.setFont(font);
    QColor foreground = ColourOf(foregroundColour);
    const double minorLength = TICK_LENGTH * 0.6;
    painter.setBrush(Qt::NoBrush);
    if (frameShown)
    {
        painter.setPen(QPen(foreground, 1));
        painter.drawRect(frame);
    }

    const QVXChartAxis& bottomAxis = layout.inverted ? layout.y : layout.x;
    const QVXChartAxis& leftAxis = layout.inverted ? layout.x : layout.y;

    // Where the axes are drawn; a label that the other axis would strike
    // through, where they cross inside the frame, steps aside.
    const double bottomAt = CrossingPixel(layout, leftAxis, true);
    // The axes are passed crosswise: the left axis's origin decides the height of the bottom axis,
    // and the bottom axis's origin decides where the left one stands.
    const double leftAt = CrossingPixel(layout, bottomAxis, false);
    // How far a label spanning from..to must move to keep half a gap from
    // the lines across its row at `lines`; to the far side of a line it
    // stands on.
    auto clearOf = [](double from, double to, std::initializer_list<double> lines)
    {
        // Answers for the first line in the list that comes too close and does not test the rest.
        // If GAP were 4, a label from 10 to 30 with a line at 12 has its centre beyond the line,
        // so it moves by 12 + 2 - 10 = 4 and starts at 14.
        for (double line : lines)
            if (line > from - GAP / 2 && line < to + GAP / 2)
                return (from + to) / 2 >= line ? line + GAP / 2 - from : line - GAP / 2 - to;
        return 0.0;
    };
    // Stands in for a line that is not drawn, too far off the page for a label to touch it.
    const double noLine = -1e9;
    const double uprightLine = leftAxis.shown ? leftAt : noLine;
    const double acrossLine = bottomAxis.shown ? bottomAt : noLine;

    auto drawAxis = [&](const QVXChartAxis& axis, bool horizontal, double at, bool farSide)
    {
        // Where a label lies along its axis, with a gap's room on either side.
        auto extent = [&](double value)
        {
            const double fraction = axis.ToFraction(value);
            const bool across = !horizontal || axis.labelAngle == 90;
            // Upright axes and labels turned by 90 use up a text height along the axis; level
            // labels on the bottom axis use their width.
            const double half =
                (across ? metrics.height() : metrics.horizontalAdvance(axis.LabelText(value))) / 2 + GAP / 2;
            const double centre = horizontal ? plotArea.left() + fraction * plotArea.width()
                                             : plotArea.bottom() - fraction * plotArea.height();
            return std::pair{centre - half, centre + half};
        };
        // The thinned list serves both long ticks and labels, so a dropped label loses its tick as
        // well. The minor tick calls receive it too.
        std::vector<double> values = axis.LabelValuesApart(extent);
        painter.setPen(QPen(foreground, 1));
        if (horizontal)
        {
            double y = at;
            if (axis.shown)
            {
                painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
                if (axis.MinorTicksShown())
                    for (double value :
                         axis.MinorTickValuesApart(plotArea.width(), MINOR_TICK_SPACING, values))
                    {
                        double x = plotArea.left() + axis.ToFraction(value) * plotArea.width();
                        painter.drawLine(QPointF(x, y), QPointF(x, y + minorLength));
                    }
                for (double value : values)
                {
                    double x = plotArea.left() + axis.ToFraction(value) * plotArea.width();
                    // Drawn before x may be shifted, so the tick keeps marking the value and just
                    // the label steps aside.
                    painter.drawLine(QPointF(x, y), QPointF(x, y + TICK_LENGTH));
                    QString text = axis.LabelText(value);
                    double width = metrics.horizontalAdvance(text);
                    // The label's size along the axis and, on the next line, down the page;
                    // turning the text by 90 swaps the two.
                    const double across = axis.labelAngle != 90 ? width : metrics.height();
                    const double depth = axis.labelAngle != 90 ? metrics.height() : width + GAP / 2;
                    // The upright axis and the frame cross the labels' row only inside the frame.
                    if (y + TICK_LENGTH < frame.bottom() && y + TICK_LENGTH + depth > frame.top())
                        x += clearOf(x - across / 2, x + across / 2,
                                     {uprightLine, frameShown ? frame.left() : noLine,
                                      frameShown ? frame.right() : noLine});
                    if (axis.labelAngle != 90)
                    {
                        // drawText with a point expects the baseline, so the ascent is added to
                        // put the top of the text at the tick's end.
                        painter.drawText(QPointF(x - width / 2, y + TICK_LENGTH + metrics.ascent()), text);
                        continue;
                    }
                    // Read upwards, ending just under the tick.
                    painter.save();
                    painter.translate(x, y + TICK_LENGTH + GAP / 2);
                    painter.rotate(-90.0);
                    // After the turn the text's own x runs up the page, so starting at -width
                    // makes it finish at the origin below the tick. The second offset centres its
                    // height on the tick.
                    painter.drawText(QPointF(-width, metrics.ascent() - metrics.height() / 2), text);
                    painter.restore();
                }
            }
            if (!axis.title.isEmpty())
            {
                double width = metrics.horizontalAdvance(axis.title);
                // An axis crossing inside the frame has its labels up there, so the title then
                // moves up to the frame. The half pixel allows for rounding.
                bool labelsBelowFrame = axis.shown && y >= frame.bottom() - 0.5;
                double below = frame.bottom() +
                               (labelsBelowFrame ? TICK_LENGTH + BottomLabelDepth(axis, metrics) : 0.0) + GAP;
                painter.drawText(QPointF(frame.center().x() - width / 2, below + metrics.ascent()),
                                 axis.title);
            }
            return;
        }
        double x = at;
        double direction = farSide ? 1.0 : -1.0;
        // Collects the widest label drawn, which the turned title needs below; it stays 0 when the
        // axis is hidden.
        double widest = 0.0;
        if (axis.shown)
        {
            painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
            if (axis.MinorTicksShown())
                for (double value : axis.MinorTickValuesApart(plotArea.height(), MINOR_TICK_SPACING, values))
                {
                    double y = plotArea.bottom() - axis.ToFraction(value) * plotArea.height();
                    painter.drawLine(QPointF(x, y), QPointF(x + direction * minorLength, y));
                }
            for (double value : values)
            {
                double y = plotArea.bottom() - axis.ToFraction(value) * plotArea.height();
                // As on the bottom axis, the tick is drawn before y may be shifted for the label.
                painter.drawLine(QPointF(x, y), QPointF(x + direction * TICK_LENGTH, y));
                QString text = axis.LabelText(value);
                double width = metrics.horizontalAdvance(text);
                widest = std::max(widest, width);
                double left = farSide ? x + TICK_LENGTH + GAP : x - TICK_LENGTH - GAP - width;
                // The lines to avoid run across the frame's width, so a label wholly beside the
                // frame stays level with its tick.
                if (left < frame.right() && left + width > frame.left())
                    y += clearOf(y - metrics.height() / 2, y + metrics.height() / 2,
                                 {acrossLine, frameShown ? frame.top() : noLine,
                                  frameShown ? frame.bottom() : noLine});
                painter.drawText(QPointF(left, y + metrics.ascent() - metrics.height() / 2), text);
            }
        }
        if (axis.title.isEmpty())
            return;
        // Titles stay outside the frame, even when the axis crosses inside it.
        double edge = farSide ? frame.right() : frame.left();
        double titleWidth = metrics.horizontalAdvance(axis.title);
        // An unturned title goes above the frame, level with its left or right edge. A long one on
        // the right would start left of the page, so its start is held at 0.
        if (axis.titleRotation == 0)
        {
            double left = farSide ? frame.right() - titleWidth : frame.left();
            painter.drawText(
                QPointF(std::max(0.0, left), frame.top() - metrics.height() / 2 - GAP - metrics.descent()),
                axis.title);
            return;
        }
        // The exact comparison works because an axis on the frame gets the very value of
        // frame.left() or frame.right(). An axis crossing inside has its labels elsewhere and
        // needs no room here.
        double labelRoom = axis.shown && x == edge ? TICK_LENGTH + GAP + widest : 0.0;
        double centreX = farSide ? edge + labelRoom + GAP + metrics.height() / 2
                                 : edge - labelRoom - GAP - metrics.height() / 2;
        painter.save();
        painter.translate(centreX, frame.center().y());
        // A rotation of 3 reads downwards; other values except 0, which has returned above, read
        // upwards.
        painter.rotate(axis.titleRotation == 3 ? 90.0 : -90.0);
        painter.drawText(QPointF(-titleWidth / 2, metrics.ascent() - metrics.height() / 2), axis.title);
        painter.restore();
    };

    drawAxis(bottomAxis, true, bottomAt, false);
    drawAxis(leftAxis, false, leftAt, false);
    // The right axis has no crossing to work out and stands on the frame's right edge, with its
    // ticks and labels outward.
    if (y2Shown && !layout.inverted)
        drawAxis(layout.y2, false, frame.right(), true);
}
} // namespace QVXChartAxesPainter
