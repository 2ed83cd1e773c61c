/*
 * Paints the lung-volume bars by turning what the model holds into chart settings: the stacked bar
 * data, the bar labels, the axis top and the styles. Nothing is calculated from the records here
 * except their number, so the model's Draw must have built the bars from the same records first.
 * Both entry points end in DrawInsteadOfMontage, which sets the chart, then the title and footer,
 * and draws last. The chart belongs to the model and keeps its settings between draws, so each
 * setting that can vary is written every time.
 */
#include "QVXLungVolumesRenderer.h"

#include "QVXLungVolumesModel.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace
{
// Bar i is centred on x = i, so half a unit is left free on either side: three records give an
// axis from -0.5 to 2.5.
constexpr double BAR_HALF_SPACE = 0.5;
} // namespace

QVXLungVolumesRenderer::QVXLungVolumesRenderer(QVXLungVolumesModel& model)
    : QVXMontageRenderer(model), m_volumes(model)
{
}

void QVXLungVolumesRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The graph has no live mode: every draw mode shows the bars.
    DrawInsteadOfMontage(painter, bounds, target);
}

bool QVXLungVolumesRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                                  const QVXRenderTarget& target)
{
    const QVXLungVolumesModel::Properties& p = m_volumes.properties;
    QVXChart& chart = m_volumes.chart;
    // Without records one place is still kept, as XMin and XMax would otherwise both be -0.5 and
    // the axis would have no length.
    const int bars = std::max(1, int(m_volumes.CountEfforts()));
    // Labels and grid lines share this step, so that a grid line falls on a labelled volume.
    const double step = double(p.VolumeLabelsEvery);
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_volumes.BarData())},
                     {QVX_CHART_Data2, QVariant::fromValue(QVXChartDataPtr())},
                     {QVX_CHART_Type, QVXChart::StackingBar},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_XMin, -BAR_HALF_SPACE},
                     {QVX_CHART_XMax, bars - BAR_HALF_SPACE},
                     {QVX_CHART_XLabelSpacing, 1.0},
                     {QVX_CHART_XLabelEnds, 0},
                     {QVX_CHART_XAnnotation, int(QVXChartAxis::PointLabels)},
                     {QVX_CHART_XGridSpacing, 0.0},
                     {QVX_CHART_XTitle, QString()},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_YMax, m_volumes.VolumeAxisMax()},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_YLabelSpacing, step},
                     {QVX_CHART_YGridSpacing, p.VolumeGrid ? step : 0.0},
                     {QVX_CHART_YTitle, VolumeAxisTitle()},
                     {QVX_CHART_YTitleRotation, 2},
                     // The layers are read by their colour: the legend names them.
                     {QVX_CHART_LegendShow, 1}});
    const QStringList& labels = m_volumes.BarLabels();
    chart.Axis(QVXChart::XAxis).pointLabels = std::vector<QString>(labels.begin(), labels.end());
    // The flat case is written out too, as the chart would otherwise keep the depth and angles of
    // an earlier 3-D draw.
    if (p.Show3D)
        chart.SetBar3D(Bar3DDepth, Bar3DElevation, Bar3DRotation);
    else
        chart.SetBar3D(0, 0.0, 0.0);
    chart.SetDataStyles(1, m_volumes.Styles(target.monochrome));
    m_volumes.title.SetShowSubtitle(false);
    m_volumes.title.SetColor(0);
    m_volumes.title.Apply(0, target.monochrome);
    m_volumes.footer.SetColor(target.monochrome ? 0 : FooterColour);
    m_volumes.footer.ShowLine(0);
    m_volumes.geometry.SizeGraphWindow(bounds.toRect());
    chart.SetDataAspect(0.0);
    chart.SetValue(QVX_CHART_Repaint, 1);
    // Rectangle, count and layout describe the same single graph and have to change together.
    m_volumes.subgraphRects = {bounds.toRect()};
    m_volumes.subgraphCount = 1;
    m_volumes.subgraphLayouts = {chart.Draw(painter, bounds)};
    return true;
}
