/*
 * Plots CO2 percentage against time as a single red trace that wraps round a 30 s axis. AddPoint
 * folds the time on to the axis and appends to the chart data, Setup fixes the axis ranges, and
 * painting hands the whole widget area to the chart. The widget and the chart hold the same data
 * object, so an appended point needs only a repaint.
 */
#include "QVXFanSpeedGraph.h"

#include "QVXChartData.h"
#include "QVXChartProperty.h"
#include "QVXChartStyle.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace
{
constexpr QVXColorRef RED = 0x0000FF;
// A point this close to the end of the axis starts the next sweep.
constexpr double SWEEP_END_MARGIN = 0.01;
} // namespace

QVXFanSpeedGraph::QVXFanSpeedGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName("FanSpeedGraphWnd");
    m_data = std::make_shared<QVXChartData>(QVXChartData::General, 2, 0);
    m_chart.SetData(1, m_data);
    QVXChartStyle trace;
    trace.linePattern = QVXChartLine::Solid;
    trace.colour = RED;
    trace.width = 1;
    trace.pointStyle = QVXChartPoint::None;
    m_chart.SetDataStyle(1, 0, trace);
    m_chart.SetValue(QVX_CHART_YTitle, "CO2 (%)");
    m_chart.SetValue(QVX_CHART_XTitle, "Time (sec)");
    m_chart.SetRepaintCallback([this] { update(); });
}

QVXFanSpeedGraph::~QVXFanSpeedGraph()
{
    // The callback captures this, and m_chart outlives the destructor body, so it is cleared
    // before the widget part goes.
    m_chart.SetRepaintCallback({});
}

void QVXFanSpeedGraph::Setup()
{
    m_chart.SetValues({{QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, TIME_AXIS_MAX},
                       {QVX_CHART_YMin, 0.0},
                       {QVX_CHART_YMax, CO2_AXIS_MAX}});
    update();
}

void QVXFanSpeedGraph::AddPoint(double timeSeconds, double co2Percent)
{
    if (timeSeconds > TIME_AXIS_MAX - SWEEP_END_MARGIN)
    {
        // 30.0 or 60.0 s folds to exactly 0.0 and empties the set, while 31.5 s folds to 1.5 and
        // joins the points already held.
        timeSeconds = std::fmod(timeSeconds, TIME_AXIS_MAX);
        if (timeSeconds == 0.0)
            m_data->SetNumPoints(0, 0);
    }
    // The set holds one sweep at most; a sweep that never met its start
    // again starts over rather than growing without end.
    if (m_data->GetNumPoints(0) >= MAX_POINTS)
        m_data->SetNumPoints(0, 0);
    m_data->AppendPoint(0, timeSeconds, co2Percent);
    update();
}

int QVXFanSpeedGraph::PointCount() const
{
    return m_data->GetNumPoints(0);
}

double QVXFanSpeedGraph::PointTime(int point) const
{
    return m_data->GetXElement(0, point);
}

void QVXFanSpeedGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_chart.Draw(painter, QRectF(rect()));
}
