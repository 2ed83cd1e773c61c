/*
 * Plots syringe strokes as volume against time, holding the points in one data object that is
 * handed to the chart. Setup has to come first: until it has made two sets per target flow,
 * AddPoint and ClearStroke ignore what they are given. AddPoint then appends to a stroke's set and
 * asks for a repaint, and paintEvent has the chart draw itself into the widget. Callers number
 * strokes from 0, and FIRST_STROKE_SET is added to step past the two sets of reference lines.
 */
#include "QVXFlowCalGraph.h"

#include "QVXChartData.h"
#include "QVXChartProperty.h"
#include "QVXChartStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Red is the low byte of a QVXColorRef, the reverse of the usual RRGGBB order.
constexpr QVXColorRef RED = 0x0000FF;
constexpr int REFERENCE_LINE_WIDTH = 1;
constexpr int STROKE_LINE_WIDTH = 2;
// The volume axis reaches a litre beyond the syringe either way.
constexpr double VOLUME_HEADROOM_L = 1.0;
// At most this many volume labels, whole litres apart.
constexpr int MOST_VOLUME_INTERVALS = 8;
const char* const TEXT_VOLUME = "Volume (L)";
const char* const TEXT_TIME = "Time (sec)";
} // namespace

QVXFlowCalGraph::QVXFlowCalGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName("FlowCalGraphWnd");
    HoldRepaint(true);
    // A placeholder with room for the reference sets and one stroke, so m_data is never null
    // before Setup replaces it.
    m_data = std::make_shared<QVXChartData>(QVXChartData::General, FIRST_STROKE_SET + 1, 1);
    m_data->SetHole(HOLE);
    m_chart.SetData(1, m_data);
    m_chart.SetValue(QVX_CHART_YTitle, TEXT_VOLUME);
    m_chart.SetDataStyle(1, SYRINGE_SET, QVXChartLineStyle(RED, QVXChartLine::Solid, REFERENCE_LINE_WIDTH));
    m_chart.SetDataStyle(1, TARGET_SET,
                         QVXChartLineStyle(RED, QVXChartLine::ShortDash, REFERENCE_LINE_WIDTH));
    // Time runs along zero volume, withdrawals below it, injections above.
    QVXChartAxis& volume = m_chart.Axis(QVXChart::YAxis);
    volume.origin = 0.0;
    volume.originIsManual = true;
    volume.annotationMethod = QVXChartAxis::ValueLabels;
    m_timeTitle = m_chart.CreateTextArea();
    QVXChartTextArea& title = *m_chart.TextArea(m_timeTitle);
    title.lines = QStringList{TEXT_TIME};
    title.attachMethod = QVXChartTextArea::AttachValues;
    title.anchor = QVXChartTextArea::AnchorSouth;
    title.offset = 2;
    HoldRepaint(false);
    // Installed last, so none of the changes above can call update() during construction.
    m_chart.SetRepaintCallback([this] { update(); });
}

QVXFlowCalGraph::~QVXFlowCalGraph()
{
    // The callback holds this widget, so it goes before the text area is destroyed and the chart
    // changes once more.
    m_chart.SetRepaintCallback({});
    m_chart.DestroyTextArea(m_timeTitle);
}

void QVXFlowCalGraph::HoldRepaint(bool held)
{
    m_chart.SetValue(QVX_CHART_Repaint, held ? 0 : 1);
}

void QVXFlowCalGraph::MoveTo(const QRect& rectangle)
{
    // The chart takes the window's size at each paint, so it follows a
    // page that is scaled to its screen afterwards.
    setGeometry(rectangle);
}

