/*
 * Draws a control's graph by setting up one shared chart again and again, once for each sub-graph.
 * Draw applies the common settings, then takes one of four paths: the picture of another draw
 * mode, a whole picture from the control, the empty state, or the montage. The montage goes over
 * its cells twice, first to measure and then to draw. The cells and layouts it leaves in the model
 * are what later hit tests read.
 */
#include "QVXGraphModel.h"
#include "QVXGraphRenderer.h"

#include <QPainter>

#include <cmath>

QVXMontageRenderer::QVXMontageRenderer(QVXGraphModel& model) : m_model(model) {}

void QVXMontageRenderer::ApplyProperties(const QVXRenderTarget&) {}

uint32_t QVXMontageRenderer::SubgraphTitleColor(int i) const
{
    return m_model.palette.GetSetColor(i);
}

void QVXMontageRenderer::SizeChartToCell(const QRect& cell)
{
    m_model.geometry.SizeGraphWindow(cell);
}

void QVXMontageRenderer::ForgetCells()
{
    m_model.subgraphRects.clear();
    m_model.subgraphLayouts.clear();
    m_model.subgraphCount = 0;
}

void QVXMontageRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    m_model.geometry.SizeGraphWindow(bounds.toRect());
    m_model.chart.SetValue(QVX_CHART_Repaint, 1);
    m_model.DrawChart(painter, bounds);
}

bool QVXMontageRenderer::DrawInsteadOfMontage(QPainter&, const QRectF&, const QVXRenderTarget&)
{
    return false;
}

void QVXMontageRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    m_model.geometry.SizeGraphWindow(bounds.toRect());
    m_model.chart.SetValue(QVX_CHART_Repaint, 1);
    m_model.DrawChart(painter, bounds);
}

void QVXMontageRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXChart& chart = m_model.chart;
    // Repaint stays 0 while the settings change; the montage and the default live and empty
    // pictures set it to 1 just before they draw.
    chart.SetValue(QVX_CHART_Repaint, 0);
    ApplyProperties(target);
    m_model.title.SetShowTitle(m_model.showTitle);
    m_model.title.SetShowSubtitle(m_model.showSubtitle);
    m_model.palette.ApplyStyles(target.monochrome);

    if (m_model.drawMode != QVX_DRAW_NORMAL)
    {
        // A view of one effort keeps the cells of the last montage for the
        // clicks; the live graph has none.
        if (m_model.drawMode == QVX_DRAW_REALTIME)
            ForgetCells();
        m_model.title.Apply(0, target.monochrome);
        DrawLive(painter, bounds, target);
        return;
    }
    // Cleared before the early returns below, so a whole or empty picture does not leave the
    // previous montage's cells open to hit tests.
    ForgetCells();

    if (DrawInsteadOfMontage(painter, bounds, target))
        return;
    int count = m_model.sampleMode ? m_model.sampleSubgraphCount : SubgraphCount();
    if (count <= 0)
    {
        DrawEmpty(painter, bounds, target);
        return;
    }

    QRect cellBounds(int(std::lround(bounds.x())), int(std::lround(bounds.y())),
                     int(std::lround(bounds.width())), int(std::lround(bounds.height())));
    std::vector<QRect> cells;
    m_model.geometry.LayoutSubgraphs(&painter, target, count, cellBounds, TargetAspectRatio(), cells, true);
    m_model.subgraphRects = cells;
    m_model.subgraphCount = count;
    // Puts sub-graph i's footer, title, data and size on the shared chart. It runs in both passes
    // because each cell overwrites the state of the one before. The colour must be set before
    // Apply, which reads it. False means the cell has no area and must be neither measured nor
    // drawn.
    auto prepareCell = [&](int i)
    {
        const QRect& cell = cells[size_t(i)];
        m_model.footer.ShowLine(i);
        m_model.title.SetColor(SubgraphTitleColor(i));
        m_model.title.Apply(i, target.monochrome);
        ShowSubgraph(i);
        chart.SetValue(QVX_CHART_Repaint, 1);
        if (cell.width() <= 0 || cell.height() <= 0)
            return false;
        SizeChartToCell(cell);
        // Set for each cell, as the chart would otherwise carry an earlier aspect into this one.
        if (MaintainDataAspectRatio())
            m_model.geometry.KeepDataAspectRatio(cell, DataAspectRatio(), true);
        else
            chart.SetDataAspect(0.0);
        return true;
    };
    // Every cell leaves the room the most demanding one needs (its labels,
    // titles, legend), so identical efforts are drawn at one scale.
    QVXChart::Room room;
    // The common room is known only after the last cell is measured, so drawing needs a loop of
    // its own.
    for (int i = 0; i < count && i < int(cells.size()); ++i)
        if (prepareCell(i))
            room = room.Widened(chart.MeasureRoom(painter, QRectF(cells[size_t(i)])));
    chart.SetMinimumRoom(room);
    for (int i = 0; i < count && i < int(cells.size()); ++i)
    {
        if (!prepareCell(i))
        {
            // An empty layout holds the place, so that subgraphLayouts[i] still belongs to
            // subgraphRects[i].
            m_model.subgraphLayouts.emplace_back();
            continue;
        }
        m_model.subgraphLayouts.push_back(m_model.DrawChart(painter, QRectF(cells[size_t(i)])));
    }
    // The chart outlives this montage; without the reset its next picture would keep these
    // margins.
    chart.SetMinimumRoom(QVXChart::Room());
}

// Leaves the model's cells, cell layouts and count as they were; only chartLayout changes, through
// DrawChart.
QVXChartLayout QVXMontageRenderer::DrawFirstSubgraphAlone(QPainter& painter, const QRectF& bounds,
                                                          const QVXRenderTarget& target)
{
    m_model.footer.ShowLine(0);
    m_model.title.SetColor(SubgraphTitleColor(0));
    m_model.title.Apply(0, target.monochrome);
    ShowSingleSubgraph();
    QRect cell = bounds.toRect();
    m_model.geometry.SizeGraphWindow(cell);
    if (MaintainDataAspectRatio())
        m_model.geometry.KeepDataAspectRatio(cell, DataAspectRatio(), true);
    else
        m_model.chart.SetDataAspect(0.0);
    m_model.chart.SetValue(QVX_CHART_Repaint, 1);
    return m_model.DrawChart(painter, bounds);
}

void QVXMontageRenderer::DrawEmptyChart(QPainter& painter, const QRectF& bounds,
                                        const QVXRenderTarget& target,
                                        const std::vector<std::pair<int, QVariant>>& axes)
{
    QVXChart& chart = m_model.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    for (const auto& [property, value] : axes)
        chart.SetValue(property, value);
    m_model.title.SetColor(0);
    // Lasts until the next Draw, which sets the flag from the model again.
    m_model.title.SetShowSubtitle(false);
    m_model.title.Apply(0, target.monochrome);
    chart.SetValue(QVX_CHART_Repaint, 1);
    // Without efforts there is no montage to proportion: the empty chart
    // takes the whole pane.
    std::vector<QRect> cells;
    m_model.geometry.LayoutSubgraphs(&painter, target, 1, bounds.toRect(), TargetAspectRatio(), cells, false);
    if (cells.empty() || cells[0].isEmpty())
        return;
    // The cell is recorded but subgraphCount is not raised. After Draw has cleared it to 0,
    // HitSubgraph gives -1 even for a point inside this cell.
    m_model.subgraphRects = {cells[0]};
    m_model.geometry.SizeGraphWindow(cells[0]);
    chart.SetDataAspect(0.0);
    m_model.subgraphLayouts = {m_model.DrawChart(painter, QRectF(cells[0]))};
}
