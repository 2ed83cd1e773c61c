#pragma once

#include "QVXChartStyle.h"
#include "QVXColorRef.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPointF>

class QPainter;

// Pens, brushes, fonts and point symbols as every element of a chart draws
// them, in the chart's own pixels.
namespace QVXChartPaint
{
constexpr double REFERENCE_DPI = 96.0;
constexpr double POINTS_PER_INCH = 72.0;
constexpr double TICK_LENGTH = 5.0;
constexpr double GAP = 4.0;
// Minor ticks closer than this run together into a solid comb.
constexpr double MINOR_TICK_SPACING = 4.0;

inline QColor ColourOf(QVXColorRef colour)
{
    return QVXToQColor(colour);
}
// The line patterns of QVXChartStyle (QVXChartLine); others draw solid.
Qt::PenStyle PenStyleOf(int linePattern);
QPen PenOf(const QVXChartStyle& style);
// A data line the painter would draw one device pixel wide or thinner is
// drawn as a one-pixel hairline: a scaled-down line stays readable, and Qt
// rasterises a hairline without its general stroker, ten times faster.
QPen DataPenOf(const QVXChartStyle& style, const QPainter& painter);
QBrush BrushOf(int fillPattern, QVXColorRef colour);
// Bars and legend swatches fill even where a style asks for no fill.
QBrush SolidUnlessHatched(const QVXChartStyle& style);
// Point sizes become chart pixels at 96 per inch, whatever the device.
QFont ScaledFont(const QFont& font);
void DrawSymbol(QPainter& painter, const QPointF& centre, const QVXChartStyle& style);
} // namespace QVXChartPaint
