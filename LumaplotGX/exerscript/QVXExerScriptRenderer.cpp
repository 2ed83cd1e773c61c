/*
 * Draws the two training zones as filled areas of one chart that lives in the model. The
 * constructor sets up once what stays the same: labels, titles, bar height and the vertical axis.
 * UpdateChart then brings zone edges, label positions, axis range and colours in line with the
 * model, and Draw calls it before each painting of the chart. Without a server, Draw writes a
 * message instead and leaves the chart alone.
 */
#include "QVXExerScriptRenderer.h"

#include "QVXChartProperty.h"
#include "QVXExerScriptModel.h"
#include "QVXFormat.h"

#include <QPainter>

#include <memory>

const QString QVXExerScriptRenderer::NoCalcObjectText = QStringLiteral("No calculation object attached.");

namespace
{
using M = QVXExerScriptModel;

// Creates a text area at a fixed height but without a horizontal position. It starts hidden
// because UpdateChart sets its X value only once there are zones.
int MakeLabel(QVXChart& chart, const QStringList& lines, double height, int offset)
{
    const int label = chart.CreateTextArea();
    chart.SetTextAreaValue(label, QVX_TEXT_AttachMethod, QVXChartTextArea::AttachValues);
    chart.SetTextAreaValue(label, QVX_TEXT_Y, height);
    chart.SetTextAreaValue(label, QVX_TEXT_Anchor, QVXChartTextArea::AnchorNorth);
    chart.SetTextAreaValue(label, QVX_TEXT_Strings, lines);
    chart.SetTextAreaValue(label, QVX_TEXT_Offset, offset);
    chart.SetTextAreaValue(label, QVX_TEXT_Shown, 0);
    return label;
}

QVXChartStyle ZoneStyle(QVXColorRef colour)
{
    // No outline and no point symbols, so a zone appears purely as a solid block of its colour.
    QVXChartStyle style;
    style.linePattern = QVXChartLine::None;
    style.fillPattern = QVXChartFill::Solid;
    style.colour = colour;
    style.width = 1;
    style.pointStyle = QVXChartPoint::None;
    return style;
}
} // namespace

QVXExerScriptRenderer::QVXExerScriptRenderer(QVXExerScriptModel& model) : m_model(model)
{
    QVXChart& chart = m_model.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    chart.SetPropString(QVX_CHART_Font, "Arial,8,bold");
    m_weightLossLabel =
        MakeLabel(chart, {QStringLiteral("  Weight Loss "), QStringLiteral("Zone")}, 10.0, 10);
    m_fitnessLabel = MakeLabel(chart, {QStringLiteral("Fitness"), QStringLiteral("Zone")}, 10.0, 10);
    m_thresholdLabel = MakeLabel(chart, {QStringLiteral("Anaerobic Threshold")}, 0.0, 5);
    chart.SetTextAreaValue(m_thresholdLabel, QVX_TEXT_Font, QStringLiteral("Arial,7"));
    chart.SetTextAreaValue(m_thresholdLabel, QVX_TEXT_Rotation, 2);
    auto zones = std::make_shared<QVXChartData>(QVXChartData::General, 2, 4);
    for (int set = 0; set < 2; ++set)
    {
        // Four points trace each bar: up the left edge, across the top and down the right edge.
        // These heights never change; only the X values, zero for now, are replaced later.
        zones->SetYData(set, {0.0, M::barHeight, M::barHeight, 0.0});
        zones->SetXData(set, {0.0, 0.0, 0.0, 0.0});
        // This is the index of the last point, so 3 covers all four.
        zones->SetLastPoint(set, 3);
    }
    chart.SetData(1, zones);
    chart.SetValue(QVX_CHART_XTitle, QStringLiteral("Heart Rate (BPM)"));
    chart.SetValues({{QVX_CHART_Type, int(QVXChart::Area)},
                     {QVX_CHART_XAnnotation, 2},
                     {QVX_CHART_YAnnotation, 2},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YPrecision, 0},
                     {QVX_CHART_YMax, M::barHeight},
                     {QVX_CHART_YMin, 0.0}});
    chart.Axis(QVXChart::YAxis).valueLabels = {{0.0, "0"}, {20.0, "20"}, {45.0, "45"}};
    chart.SetValue(QVX_CHART_Repaint, 1);
    // The model normally has no zones yet, so this leaves the bars and labels hidden on an axis of
    // 0 to 100.
    UpdateChart();
}

