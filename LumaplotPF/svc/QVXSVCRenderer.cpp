/*
 * Supplies the SVC-specific parts of the shared volume-time renderer: axis limits taken from the
 * chart data, the sets that make up each effort's cell, and the live and empty pictures. All cells
 * use one chart object, so ShowSubgraph switches set visibility before a cell is drawn.
 */
#include "QVXSVCRenderer.h"

#include "QVXSVCModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// The volume axis starts this far below the lowest plotted level.
constexpr double VOLUME_AXIS_MARGIN_L = 0.1;
// The empty chart.
constexpr double EMPTY_TIME_AXIS_S = 10.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
} // namespace

QVXSVCRenderer::QVXSVCRenderer(QVXSVCModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_svc(model)
{
}

double QVXSVCRenderer::DataMaximumTime() const
{
    return m_svc.ChartData().DataMaximumX(m_svc.CountEfforts());
}

double QVXSVCRenderer::DataMaximumVolume() const
{
    return m_svc.ChartData().DataMaximumY(m_svc.CountEfforts());
}

double QVXSVCRenderer::VolumeAxisMin() const
{
    // The lowest level starts at 0 and is only lowered by loading efforts, so the axis starts at
    // -0.1 or below; a baseline-IC line at -0.5 gives -0.6.
    return m_svc.ChartData().LowestLevel() - VOLUME_AXIS_MARGIN_L;
}

void QVXSVCRenderer::ApplyProperties(const QVXRenderTarget&)
{
    ApplyVolumeTimeAxes(VolumeAxisMin(), 0.0);
    m_svc.chart.SetValue(QVX_CHART_LegendShow, m_svc.properties.ShowLegend ? 1 : 0);
}

int QVXSVCRenderer::SubgraphCount() const
{
    return m_svc.CountEfforts();
}

void QVXSVCRenderer::ShowSubgraph(int i)
{
    QVXSVCChartData& data = m_svc.ChartData();
    // Without this the sets of the effort shown before would appear in this cell too.
    data.HideAll();
    for (int group :
         {QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets,
          QVXSVCChartData::TraceSets, QVXSVCChartData::EndTidalSets, QVXSVCChartData::SwitchInSets})
        data.Show(group + i);
    // Without a baseline this set stays hidden from the call above.
    if (m_svc.baselineIC > 0.0)
        data.Show(QVXSVCChartData::BaselineICSets + i);
}

void QVXSVCRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Painted in every mode, so a mode that draws nothing still leaves a white area.
    painter.fillRect(bounds, Qt::white);
    if (m_svc.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
    // Other draw modes than the single-effort view show nothing of the efforts.
    else if (m_svc.drawMode == SingleEffortDrawMode && m_svc.CountEfforts() > 0)
        DrawFirstSubgraphAlone(painter, bounds, target);
}

void QVXSVCRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The limits are fixed, as there is no data to take them from; the volume axis keeps the same
    // margin below 0 as a filled chart.
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMax, EMPTY_VOLUME_AXIS_L},
                    {QVX_CHART_XMax, EMPTY_TIME_AXIS_S},
                    {QVX_CHART_YMin, -VOLUME_AXIS_MARGIN_L},
                    {QVX_CHART_YOrigin, -VOLUME_AXIS_MARGIN_L},
                    {QVX_CHART_XMin, 0.0},
                    {QVX_CHART_YReversed, 0}});
}
