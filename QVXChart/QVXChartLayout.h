#pragma once

#include "QVXChartAxis.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where one drawing of a chart put things: the rectangle it was drawn into,
// its plot area and the axis ranges in force. Draw returns one per
// rectangle and the caller keeps it, so every cell of a montage maps its own
// clicks even after the chart has been drawn elsewhere since.
//
// Two kinds of pixels: chart pixels (the chart's own size, where the layout
// is worked out) and target pixels (the painter's coordinates of the
// rectangle Draw was given, i.e. where a click arrives).
class QVXChartLayout
{
public:
    QRectF target;    // the rectangle drawn into, in target pixels
    QSizeF chartSize; // the chart's own size in chart pixels
    QRectF frame;     // the plot frame (spines) in chart pixels
    QRectF plotArea;  // where the axis ranges map, inside the frame by the data margin
    QVXChartAxis x;
    QVXChartAxis y;
    QVXChartAxis y2;
    bool inverted = false;

    bool IsValid() const { return plotArea.width() > 0 && plotArea.height() > 0 && !target.isEmpty(); }

    // Chart pixels.
    QPointF ChartPixel(int group, double xValue, double yValue) const;
    bool ChartPixelToData(int group, const QPointF& pixel, double& xValue, double& yValue) const;

    // Target pixels: what the caller clicks on.
    QPointF ToPixel(int group, double xValue, double yValue) const;
    bool ToData(int group, const QPointF& pixel, double& xValue, double& yValue) const;
    QRectF PlotRect() const;  // plotArea in target pixels
    QRectF FrameRect() const; // frame in target pixels
    // Whether a target pixel lies in this drawing's frame (which cell was clicked).
    bool Contains(const QPointF& pixel) const { return FrameRect().contains(pixel); }

    // Chart pixels to target pixels and back.
    QPointF ToTarget(const QPointF& chartPixel) const;
    QPointF FromTarget(const QPointF& targetPixel) const;

private:
    const QVXChartAxis& YOf(int group) const { return group == 2 ? y2 : y; }
};