void QVXExerScriptRenderer::UpdateChart()
{
    const M& m = m_model;
    QVXChart& chart = m_model.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    // Relies on the constructor having stored the zone data as group 1; the edits below change
    // that data in place.
    QVXChartData& zones = *chart.GetData(1);
    chart.SetValues({{QVX_CHART_XMin, m.AxisMinimum()}, {QVX_CHART_XMax, m.AxisMaximum()}});
    for (int label : {m_weightLossLabel, m_fitnessLabel, m_thresholdLabel})
        chart.SetTextAreaValue(label, QVX_TEXT_Shown, m.zonesShown ? 1 : 0);
    std::vector<QVXChartAxis::ValueLabel> heartRateLabels;
    if (m.zonesShown)
    {
        const auto& hr = m.zoneHeartRate;
        // Lower and upper limits are each given twice to match the heights 0, 45, 45, 0. A zone
        // from 90 to 112.5 becomes (90, 0), (90, 45), (112.5, 45), (112.5, 0).
        zones.SetXData(0, {hr[M::WeightLossLower], hr[M::WeightLossLower], hr[M::WeightLossUpper],
                           hr[M::WeightLossUpper]});
        zones.SetXData(1,
                       {hr[M::FitnessLower], hr[M::FitnessLower], hr[M::FitnessUpper], hr[M::FitnessUpper]});
        // Each zone's label sits at the middle of its bar, at 101.25 for a zone from 90 to 112.5.
        chart.SetTextAreaValue(m_weightLossLabel, QVX_TEXT_X,
                               (hr[M::WeightLossLower] + hr[M::WeightLossUpper]) / 2);
        chart.SetTextAreaValue(m_fitnessLabel, QVX_TEXT_X, (hr[M::FitnessLower] + hr[M::FitnessUpper]) / 2);
        chart.SetTextAreaValue(m_thresholdLabel, QVX_TEXT_X, m.thresholdHeartRate);
        for (double value : {hr[M::WeightLossLower], hr[M::WeightLossUpper], m.thresholdHeartRate,
                             hr[M::FitnessLower], hr[M::FitnessUpper]})
            heartRateLabels.push_back({value, QString::fromStdString(QVXFormat("%.0f", value))});
    }
    // Hiding the sets is needed because their X values from an earlier visit are not cleared.
    for (int set = 0; set < 2; ++set)
        zones.SetDisplay(set, m.zonesShown ? QVXChartData::Shown : QVXChartData::Hidden);
    // Assigned even when empty, so the heart rates of an earlier visit disappear from the axis.
    chart.Axis(QVXChart::XAxis).valueLabels = heartRateLabels;
    // Styles are rebuilt on each update, which is how a changed zone colour reaches the chart.
    chart.SetDataStyles(1, {ZoneStyle(m.Zone1Color), ZoneStyle(m.Zone2Color)});
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXExerScriptRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    if (!m_model.attached)
    {
        painter.fillRect(bounds, Qt::white);
        painter.setPen(Qt::black);
        // Centred across, its top at the middle.
        const QRectF lower(bounds.left(), bounds.center().y(), bounds.width(), bounds.height() / 2);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, NoCalcObjectText);
        return;
    }
    UpdateChart();
    // Records where the single graph was painted and the layout the chart returned for it;
    // rectangles, layouts and count have to agree.
    m_model.subgraphRects = {bounds.toRect()};
    m_model.subgraphLayouts = {m_model.chart.Draw(painter, bounds)};
    m_model.subgraphCount = 1;
}
