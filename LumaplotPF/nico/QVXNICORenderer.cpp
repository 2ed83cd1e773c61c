/*
 * Transfers the model's settings and data to its chart and chooses what is painted.
 * ApplyProperties sets the axes, with TimeAxisMax supplying the time end; ShowSubgraph then
 * narrows the shared data to one effort's four sets. DrawLive paints a running manoeuvre through
 * the base class or the first effort alone, and leaves the resulting rectangle and layout in the
 * model for mouse handling.
 */
#include "QVXNICORenderer.h"

#include "QVXEffortTimeAxis.h"
#include "QVXNICOModel.h"

#include <QPainter>

QVXNICORenderer::QVXNICORenderer(QVXNICOModel& model) : QVXMontageRenderer(model), m_nico(model) {}

// A TimeMax of 0 stands for automatic. In real time the end comes from the live state, so the
// stored data is not searched. Otherwise data ending at 200 s gives an automatic end of 180 but an
// effort end of 200, as only the first is capped; sample data sets no effort end.
double QVXNICORenderer::TimeAxisMax() const
{
    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = m_nico.properties.TimeMax;
    axis.live = m_nico.drawMode == QVX_DRAW_REALTIME;
    axis.liveEnd = m_nico.live.timeAxisMax;
    if (!axis.live)
    {
        axis.automaticEnd = m_nico.AutomaticTimeMax();
        if (!m_nico.sampleMode && m_nico.CountEfforts() > 0)
            axis.effortEnd = m_nico.DataTimeEnd();
    }
    return QVXEffortTimeAxis::End(axis);
}

// Grid lines share the spacing of the labels, and a spacing of 0 stands for no grid. Hidden titles
// are passed as empty strings, so a title set earlier does not linger.
void QVXNICORenderer::ApplyProperties(const QVXRenderTarget&)
{
    const QVXNICOProperties& p = m_nico.properties;
    m_nico.chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_nico.Data())},
                            {QVX_CHART_Type, QVXChart::Plot},
                            {QVX_CHART_FrameShow, 1},
                            {QVX_CHART_XMin, 0.0},
                            {QVX_CHART_XMax, TimeAxisMax()},
                            {QVX_CHART_YMax, double(p.CO2Max)},
                            {QVX_CHART_YOrigin, 0.0},
                            {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
                            // A narrow montage cell has no room for a label every second.
                            {QVX_CHART_XLabelsApart, 1},
                            {QVX_CHART_YLabelSpacing, double(p.CO2LabelsEvery)},
                            {QVX_CHART_XGridSpacing, p.TimeGrid ? double(p.TimeLabelsEvery) : 0.0},
                            {QVX_CHART_YGridSpacing, p.CO2Grid ? double(p.CO2LabelsEvery) : 0.0},
                            {QVX_CHART_XTitle, p.ShowAxisTitles ? TimeAxisTitle() : QString()},
                            {QVX_CHART_YTitle, p.ShowAxisTitles ? CO2AxisTitle() : QString()},
                            {QVX_CHART_YTitleRotation, 2}});
}

float QVXNICORenderer::TargetAspectRatio() const
{
    return m_nico.properties.TargetAspectRatio;
}

int QVXNICORenderer::SubgraphCount() const
{
    return m_nico.CountEfforts();
}

// Everything is hidden first because all efforts share one data object. Effort 2, for example,
// leaves just sets 2, 18, 34 and 50 shown.
void QVXNICORenderer::ShowSubgraph(int i)
{
    m_nico.HideAll();
    for (int set : {QVXNICOModel::TraceSets, QVXNICOModel::EquilibriumSets, QVXNICOModel::SelectedSets,
                    QVXNICOModel::CurveSets})
        m_nico.Data()->SetDisplay(set + i, QVXChartData::Shown);
}

void QVXNICORenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The background is painted before any return, so a mode that draws nothing still leaves a
    // clean white area.
    painter.fillRect(bounds, Qt::white);
    if (m_nico.drawMode == QVX_DRAW_REALTIME)
    {
        QVXMontageRenderer::DrawLive(painter, bounds, target);
        return;
    }
    // Another mode than the single effort leaves the chart on its hidden window: nothing shows.
    if (m_nico.drawMode != SingleEffortDrawMode || m_nico.CountEfforts() == 0)
        return;
    // The breath picking maps the mouse through this drawing.
    m_nico.subgraphRects = {bounds.toRect()};
    // Rectangle and layout are stored as a pair of one-element lists, so index 0 means the first
    // effort in both.
    m_nico.subgraphLayouts = {DrawFirstSubgraphAlone(painter, bounds, target)};
}

void QVXNICORenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Hiding the sets keeps earlier traces out of the empty chart, whose axes are fixed at 30 s
    // and 10 % whatever the properties say.
    m_nico.HideAll();
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, EmptyCO2},
                    {QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, EmptyTimeS}});
}
