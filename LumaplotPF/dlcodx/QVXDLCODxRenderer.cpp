/*
 * Draws an already built diffusion plot as one graph. Both drawing entry points end in
 * DrawInsteadOfMontage, which picks the per cent or the absolute data with its matching bands,
 * takes the axis ends from that data and sets up the model's chart before painting it. Nothing
 * here builds the plot, so the model's BuildPlot has to run first for the rows to show.
 */
#include "QVXDLCODxRenderer.h"

#include "QVXAssert.h"
#include "QVXDLCODxModel.h"

#include <QPainter>

QVXDLCODxRenderer::QVXDLCODxRenderer(QVXDLCODxModel& model) : QVXMontageRenderer(model), m_dx(model) {}

void QVXDLCODxRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The plot has no live mode: every draw mode shows it.
    DrawInsteadOfMontage(painter, bounds, target);
}

bool QVXDLCODxRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                             const QVXRenderTarget& target)
{
    const int16_t plotAs = m_dx.properties.PlotAs;
    if (plotAs != 0 && plotAs != 1)
        QVX_REPORT("Invalid PlotAs: %d.", int(plotAs));
    // Only 1 selects absolute values, so a reported invalid PlotAs such as 7 falls to per cent.
    const bool absolute = plotAs == 1;
    QVXChartDataPtr main = absolute ? m_dx.Absolute() : m_dx.Percent();
    QVXChartDataPtr shading = absolute ? m_dx.AbsoluteShading() : m_dx.PercentShading();
    QVXChart& chart = m_dx.chart;
    // The lines of the last build end where the axes end.
    const double xMax = main->GetXElement(QVXDLCODxModel::DLPredictedSet, 1);
    // Each axis end comes from the second point of the predicted line that runs along that axis:
    // DL for x, DL/VA for y. An end that is not above 0 becomes 1 below, which keeps the range
    // from collapsing to 0..0.
    const double yMax = main->GetYElement(QVXDLCODxModel::DLVAPredictedSet, 1);
    // With ShadeLimitRange off, a null pointer takes the place of the second data group, so bands
    // from an earlier draw do not stay in the chart.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(main)},
                     {QVX_CHART_Data2,
                      QVariant::fromValue(m_dx.properties.ShadeLimitRange ? shading : QVXChartDataPtr())},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Area},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2AxisShow, 0},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_XMax, xMax > 0.0 ? xMax : 1.0},
                     {QVX_CHART_YMax, yMax > 0.0 ? yMax : 1.0},
                     {QVX_CHART_Y2Max, yMax > 0.0 ? yMax : 1.0},
                     {QVX_CHART_XTitle, absolute ? AbsoluteXTitle() : PercentXTitle()},
                     {QVX_CHART_YTitle, absolute ? AbsoluteYTitle() : PercentYTitle()},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_LegendShow, m_dx.properties.ShowLegend ? 1 : 0}});
    chart.SetDataStyles(2, m_dx.ShadingStyles());
    m_dx.title.SetShowSubtitle(false);
    m_dx.title.Apply(0, target.monochrome);
    m_dx.footer.ShowLine(0);
    m_dx.geometry.SizeGraphWindow(bounds.toRect());
    chart.SetDataAspect(0.0);
    chart.SetValue(QVX_CHART_Repaint, 1);
    m_dx.subgraphRects = {bounds.toRect()};
    m_dx.subgraphCount = 1;
    // Draw comes last because it needs the data, styles, title and size set above. Its layout is
    // the single entry that matches the one rectangle and the count of 1.
    m_dx.subgraphLayouts = {chart.Draw(painter, bounds)};
    return true;
}
