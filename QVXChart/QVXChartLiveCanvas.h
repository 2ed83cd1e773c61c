#pragma once

#include <QImage>
#include <QSize>

class QVXChart;

// A cached picture of a chart for live drawing: a new point is drawn as one
// short segment onto the picture; only a point outside the axes, or a
// resize, repaints the whole chart.
class QVXChartLiveCanvas
{
public:
    explicit QVXChartLiveCanvas(QVXChart& chart);

    // Repaints the whole chart at this size.
    void Repaint(const QSize& size);
    // Appends (x, y) to a set and draws it. Returns the chart's bounds bits
    // for the new point; when they are not 0 the whole chart was repainted.
    int AppendPoint(int group, int set, double x, double y);
    // Draws a set's points from `fromPoint` to its last onto the picture,
    // for a caller that appended them itself; nothing before a repaint.
    void DrawNewestPoints(int group, int set, int fromPoint);

    const QImage& Image() const { return m_image; }
    // Number of full repaints so far (live appends inside the axes add none).
    int FullRepaints() const { return m_fullRepaints; }
    // Number of new points drawn as segments onto the picture.
    int Segments() const { return m_segments; }

private:
    QVXChart& m_chart;
    QImage m_image;
    int m_fullRepaints = 0;
    int m_segments = 0;
};
