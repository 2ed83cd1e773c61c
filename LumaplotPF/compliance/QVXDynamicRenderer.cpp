#include "QVXDynamicRenderer.h"

#include "QVXDynamicModel.h"

#include <QPainter>

#include <algorithm>

namespace
{
using Data = QVXDynamicChartData;
constexpr uint32_t BLACK = 0x000000;
constexpr double PRESSURE_AXIS_POSITIVE_END = 5.0;
constexpr double EMPTY_TIME_S = 10.0, EMPTY_VOLUME_L = 6.0, EMPTY_PRESSURE_CMH2O = 25.0, EMPTY_FLOW_LS = 5.0;
constexpr double PRESSURE_LIMIT_CMH2O = 50.0, FLOW_LIMIT_LS = 20.0;
enum GraphTypes
{
    VolumeView = 0,
    FlowView = 1,
    LoopView = 2,
};
} // namespace

QVXDynamicRenderer::QVXDynamicRenderer(QVXDynamicModel& model)
    : QVXComplianceRenderer(model, model.properties, model.live), m_dynamic(model)
{
}

double QVXDynamicRenderer::DataMax(int quantity, double empty) const
{
    const int count = m_dynamic.CountEfforts();
    return count == 0 ? empty : m_dynamic.ChartData().GetDataMax(quantity, count);
}

double QVXDynamicRenderer::DataMaximumTime() const
{
    return DataMax(0, EMPTY_TIME_S);
}

double QVXDynamicRenderer::DataMaximumVolume() const
{
    return DataMax(1, EMPTY_VOLUME_L);
}

double QVXDynamicRenderer::PressureAxisMax() const
{
    const QVXComplianceProperties& p = m_dynamic.properties;
    if (p.PressureMax != 0)
        return p.PressureMax;
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        return m_dynamic.live.pressureAxisMax;
    // Oesophageal pressure is mostly below the atmosphere: the axis runs
    // symmetric about 0, so the larger excursion of either sign sets it.
    const int count = m_dynamic.CountEfforts();
    if (count == 0)
        return EMPTY_PRESSURE_CMH2O;
    return std::min(PRESSURE_LIMIT_CMH2O, m_dynamic.ChartData().GetPressureMagnitudeMax(count));
}

double QVXDynamicRenderer::FlowAxisMax() const
{
    const QVXComplianceProperties& p = m_dynamic.properties;
    if (p.FlowMax != 0)
        return p.FlowMax;
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        return m_dynamic.live.flowAxisMax;
    return std::min(FLOW_LIMIT_LS, DataMax(3, EMPTY_FLOW_LS));
}

void QVXDynamicRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXDynamicModel& model = m_dynamic;
    const QVXComplianceProperties& p = model.properties;
    const Data& data = model.ChartData();
    QVXChart& chart = model.chart;
    const bool titled = p.ShowAxisTitles || model.drawMode == QVX_DRAW_REALTIME;
    const double pressureMax = PressureAxisMax();
    const double volumeMax = VolumeAxisMax();
    auto grid = [](bool on, int16_t every) { return on ? double(every) : 0.0; };
    QVXChartStyle reference;
    reference.linePattern = QVXChartLine::DashDot;
    ApplySharedSettings(chart);
    if (p.GraphType == LoopView)
    {
        reference.colour = BLACK;
        chart.SetMarkerStyle(reference);
        chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Data(Data::Loop))},
                         {QVX_CHART_XMin, -pressureMax},
                         {QVX_CHART_XMax, PRESSURE_AXIS_POSITIVE_END},
                         {QVX_CHART_XReversed, 1},
                         {QVX_CHART_XOrigin, PRESSURE_AXIS_POSITIVE_END},
                         {QVX_CHART_YMin, 0.0},
                         {QVX_CHART_YMax, volumeMax},
                         {QVX_CHART_YReversed, 0},
                         {QVX_CHART_YOrigin, 0.0},
                         {QVX_CHART_Y2Min, 0.0},
                         {QVX_CHART_Y2Max, volumeMax},
                         {QVX_CHART_XLabelSpacing, double(p.PressureLabelsEvery)},
                         {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
                         {QVX_CHART_Y2LabelSpacing, double(p.VolumeLabelsEvery)},
                         {QVX_CHART_XGridSpacing, grid(p.PressureGrid, p.PressureLabelsEvery)},
                         {QVX_CHART_YGridSpacing, grid(p.VolumeGrid, p.VolumeLabelsEvery)},
                         {QVX_CHART_XTitle, titled ? PressureAxisTitle() : QString()},
                         {QVX_CHART_YTitle, titled ? VolumeAxisTitle() : QString()},
                         {QVX_CHART_Y2Title, titled ? VolumeAxisTitle() : QString()},
                         {QVX_CHART_XMarker, 0.0},
                         {QVX_CHART_XMarkerShow, 1},
                         {QVX_CHART_YMarkerShow, 0}});
        return;
    }
    const bool volume = p.GraphType == VolumeView;
    const double top = volume ? volumeMax : FlowAxisMax();
    const double bottom = volume ? 0.0 : -top;
    ApplyTimeView(chart, p, titled,
                  {data.Data(volume ? Data::VolumeTime : Data::FlowTime), data.Data(Data::PressureTime),
                   volume, bottom, top, pressureMax, QVXChartLine::DashDot,
                   model.drawMode == QVX_DRAW_REALTIME});
}

int QVXDynamicRenderer::SubgraphCount() const
{
    return m_dynamic.CountEfforts();
}

void QVXDynamicRenderer::ShowSubgraph(int i)
{
    Data& data = m_dynamic.ChartData();
    data.HideAll();
    const int16_t type = m_dynamic.properties.GraphType;
    if (type == LoopView)
    {
        data.Data(Data::Loop)->SetDisplay(i, QVXChartData::Shown);
        return;
    }
    data.Data(Data::PressureTime)->SetDisplay(i, QVXChartData::Shown);
    data.Data(type == VolumeView ? Data::VolumeTime : Data::FlowTime)->SetDisplay(i, QVXChartData::Shown);
}

uint32_t QVXDynamicRenderer::SubgraphTitleColor(int i) const
{
    return i < m_dynamic.CountEfforts() ? m_dynamic.Efforts().GetItemAs(i)->GetGraphColor() : BLACK;
}

void QVXDynamicRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // Draw modes other than real time show no graph.
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXDynamicRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    m_dynamic.ChartData().HideAll();
    m_dynamic.footer.ShowLine(0);
    DrawEmptyChart(painter, bounds, target, {});
}
