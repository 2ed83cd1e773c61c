#pragma once

#include "QVXChartLayout.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;
class QVXChart;

// A cached picture of a chart for live drawing: a new point is drawn as one
// short segment onto the picture; only a point outside the axes, or a
// resize, repaints the whole chart. In a fixed window (axes that do not
// follow the data, a fixed time window say) a point outside the axes is
// drawn clipped at the frame instead.
class QVXChartLiveCanvas
{
public:
    // What a full repaint draws into the picture, the chart alone by
    // default; it answers the layout of the chart it drew, which the new
    // points follow.
    using PaintRoutine = std::function<QVXChartLayout(QPainter& painter, const QRectF& bounds)>;

    explicit QVXChartLiveCanvas(QVXChart& chart);

    void SetPaintRoutine(PaintRoutine paint) { m_paint = std::move(paint); }
    void SetFixedWindow(bool fixed) { m_fixedWindow = fixed; }
    bool IsFixedWindow() const { return m_fixedWindow; }

    // Repaints the whole chart at this size.
    void Repaint(const QSize& size);
    // Appends (x, y) to a set and draws it. Returns the chart's bounds bits
    // for the new point; when they are not 0 and the window is not fixed
    // the whole chart was repainted.
    int AppendPoint(int group, int set, double x, double y);
    // Whether a set's newest point lies outside the axes of the last
    // repaint (QVXChart::BoundsBits; 0 inside).
    int CheckAxisBounds(int group, int set) const;
    // Draws a set's points from `fromPoint` to its last onto the picture,
    // for a caller that appended them itself; nothing before a repaint.
    // Clipped at the frame of the last repaint.
    void DrawNewestPoints(int group, int set, int fromPoint);

    const QImage& Image() const { return m_image; }
    // Where the last repaint put the chart (empty before the first).
    const QVXChartLayout& Layout() const { return m_layout; }
    // Number of full repaints so far (live appends inside the axes add none).
    int FullRepaints() const { return m_fullRepaints; }
    // Number of new points drawn as segments onto the picture.
    int Segments() const { return m_segments; }

private:
    QVXChart& m_chart;
    PaintRoutine m_paint;
    QImage m_image;
    // Where the last repaint put the plot: segments follow it even when the
    // chart was drawn elsewhere since (a report, the clipboard).
    QVXChartLayout m_layout;
    bool m_fixedWindow = false;
    int m_fullRepaints = 0;
    int m_segments = 0;
};
