/*
 * Sets the chart up for the washout graph before it is painted and picks which sets are visible.
 * ApplyProperties writes both data objects and the axis settings of the graph type in use, while
 * ShowSubgraph then reveals a single effort for its place in the montage. The X maximum comes from
 * XAxisMax, which weighs the fixed setting, the live state and the loaded data.
 */
#include "QVXFRCRenderer.h"

#include "QVXEffortTimeAxis.h"
#include "QVXFRCModel.h"

#include <QPainter>

QVXFRCRenderer::QVXFRCRenderer(QVXFRCModel& model) : QVXMontageRenderer(model), m_frc(model) {}

bool QVXFRCRenderer::IsVolumeGraph() const
{
    return m_frc.properties.GraphType == QVXFRCProperties::N2Volume;
}

// A fixed VolumeMax wins over everything else; 0 means automatic, which follows the live state in
// real time and the data otherwise. The time graph hands the same inputs to QVXEffortTimeAxis to
// decide.
double QVXFRCRenderer::XAxisMax() const
{
    const QVXFRCProperties& p = m_frc.properties;
    const bool live = m_frc.drawMode == QVX_DRAW_REALTIME;
    if (IsVolumeGraph())
    {
        if (p.VolumeMax != 0)
            return p.VolumeMax;
        return live ? m_frc.live.volumeAxisMax : m_frc.AutomaticXMax();
    }
    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = p.TimeMax;
    axis.live = live;
    axis.liveEnd = m_frc.live.timeAxisMax;
    if (!live)
    {
        axis.automaticEnd = m_frc.AutomaticXMax();
        // Sample mode and an empty graph leave effortEnd at its default, as there is no real
        // effort to measure.
        if (!m_frc.sampleMode && m_frc.CountEfforts() > 0)
            axis.effortEnd = m_frc.DataXEnd();
    }
    return QVXEffortTimeAxis::End(axis);
}

void QVXFRCRenderer::ApplyProperties(const QVXRenderTarget&)
{
    const QVXFRCProperties& p = m_frc.properties;
    const bool volume = IsVolumeGraph();
    const double xMax = XAxisMax();
    const double labelsEvery = volume ? p.VolumeLabelsEvery : p.TimeLabelsEvery;
    const bool grid = volume ? p.VolumeGrid : p.TimeGrid;
    // Scales with the axis length: an X maximum of 7 gives 0.008 * 7 = 0.056.
    m_dataAspect = DataAspectPerXUnit * xMax;
    // A logarithmic axis can't begin at 0, which is why the volume graph takes LogN2AxisMin as
    // both minimum and origin below.
    m_frc.chart.Axis(QVXChart::YAxis).logarithmic = volume;
    m_frc.chart.SetValues(
        {{QVX_CHART_Data, QVariant::fromValue(m_frc.TimeData())},
         {QVX_CHART_Data2, QVariant::fromValue(m_frc.VolumeData())},
         {QVX_CHART_Type, QVXChart::Plot},
         {QVX_CHART_Type2, QVXChart::Plot},
         {QVX_CHART_FrameShow, 1},
         {QVX_CHART_XMin, 0.0},
         {QVX_CHART_XMax, xMax},
         {QVX_CHART_YMin, volume ? LogN2AxisMin : 0.0},
         {QVX_CHART_YMax, N2AxisMax},
         {QVX_CHART_YOrigin, volume ? LogN2AxisMin : 0.0},
         {QVX_CHART_XLabelSpacing, labelsEvery},
         {QVX_CHART_XGridSpacing, grid ? labelsEvery : 0.0},
         {QVX_CHART_XMarker, m_frc.predictedFRC},
         {QVX_CHART_XMarkerShow, volume ? 1 : 0},
         {QVX_CHART_XTitle, p.ShowAxisTitles ? (volume ? VolumeAxisTitle() : TimeAxisTitle()) : QString()},
         {QVX_CHART_YTitle, p.ShowAxisTitles ? N2AxisTitle() : QString()},
         {QVX_CHART_YTitleRotation, 2}});
}

float QVXFRCRenderer::TargetAspectRatio() const
{
    return m_frc.properties.TargetAspectRatio;
}

int QVXFRCRenderer::SubgraphCount() const
{
    return m_frc.CountEfforts();
}

void QVXFRCRenderer::ShowSubgraph(int i)
{
    // Hides the sets of both data objects, so nothing of the other graph type or the previous
    // effort remains visible.
    m_frc.HideAll();
    m_frc.ShownData()->SetDisplay(i, QVXChartData::Shown);
}

void QVXFRCRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // Only the live graph paints the control's window; another mode leaves
    // the chart on its hidden window, so nothing shows.
    if (m_frc.drawMode != QVX_DRAW_REALTIME)
        return;
    // The live graph fills the window: no data aspect of the last montage.
    m_frc.chart.SetDataAspect(0.0);
    QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXFRCRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Sets may still be marked as shown from an earlier paint, so they are hidden before the bare
    // axes are drawn.
    m_frc.HideAll();
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMin, IsVolumeGraph() ? LogN2AxisMin : 0.0},
                    {QVX_CHART_YMax, N2AxisMax},
                    {QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, EmptyXMax}});
}
