/*
 * Keeps a painted chart picture and the layout it was painted with, so that an appended point can
 * be drawn on top without painting everything again. Points appended before the first Repaint are
 * only stored in the data.
 */
#include "QVXChartLiveCanvas.h"

#include "QVXChart.h"

#include <QPainter>

QVXChartLiveCanvas::QVXChartLiveCanvas(QVXChart& chart) : m_chart(chart) {}

void QVXChartLiveCanvas::Repaint(const QSize& size)
{
    if (size.isEmpty())
        return;
    // A new QImage has undefined pixels and a kept one still shows the last picture, so the
    // drawing must cover the whole rectangle.
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&m_image);
        QRectF bounds(QPointF(0, 0), QSizeF(size));
        m_layout = m_paint ? m_paint(painter, bounds) : m_chart.Draw(painter, bounds);
    }
    ++m_fullRepaints;
}

int QVXChartLiveCanvas::AppendPoint(int group, int set, double x, double y)
{
    QVXChartDataPtr data = m_chart.GetData(group);
    if (!data)
        return 0;
    // Read before the append, which moves the last point.
    int previous = data->GetLastPoint(set);
    data->AppendPoint(set, x, y);
    int bits = CheckAxisBounds(group, set);
    if (m_image.isNull() || (bits != 0 && !m_fixedWindow))
    {
        Repaint(m_image.isNull() ? QSize() : m_image.size());
        return bits;
    }
    // From the previous point, so the segment joins the line already drawn.
    DrawNewestPoints(group, set, previous);
    return bits;
}

int QVXChartLiveCanvas::CheckAxisBounds(int group, int set) const
{
    return m_chart.CheckAxisBounds(m_layout, group, set);
}

void QVXChartLiveCanvas::DrawNewestPoints(int group, int set, int fromPoint)
{
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    // An empty set has -1 as its previous point, so drawing then starts at point 0.
    m_chart.DrawNewestPoints(painter, m_layout, group, set, std::max(0, fromPoint));
    ++m_segments;
}
