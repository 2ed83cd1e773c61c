/*
 * Converts between data values, chart pixels and target pixels. Data values become fractions of an
 * axis range, then places in the plot area, and are finally scaled into the target rectangle;
 * clicks take the same path backwards.
 */
#include "QVXChartLayout.h"

// Pixel y grows downwards, so heights are subtracted from the bottom. For a plot area at (50, 10)
// sized 200 by 100, fractions x 0.25 and y 0.5 give (100, 60); inverted, x runs upwards and the
// result is (150, 85).
QPointF QVXChartLayout::ChartPixel(int group, double xValue, double yValue) const
{
    double xFraction = x.ToFraction(xValue);
    double yFraction = YOf(group).ToFraction(yValue);
    if (inverted)
        return QPointF(plotArea.left() + yFraction * plotArea.width(),
                       plotArea.bottom() - xFraction * plotArea.height());
    return QPointF(plotArea.left() + xFraction * plotArea.width(),
                   plotArea.bottom() - yFraction * plotArea.height());
}

bool QVXChartLayout::ChartPixelToData(int group, const QPointF& pixel, double& xValue, double& yValue) const
{
    // Guards the divisions below; on false the output values are left untouched.
    if (plotArea.width() <= 0 || plotArea.height() <= 0)
        return false;
    double across = (pixel.x() - plotArea.left()) / plotArea.width();
    double up = (plotArea.bottom() - pixel.y()) / plotArea.height();
    xValue = x.FromFraction(inverted ? up : across);
    yValue = YOf(group).FromFraction(inverted ? across : up);
    return true;
}

QPointF QVXChartLayout::ToTarget(const QPointF& chartPixel) const
{
    if (chartSize.isEmpty())
        return chartPixel;
    // Width and height scale separately, so proportions may change: a 400 by 200 chart in a 200 by
    // 200 target at (100, 0) maps (80, 50) to (140, 50).
    return QPointF(target.left() + chartPixel.x() * target.width() / chartSize.width(),
                   target.top() + chartPixel.y() * target.height() / chartSize.height());
}

QPointF QVXChartLayout::FromTarget(const QPointF& targetPixel) const
{
    if (chartSize.isEmpty() || target.isEmpty())
        return targetPixel;
    return QPointF((targetPixel.x() - target.left()) * chartSize.width() / target.width(),
                   (targetPixel.y() - target.top()) * chartSize.height() / target.height());
}

QPointF QVXChartLayout::ToPixel(int group, double xValue, double yValue) const
{
    return ToTarget(ChartPixel(group, xValue, yValue));
}

bool QVXChartLayout::ToData(int group, const QPointF& pixel, double& xValue, double& yValue) const
{
    if (!IsValid())
        return false;
    return ChartPixelToData(group, FromTarget(pixel), xValue, yValue);
}

QRectF QVXChartLayout::PlotRect() const
{
    return QRectF(ToTarget(plotArea.topLeft()), ToTarget(plotArea.bottomRight()));
}

QRectF QVXChartLayout::FrameRect() const
{
    return QRectF(ToTarget(frame.topLeft()), ToTarget(frame.bottomRight()));
}
