#include "QVXMVVRenderer.h"

#include "QVXMVVModel.h"

#include <QPainter>

#include <algorithm>

namespace
{
// Automatic axes never run beyond these.
constexpr double MAX_TIME_AXIS_S = 40.0;
constexpr double MAX_VOLUME_AXIS_L = 10.0;
// The empty chart.
constexpr double EMPTY_TIME_AXIS_S = 12.0;
constexpr double EMPTY_VOLUME_AXIS_L = 6.0;
constexpr double EMPTY_TOTAL_VOLUME_AXIS_L = 20.0;
} // namespace

QVXMVVRenderer::QVXMVVRenderer(QVXMVVModel& model) : QVXMontageRenderer(model), m_mvv(model) {}

double QVXMVVRenderer::TimeAxisMax() const
{
    if (m_mvv.properties.TimeMax != 0)
        return m_mvv.properties.TimeMax;
    if (m_mvv.drawMode == QVX_DRAW_REALTIME)
        return m_mvv.live.timeAxisMax;
    return std::min(MAX_TIME_AXIS_S, m_mvv.ChartData().DataMaximumTime());
}

double QVXMVVRenderer::VolumeAxisMax() const
{
    if (m_mvv.properties.VolumeMax != 0)
        return m_mvv.properties.VolumeMax;
    if (m_mvv.drawMode == QVX_DRAW_REALTIME)
        return m_mvv.live.volumeAxisMax;
    return std::min(MAX_VOLUME_AXIS_L, m_mvv.ChartData().DataMaximumVolume());
}

double QVXMVVRenderer::TotalVolumeAxisMax() const
{
    return m_mvv.ChartData().DataMaximumTotalVolume();
}

void QVXMVVRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXChart& chart = m_mvv.chart;
    const QVXMVVProperties& p = m_mvv.properties;
    const double volumeMax = VolumeAxisMax();
    chart.SetValues({{QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_XMinorTicks, 1},
                     {QVX_CHART_YMinorTicks, 1},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YPrecision, 0},
                     {QVX_CHART_Y2Precision, 0},
                     {QVX_CHART_YMax, volumeMax},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_Y2Max, TotalVolumeAxisMax()},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_XMax, TimeAxisMax()},
                     {QVX_CHART_XMin, double(p.TimeMin)},
                     {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
                     {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
                     {QVX_CHART_XGridSpacing, p.TimeGrid ? double(p.TimeLabelsEvery) : 0.0},
                     {QVX_CHART_YGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
                     {QVX_CHART_Y2Show, p.ShowTotalVolume ? 1 : 0},
                     {QVX_CHART_LegendShow, 0},
                     {QVX_CHART_YReversed, p.VolumeInverted ? 1 : 0},
                     {QVX_CHART_YOrigin, p.VolumeInverted ? volumeMax : 0.0},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? TimeAxisTitle() : QString()},
                     {QVX_CHART_YTitle, p.ShowAxisTitles ? VolumeAxisTitle() : QString()},
                     {QVX_CHART_Y2Title, p.ShowAxisTitles ? TotalVolumeAxisTitle() : QString()},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_Y2TitleRotation, 2},
                     {QVX_CHART_FooterStrings, QStringList()}});
    if (m_mvv.drawMode == QVX_DRAW_REALTIME)
        chart.SetDataAspect(0.0);
}

int QVXMVVRenderer::SubgraphCount() const
{
    if (m_mvv.CountEfforts() == 0)
        return 0;
    return m_mvv.AllInOneGraph() ? 1 : m_mvv.CountEfforts();
}

float QVXMVVRenderer::TargetAspectRatio() const
{
    return m_mvv.properties.TargetAspectRatio;
}

bool QVXMVVRenderer::MaintainDataAspectRatio() const
{
    return m_mvv.properties.MaintainDataAspectRatio;
}

void QVXMVVRenderer::ShowSubgraph(int i)
{
    QVXMVVChartData& data = m_mvv.ChartData();
    if (m_mvv.AllInOneGraph() && !m_mvv.sampleMode)
    {
        for (int set = 0; set < m_mvv.CountEfforts() && set < QVXMVVChartData::SetCount; ++set)
            data.VolumeData()->SetDisplay(set, QVXChartData::Shown);
        return;
    }
    data.HideAll();
    data.VolumeData()->SetDisplay(i, QVXChartData::Shown);
    if (m_mvv.properties.ShowTotalVolume)
        data.TotalVolumeData()->SetDisplay(i, QVXChartData::Shown);
}

void QVXMVVRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // Draw modes other than the live one show nothing of the efforts.
    if (m_mvv.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXMVVRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXChart& chart = m_mvv.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    chart.SetValues({{QVX_CHART_YMax, EMPTY_VOLUME_AXIS_L},
                     {QVX_CHART_Y2Max, EMPTY_TOTAL_VOLUME_AXIS_L},
                     {QVX_CHART_XMax, EMPTY_TIME_AXIS_S},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_XMin, 0.0}});
    m_mvv.title.SetColor(0);
    m_mvv.title.SetShowSubtitle(false);
    m_mvv.title.Apply(0, target.monochrome);
    chart.SetValue(QVX_CHART_Repaint, 1);
    std::vector<QRect> cells;
    m_mvv.geometry.LayoutSubgraphs(&painter, target, 1, bounds.toRect(), TargetAspectRatio(), cells, true);
    if (cells.empty() || cells[0].isEmpty())
        return;
    m_mvv.subgraphRects = {cells[0]};
    m_mvv.geometry.SizeGraphWindow(cells[0]);
    chart.SetDataAspect(0.0);
    m_mvv.subgraphLayouts = {chart.Draw(painter, QRectF(cells[0]))};
}