void QVXFlowCalGraph::Setup(const std::vector<double>& targetFlows, const std::vector<unsigned>& pairColours,
                            double minimumFlow, double syringeLitres)
{
    HoldRepaint(true);
    // Set before ClearAll below, which runs over this many strokes; each must already have its set
    // in the new data.
    m_strokeSets = 2 * int(targetFlows.size());
    m_data = std::make_shared<QVXChartData>(QVXChartData::General, m_strokeSets + FIRST_STROKE_SET, 1);
    m_data->SetHole(HOLE);
    m_chart.SetData(1, m_data);
    ClearAll();
    for (int stroke = 0; stroke < m_strokeSets; ++stroke)
    {
        // Strokes 0 and 1 are pair 0, strokes 2 and 3 pair 1. With three colours, pair 3 takes the
        // first again; an empty list falls back to red, which also keeps the modulo from dividing
        // by zero.
        const size_t pair = size_t(stroke / 2);
        const unsigned colour = pairColours.empty() ? RED : pairColours[pair % pairColours.size()];
        m_chart.SetDataStyle(1, stroke + FIRST_STROKE_SET,
                             QVXChartLineStyle(colour, QVXChartLine::Solid, STROKE_LINE_WIDTH));
    }

    const double syringe = syringeLitres;
    // The slowest flow just fills the axis: 3 L at 0.5 L/s takes 6 s. Without a positive minimum
    // flow the axis is one second long.
    m_timeAxisMax = minimumFlow > 0.0 ? syringe / minimumFlow : 1.0;
    m_volumeAxisMax = syringe + VOLUME_HEADROOM_L;
    const double time = m_timeAxisMax;
    m_chart.SetValues({{QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, time},
                       {QVX_CHART_YMin, -m_volumeAxisMax},
                       {QVX_CHART_YMax, m_volumeAxisMax}});

    // Whole litres, labelled without a sign: a withdrawal of 3 L reads 3.
    QVXChartAxis& volume = m_chart.Axis(QVXChart::YAxis);
    volume.valueLabels.clear();
    const int reach = int(std::floor(m_volumeAxisMax));
    // A 3 L syringe reaches 4 L, so the step is ceil(8 / 8) = 1. A 7 L one reaches 8 L, so it is
    // ceil(16 / 8) = 2. The loop starts at a multiple of the step, which keeps zero among the
    // labels.
    const int step = std::max(1, int(std::ceil(2.0 * reach / MOST_VOLUME_INTERVALS)));
    for (int litres = -(reach / step) * step; litres <= reach; litres += step)
        volume.valueLabels.push_back({double(litres), QString::number(std::abs(litres))});

    // One set holds both lines; the hole in the middle keeps them from being joined.
    const std::vector<double> syringeX{0.0, time, HOLE, 0.0, time};
    const std::vector<double> syringeY{syringe, syringe, HOLE, -syringe, -syringe};
    m_data->SetXData(SYRINGE_SET, syringeX);
    m_data->SetYData(SYRINGE_SET, syringeY);
    std::vector<double> targetX, targetY;
    for (double flow : targetFlows)
    {
        // At 1.5 L/s a 3 L line ends at 2 s. A flow of zero or less gets a hole as its end time
        // instead of a division by zero.
        const double reached = flow > 0.0 ? syringe / flow : HOLE;
        targetX.insert(targetX.end(), {0.0, reached, HOLE, 0.0, reached, HOLE});
        targetY.insert(targetY.end(), {0.0, syringe, HOLE, 0.0, -syringe, HOLE});
    }
    m_data->SetXData(TARGET_SET, targetX);
    m_data->SetYData(TARGET_SET, targetY);

    QVXChartTextArea& title = *m_chart.TextArea(m_timeTitle);
    // The position is in axis values, so it is worked out again whenever the ranges change.
    title.x = time * 0.5;
    title.y = m_volumeAxisMax;
    HoldRepaint(false);
    update();
}

void QVXFlowCalGraph::AddPoint(int stroke, double timeSeconds, double volumeLitres)
{
    if (stroke < 0 || stroke >= m_strokeSets)
        return;
    // One flag serves all strokes, so a stroke's first point has to come at exactly 0 to make the
    // next overrun start with a gap.
    if (timeSeconds == 0.0)
        m_wrapped = false;
    if (timeSeconds > m_timeAxisMax && m_timeAxisMax > 0.0)
    {
        // With a 6 s axis, a point at 6.5 s lands at 0.5 s. The first one past the end gives up
        // its volume to the hole, and a point at exactly 6 s stays on the right edge.
        timeSeconds = std::fmod(timeSeconds, m_timeAxisMax);
        // The trace starts again at the left edge after a gap.
        if (!m_wrapped)
        {
            volumeLitres = HOLE;
            m_wrapped = true;
        }
    }
    m_data->AppendPoint(stroke + FIRST_STROKE_SET, timeSeconds, volumeLitres);
    update();
}

void QVXFlowCalGraph::ClearStroke(int stroke)
{
    if (stroke < 0 || stroke >= m_strokeSets)
        return;
    HoldRepaint(true);
    m_data->SetXData(stroke + FIRST_STROKE_SET, {HOLE});
    m_data->SetYData(stroke + FIRST_STROKE_SET, {HOLE});
    HoldRepaint(false);
    update();
}

void QVXFlowCalGraph::ClearAll()
{
    for (int stroke = 0; stroke < m_strokeSets; ++stroke)
        ClearStroke(stroke);
}

int QVXFlowCalGraph::StrokePointCount(int stroke) const
{
    // The stroke is not range-checked here or in StrokePoint: -1 would read the target lines, not
    // a stroke.
    return m_data->GetNumPoints(stroke + FIRST_STROKE_SET);
}

QPointF QVXFlowCalGraph::StrokePoint(int stroke, int point) const
{
    return QPointF(m_data->GetXElement(stroke + FIRST_STROKE_SET, point),
                   m_data->GetYElement(stroke + FIRST_STROKE_SET, point));
}

void QVXFlowCalGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_chart.Draw(painter, QRectF(rect()));
}
