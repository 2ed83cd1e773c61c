#include "QVXSVCRenderer.h"

#include "QVXSVCModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// Automatic axes never run beyond these.
constexpr double MAX_TIME_AXIS_S = 180.0;
constexpr double MAX_VOLUME_AXIS_L = 10.0;
// The volume axis starts this far below the lowest plotted level.
constexpr double VOLUME_AXIS_MARGIN_L = 0.1;
// The empty chart.
constexpr double EMPTY_TIME_AXIS_S = 10.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
} // namespace

QVXSVCRenderer::QVXSVCRenderer(QVXSVCModel& model) : QVXMontageRenderer(model), m_svc(model) {}

double QVXSVCRenderer::TimeAxisMax() const
{
    if (m_svc.properties.TimeMax != 0)
        return m_svc.properties.TimeMax;
    if (m_svc.drawMode == QVX_DRAW_REALTIME)
        return m_svc.live.timeAxisMax;
    return std::min(MAX_TIME_AXIS_S, m_svc.ChartData().DataMaximumX(m_svc.CountEfforts()));
}

double QVXSVCRenderer::VolumeAxisMax() const
{
    if (m_svc.properties.VolumeMax != 0)
        return m_svc.properties.VolumeMax;
    if (m_svc.drawMode == QVX_DRAW_REALTIME)
        return m_svc.live.volumeAxisMax;
    return std::min(MAX_VOLUME_AXIS_L, m_svc.ChartData().DataMaximumY(m_svc.CountEfforts()));
}

double QVXSVCRenderer::VolumeAxisMin() const
{
    return m_svc.ChartData().LowestLevel() - VOLUME_AXIS_MARGIN_L;
}

void QVXSVCRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXChart& chart = m_svc.chart;
    const QVXSVCProperties& p = m_svc.properties;
    const double volumeMax = VolumeAxisMax();
    const double volumeMin = VolumeAxisMin();
    chart.SetValues({{QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_XMinorTicks, 1},
                     {QVX_CHART_YMinorTicks, 1},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_YMax, volumeMax},
                     {QVX_CHART_YMin, volumeMin},
                     {QVX_CHART_XMax, TimeAxisMax()},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
                     {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
                     {QVX_CHART_XGridSpacing, p.TimeGrid ? double(p.TimeLabelsEvery) : 0.0},
                     {QVX_CHART_YGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
                     {QVX_CHART_LegendShow, p.ShowLegend ? 1 : 0},
                     {QVX_CHART_YReversed, p.VolumeInverted ? 1 : 0},
                     {QVX_CHART_YOrigin, p.VolumeInverted ? volumeMax : volumeMin},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? TimeAxisTitle() : QString()},
                     {QVX_CHART_YTitle, p.ShowAxisTitles ? VolumeAxisTitle() : QString()},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_FooterStrings, QStringList()}});
    if (m_svc.drawMode == QVX_DRAW_REALTIME)
        chart.SetDataAspect(0.0);
}

int QVXSVCRenderer::SubgraphCount() const
{
    return m_svc.CountEfforts();
}

float QVXSVCRenderer::TargetAspectRatio() const
{
    return m_svc.properties.TargetAspectRatio;
}

bool QVXSVCRenderer::MaintainDataAspectRatio() const
{
    return m_svc.properties.MaintainDataAspectRatio;
}

void QVXSVCRenderer::ShowEffortSets(int i)
{
    QVXSVCChartData& data = m_svc.ChartData();
    data.HideAll();
    for (int group :
         {QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets,
          QVXSVCChartData::TraceSets, QVXSVCChartData::EndTidalSets, QVXSVCChartData::SwitchInSets})
        data.Show(group + i);
    if (m_svc.baselineIC > 0.0)
        data.Show(QVXSVCChartData::BaselineICSets + i);
}

void QVXSVCRenderer::ShowSubgraph(int i)
{
    ShowEffortSets(i);
}

void QVXSVCRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    if (m_svc.drawMode == QVX_DRAW_REALTIME)
    {
        painter.fillRect(bounds, Qt::white);
        QVXMontageRenderer::DrawLive(painter, bounds, target);
        return;
    }
    painter.fillRect(bounds, Qt::white);
    // Other draw modes than the single-effort view show nothing of the efforts.
    if (m_svc.drawMode != SingleEffortDrawMode || m_svc.CountEfforts() == 0)
        return;
    m_svc.footer.ShowLine(0);
    m_svc.title.SetColor(m_svc.palette.GetSetColor(0));
    m_svc.title.Apply(0, target.monochrome);
    ShowEffortSets(0);
    QRect cell = bounds.toRect();
    m_svc.geometry.SizeGraphWindow(cell);
    if (m_svc.properties.MaintainDataAspectRatio)
        m_svc.geometry.KeepDataAspectRatio(cell, 1.0, true);
    else
        m_svc.chart.SetDataAspect(0.0);
    m_svc.chart.SetValue(QVX_CHART_Repaint, 1);
    m_svc.chart.Draw(painter, bounds);
}

void QVXSVCRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXChart& chart = m_svc.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    chart.SetValues({{QVX_CHART_YMax, EMPTY_VOLUME_AXIS_L},
                     {QVX_CHART_XMax, EMPTY_TIME_AXIS_S},
                     {QVX_CHART_YMin, -VOLUME_AXIS_MARGIN_L},
                     {QVX_CHART_YOrigin, -VOLUME_AXIS_MARGIN_L},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_YReversed, 0}});
    m_svc.title.SetColor(0);
    m_svc.title.SetShowSubtitle(false);
    m_svc.title.Apply(0, target.monochrome);
    chart.SetValue(QVX_CHART_Repaint, 1);
    std::vector<QRect> cells;
    m_svc.geometry.LayoutSubgraphs(&painter, target, 1, bounds.toRect(), TargetAspectRatio(), cells, true);
    if (cells.empty() || cells[0].isEmpty())
        return;
    m_svc.subgraphRects = {cells[0]};
    m_svc.geometry.SizeGraphWindow(cells[0]);
    chart.SetDataAspect(0.0);
    m_svc.subgraphLayouts = {chart.Draw(painter, QRectF(cells[0]))};
}
