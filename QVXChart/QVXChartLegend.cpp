/*
 * Measures and draws a chart's legend. Room tells how much width to keep free on the right, and
 * Draw places the box there from the finished layout. Both measure the widest label in the same
 * way, so they need the same font and entries to agree.
 */
#include "QVXChartLegend.h"

#include "QVXChartLayout.h"
#include "QVXChartPaint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using namespace QVXChartPaint;

namespace
{
const double SWATCH = 20.0;

double WidestLabel(const QFontMetricsF& metrics, const std::vector<QVXChartLegend::Entry>& entries)
{
    double widest = 0.0;
    for (const QVXChartLegend::Entry& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.label));
    return widest;
}
} // namespace

double QVXChartLegend::Room(const QFontMetricsF& metrics, const std::vector<Entry>& entries) const
{
    if (!m_shown)
        return 0.0;
    double widest = WidestLabel(metrics, entries);
    // The box takes the swatch, the widest label and four gaps; the fifth gap separates it from
    // the chart's edge. Without any label text no room is taken.
    return widest > 0 ? SWATCH + GAP * 5 + widest : 0.0;
}

void QVXChartLegend::Draw(QPainter& painter, const QVXChartLayout& layout, const std::vector<Entry>& entries,
                          const QFont& font, double axisRoomRight, QVXColorRef foreground) const
{
    if (!m_shown || entries.empty())
        return;
    QFontMetricsF metrics(font);
    painter.setFont(font);
    double widest = WidestLabel(metrics, entries);
    // The box (a gap wider than the entries on each side) ends a gap inside the edge.
    double x = layout.chartSize.width() - GAP - (widest + SWATCH + GAP * 3);
    // Beside the plot, also when the aspect lock made the plot narrower.
    x = std::min(x, layout.frame.right() + axisRoomRight + GAP);
    double y = layout.plotArea.top();
    painter.setPen(QPen(ColourOf(foreground), 1));
    painter.setBrush(Qt::NoBrush);
    // Here x and y are the top left corner of the first row, so the box starts one gap outside
    // them.
    painter.drawRect(
        QRectF(x - GAP, y - GAP, widest + SWATCH + GAP * 4, entries.size() * metrics.height() + GAP * 2));
    for (const Entry& entry : entries)
    {
        double middle = y + metrics.height() / 2;
        if (entry.filled)
        {
            painter.setPen(QPen(ColourOf(foreground), 1));
            painter.setBrush(SolidUnlessHatched(entry.style));
            painter.drawRect(QRectF(x, middle - 4, SWATCH, 8));
        }
        else
        {
            // A set without a line pattern shows only its point symbol.
            if (entry.style.linePattern != QVXChartLine::None)
            {
                painter.setPen(PenOf(entry.style));
                painter.drawLine(QPointF(x, middle), QPointF(x + SWATCH, middle));
            }
            DrawSymbol(painter, QPointF(x + SWATCH / 2, middle), entry.style);
        }
        // The swatch may have left the pen in the set's own style, so the text colour is set again
        // for each row.
        painter.setPen(ColourOf(foreground));
        // Text is placed by its baseline, hence the ascent added to the top of the row.
        painter.drawText(QPointF(x + SWATCH + GAP, y + metrics.ascent()), entry.label);
        y += metrics.height();
    }
}
