/*
 * Translates the MVV model into chart settings and decides which sets are visible in each cell.
 * SubgraphCount gives the number of cells, and ShowSubgraph switches the sets for one of them on
 * the shared chart data. Axis ends come from the data maxima, except in the empty chart, which has
 * fixed ones.
 */
#include "QVXMVVRenderer.h"

#include "QVXMVVModel.h"

#include <QPainter>

#include <algorithm>

namespace
{
// The empty chart.
constexpr double EMPTY_TIME_AXIS_S = 12.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
constexpr double EMPTY_TOTAL_VOLUME_AXIS_L = 20.0;
} // namespace

// The model is held by reference and must outlive the renderer.
QVXMVVRenderer::QVXMVVRenderer(QVXMVVModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_mvv(model)
{
}

double QVXMVVRenderer::DataMaximumTime() const
{
    return m_mvv.ChartData().DataMaximumTime();
}

double QVXMVVRenderer::DataMaximumVolume() const
{
    return m_mvv.ChartData().DataMaximumVolume();
}

double QVXMVVRenderer::TotalVolumeAxisMax() const
{
    return m_mvv.ChartData().DataMaximumTotalVolume();
}

void QVXMVVRenderer::ApplyProperties(const QVXRenderTarget&)
{
    const QVXMVVProperties& p = m_mvv.properties;
    ApplyVolumeTimeAxes(0.0, double(p.TimeMin));
    // The second axis runs from 0 to the largest total rounded up, so 61.3 L gives an end of 62.
    // It is sized this way even when ShowTotalVolume hides it.
    m_mvv.chart.SetValues({{QVX_CHART_Type2, QVXChart::Plot},
                           {QVX_CHART_XPrecision, 0},
                           {QVX_CHART_YPrecision, 0},
                           {QVX_CHART_Y2Precision, 0},
                           {QVX_CHART_Y2Max, TotalVolumeAxisMax()},
                           {QVX_CHART_Y2Min, 0.0},
                           // The total volume's axis ends at the data: labelled at round steps only.
                           {QVX_CHART_Y2LabelEnds, 0},
                           {QVX_CHART_Y2Show, p.ShowTotalVolume ? 1 : 0},
                           {QVX_CHART_LegendShow, 0},
                           {QVX_CHART_Y2Title, p.ShowAxisTitles ? TotalVolumeAxisTitle() : QString()},
                           {QVX_CHART_Y2TitleRotation, 2}});
}

int QVXMVVRenderer::SubgraphCount() const
{
    // Checked first, because an all-selected filter would otherwise report one cell for a graph
    // without efforts.
    if (m_mvv.CountEfforts() == 0)
        return 0;
    // Five efforts give one cell with an all-selected filter and five without.
    return m_mvv.AllInOneGraph() ? 1 : m_mvv.CountEfforts();
}

void QVXMVVRenderer::ShowSubgraph(int i)
{
    QVXMVVChartData& data = m_mvv.ChartData();
    // Sample mode takes the single-set path below even if a filter asks for one graph. This branch
    // switches on volume traces and does not touch the total-volume sets.
    if (m_mvv.AllInOneGraph() && !m_mvv.sampleMode)
    {
        for (int set = 0; set < m_mvv.CountEfforts() && set < QVXMVVChartData::SetCount; ++set)
            data.VolumeData()->SetDisplay(set, QVXChartData::Shown);
        return;
    }
    // All cells draw from the same two data objects, so without hiding first the previous cell's
    // trace would appear in this one too.
    data.HideAll();
    data.VolumeData()->SetDisplay(i, QVXChartData::Shown);
    if (m_mvv.properties.ShowTotalVolume)
        data.TotalVolumeData()->SetDisplay(i, QVXChartData::Shown);
}

void QVXMVVRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Filled before the mode is checked, so the other modes leave a blank white area.
    painter.fillRect(bounds, Qt::white);
    // Draw modes other than the live one show nothing of the efforts.
    if (m_mvv.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXMVVRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The axis ends are given outright because the sets may still hold sample points, whose maxima
    // say nothing about an empty chart.
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMax, EMPTY_VOLUME_AXIS_L},
                    {QVX_CHART_Y2Max, EMPTY_TOTAL_VOLUME_AXIS_L},
                    {QVX_CHART_XMax, EMPTY_TIME_AXIS_S},
                    {QVX_CHART_YMin, 0.0},
                    {QVX_CHART_Y2Min, 0.0},
                    {QVX_CHART_XMin, 0.0}});
}
