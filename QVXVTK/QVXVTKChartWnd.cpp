/*
 * Shows a chart held by reference, which must outlive the window: the destructor clears the
 * repaint callback, as it captures the window.
 */
#include "QVXVTKChartWnd.h"

#include "QVXChart.h"

#include <QPainter>

QVXVTKChartWnd::QVXVTKChartWnd(QVXChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart)
{
    m_chart.SetRepaintCallback([this] { update(); });
}

QVXVTKChartWnd::~QVXVTKChartWnd()
{
    m_chart.SetRepaintCallback(nullptr);
}

void QVXVTKChartWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_chart.Draw(painter, QRectF(rect()));
}
