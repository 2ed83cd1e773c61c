/*
 * Sets up the model's chart to paint the delta-CO2 graph, either as volume and CO2 against time or
 * as the expirogram. ApplyProperties picks the data objects and axes, ShowSubgraph leaves one
 * slot's sets visible, and both ask IsExpirogram, so axes and sets agree. The data and the axis
 * maxima come from the model, whose slots have to be filled before anything but the empty chart is
 * painted. DrawLive paints the first effort alone in its own draw mode and leaves the other modes
 * to the montage base.
 */
#include "QVXDeltaCO2Renderer.h"

#include "QVXDeltaCO2Model.h"

#include <QPainter>

#include <algorithm>

namespace
{
// LoadEffort puts each trace's lowest sample at 0, so an axis starting a little lower keeps it off
// the edge.
constexpr double VOLUME_AXIS_MIN_L = -0.1;
constexpr double GRID_STEP = 1.0;
constexpr double EMPTY_TIME_AXIS_S = 10.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
using M = QVXDeltaCO2Model;
} // namespace

// Keeps a reference to the model, which must therefore outlive the renderer.
QVXDeltaCO2Renderer::QVXDeltaCO2Renderer(QVXDeltaCO2Model& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_co2(model)
{
}

bool QVXDeltaCO2Renderer::IsExpirogram() const
{
    return m_co2.properties.GraphType == QVXDeltaCO2Properties::CO2Volume;
}

double QVXDeltaCO2Renderer::DataMaximumTime() const
{
    return m_co2.DataMaximum(*m_co2.VolumeData(), m_co2.CountEfforts(), true);
}

double QVXDeltaCO2Renderer::DataMaximumVolume() const
{
    return m_co2.DataMaximum(*m_co2.VolumeData(), m_co2.CountEfforts(), false);
}

// Real-time drawing uses the axis end kept in live; otherwise the loaded CO2 traces decide.
// Without efforts that is -999999, which ApplyProperties raises to 1.
double QVXDeltaCO2Renderer::CO2AxisMax() const
{
    if (m_co2.drawMode == QVX_DRAW_REALTIME)
        return m_co2.live.CO2AxisMax;
    return m_co2.DataMaximum(*m_co2.CO2TimeData(), m_co2.CountEfforts(), false);
}

bool QVXDeltaCO2Renderer::MaintainDataAspectRatio() const
{
    return !IsExpirogram() && m_co2.properties.MaintainDataAspectRatio;
}

void QVXDeltaCO2Renderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXChart& chart = m_co2.chart;
    const QVXDeltaCO2Properties& p = m_co2.properties;
    const bool titled = p.ShowAxisTitles || m_co2.drawMode == QVX_DRAW_REALTIME;
    // The legend stays hidden whatever ShowLegend says.
    chart.SetValue(QVX_CHART_LegendShow, 0);
    if (!IsExpirogram())
    {
        chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_co2.VolumeData())},
                         {QVX_CHART_Data2, QVariant::fromValue(m_co2.CO2TimeData())},
                         {QVX_CHART_Type2, QVXChart::Plot}});
        ApplyVolumeTimeAxes(VOLUME_AXIS_MIN_L, 0.0);
        // The CO2 trace has its own axis on the right, labelled.
        chart.SetValues({{QVX_CHART_Y2Show, 1},
                         {QVX_CHART_Y2AxisShow, 1},
                         {QVX_CHART_Y2Min, 0.0},
                         {QVX_CHART_Y2Max, std::max(1.0, CO2AxisMax())},
                         {QVX_CHART_Y2Title, titled ? CO2AxisTitle() : QString()}});
        return;
    }
    const double volumeMax = m_co2.DataMaximum(*m_co2.CO2VolumeData(), m_co2.CountEfforts(), true);
    const double CO2Max = m_co2.DataMaximum(*m_co2.CO2VolumeData(), m_co2.CountEfforts(), false);
    // Both graph types use the same chart, so this branch also undoes the second data object and
    // the right-hand axis that the other one turns on. The lower bound of 1.0 gives the axes a
    // positive length even when DataMaximum finds no values. XMin is 0 because exhaled volume is
    // counted from the first analysed expiration.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_co2.CO2VolumeData())},
                     {QVX_CHART_Data2, QVariant::fromValue(QVXChartDataPtr())},
                     {QVX_CHART_Y2Show, 0},
                     {QVX_CHART_Y2AxisShow, 0},
                     {QVX_CHART_Y2Title, QString()},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XMax, std::max(1.0, volumeMax)},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_YMax, std::max(1.0, CO2Max)},
                     {QVX_CHART_YReversed, 0},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_XLabelSpacing, double(p.VolumeLabelsEvery)},
                     {QVX_CHART_XGridSpacing, p.TotalExhaledVolumeGrid ? GRID_STEP : 0.0},
                     {QVX_CHART_YGridSpacing, p.CO2Grid ? GRID_STEP : 0.0},
                     {QVX_CHART_XTitle, titled ? ExhaledVolumeAxisTitle() : QString()},
                     {QVX_CHART_YTitle, titled ? CO2AxisTitle() : QString()},
                     {QVX_CHART_YTitleRotation, 2}});
}

int QVXDeltaCO2Renderer::SubgraphCount() const
{
    return m_co2.CountEfforts();
}

void QVXDeltaCO2Renderer::ShowSubgraph(int k)
{
    // The slots share their data objects, so the sets of the slot shown before must go first. Slot
    // 2 of the expirogram then shows sets 2, 10, 18, 26 and 34.
    m_co2.HideAll();
    if (IsExpirogram())
    {
        for (int set : {M::TraceSets, M::Phase2Sets, M::Phase3Sets, M::Phase4Sets, M::SlopeSets})
            m_co2.CO2VolumeData()->SetDisplay(set + k, QVXChartData::Shown);
        return;
    }
    for (int set : {M::TraceSets, M::BreathDotSets, M::SighDotSets})
        m_co2.VolumeData()->SetDisplay(set + k, QVXChartData::Shown);
    m_co2.CO2TimeData()->SetDisplay(M::TraceSets + k, QVXChartData::Shown);
}

void QVXDeltaCO2Renderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    if (m_co2.drawMode != SingleEffortDrawMode)
    {
        QVXMontageRenderer::DrawLive(painter, bounds, target);
        return;
    }
    if (m_co2.CountEfforts() == 0)
        return;
    // The phase drag maps the mouse through this drawing.
    m_co2.subgraphRects = {bounds.toRect()};
    // One rectangle and one layout, so index 0 means the drawn effort in both lists.
    m_co2.subgraphLayouts = {DrawFirstSubgraphAlone(painter, bounds, target)};
}

void QVXDeltaCO2Renderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Hidden first so that no loaded trace appears in the empty axes.
    m_co2.HideAll();
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, EMPTY_VOLUME_AXIS_L},
                    {QVX_CHART_YOrigin, 0.0},
                    {QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, EMPTY_TIME_AXIS_S},
                    {QVX_CHART_YReversed, 0}});
}
