/*
 * Gives the shared volume-time drawing what is particular to the strap graph: a second, symmetric
 * pressure axis, the sets each cell shows and the axis lengths taken from the data. All cells are
 * drawn from one chart and one pair of data blocks, so visibility is switched before a cell is
 * painted. The pressure axis follows the live state in real-time mode and the stored property
 * otherwise.
 */
#include "QVXStrapRenderer.h"

#include "QVXStrapModel.h"

#include <QPainter>

#include <algorithm>

namespace
{
// The empty chart, also what an automatic axis without data shows.
constexpr double EMPTY_TIME_AXIS_S = 6.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
// Right-axis title turned to read along the axis from the outside.
constexpr int CLOCKWISE = 3;

// GetDataMax starts from 0, so 0 means that no trace reaches above zero, and the axis takes the
// length of the empty chart: 0 becomes 6, while 17 stays 17.
double OrEmpty(double automatic, double empty)
{
    return automatic > 0.0 ? automatic : empty;
}
} // namespace

QVXStrapRenderer::QVXStrapRenderer(QVXStrapModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_strap(model)
{
}

double QVXStrapRenderer::DataMaximumTime() const
{
    return OrEmpty(m_strap.ChartData().GetDataMax(0, m_strap.CountEfforts()), EMPTY_TIME_AXIS_S);
}

double QVXStrapRenderer::DataMaximumVolume() const
{
    return OrEmpty(m_strap.ChartData().GetDataMax(1, m_strap.CountEfforts()), EMPTY_VOLUME_AXIS_L);
}

double QVXStrapRenderer::PressureAxisMax() const
{
    return m_strap.drawMode == QVX_DRAW_REALTIME ? m_strap.live.pressureAxisMax
                                                 : double(m_strap.properties.PressureMax);
}

void QVXStrapRenderer::ApplyProperties(const QVXRenderTarget&)
{
    ApplyVolumeTimeAxes(VolumeAxisMinL, 0.0);
    const QVXStrapProperties& p = m_strap.properties;
    const double pressureMax = PressureAxisMax();
    // The live graph shows its axis titles even when the property is off.
    const bool titled = p.ShowAxisTitles || m_strap.drawMode == QVX_DRAW_REALTIME;
    m_strap.chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_strap.ChartData().VolumeData())},
                             {QVX_CHART_Data2, QVariant::fromValue(m_strap.ChartData().PressureData())},
                             {QVX_CHART_Type2, QVXChart::Plot},
                             {QVX_CHART_Y2Show, 1},
                             {QVX_CHART_Y2Min, -pressureMax},
                             {QVX_CHART_Y2Max, pressureMax},
                             {QVX_CHART_Y2MinorTicks, 1},
                             {QVX_CHART_Y2Title, titled ? PressureAxisTitle() : QString()},
                             {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                             {QVX_CHART_LegendShow, p.ShowLegend ? 1 : 0}});
}

int QVXStrapRenderer::SubgraphCount() const
{
    return m_strap.CountEfforts();
}

// Without hiding everything first, the sets of the cell painted before would appear in this one
// too.
void QVXStrapRenderer::ShowSubgraph(int i)
{
    QVXStrapChartData& data = m_strap.ChartData();
    data.HideAll();
    data.ShowSlot(i);
}

void QVXStrapRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Filled before the mode is checked, so the other modes leave a white area and not old pixels.
    painter.fillRect(bounds, Qt::white);
    // Draw modes other than real time show no graph.
    if (m_strap.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXStrapRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    const QVXStrapProperties& p = m_strap.properties;
    m_strap.ChartData().HideAll();
    // Taken from the property, not from PressureAxisMax, so a widened live axis does not carry
    // over to the empty chart.
    const double pressureMax = p.PressureMax;
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, p.TimeMax != 0 ? double(p.TimeMax) : EMPTY_TIME_AXIS_S},
                    {QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, p.VolumeMax != 0 ? double(p.VolumeMax) : EMPTY_VOLUME_AXIS_L},
                    {QVX_CHART_Y2Min, -pressureMax},
                    {QVX_CHART_Y2Max, pressureMax},
                    {QVX_CHART_XOrigin, 0.0},
                    {QVX_CHART_YOrigin, 0.0},
                    {QVX_CHART_YReversed, 0}});
}
