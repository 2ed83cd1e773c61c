/*
 * Draws the model's built curves through the one chart object the model owns, reloading it with
 * data, header and line style for each cell in turn. Draw reads what the model has already built
 * and does not build anything itself, so the model's Build has to run after the efforts change. It
 * also writes back to the model: the cell rectangles and the sub-graph count of this drawing
 * replace those of the previous one.
 */
#include "QVX3dFVCRenderer.h"

#include "QVX3dFVCModel.h"

#include <QPainter>

#include <cmath>

namespace
{
constexpr int CURVE_WIDTH = 2;
} // namespace

void QVX3dFVCRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVX3dFVCModel& model = m_model;
    QVXChart3D& chart = model.chart3d;
    chart.SetRotation(model.XRotation, model.YRotation, model.ZRotation);
    model.subgraphRects.clear();
    model.subgraphLayouts.clear();
    // Stays 0 for the empty view, although subgraphRects then still holds one cell.
    model.subgraphCount = 0;

    const QRect cellBounds(int(std::lround(bounds.x())), int(std::lround(bounds.y())),
                           int(std::lround(bounds.width())), int(std::lround(bounds.height())));
    int count = model.BuiltCount();
    std::vector<QRect> cells;
    if (count == 0 || model.RotationEnabled)
        cells.push_back(cellBounds);
    else
        model.geometry.LayoutSubgraphs(&painter, target, count, cellBounds, model.TargetAspectRatio, cells,
                                       true);

    if (count == 0)
    {
        for (auto axis : {QVXChart3D::XAxis, QVXChart3D::YAxis, QVXChart3D::ZAxis})
            chart.SetAxisRange(axis, 0.0, QVX3dFVCModel::EmptyAxisMax);
        chart.SetData({});
        chart.SetHeader({QVX3dFVCModel::TitleText()});
        chart.SetHeaderColour(0);
        chart.Draw(painter, QRectF(cells.front()), target.monochrome);
        model.subgraphRects = cells;
        return;
    }

    if (model.RotationEnabled)
        count = 1;
    // The chart outlives this call, so the fixed 0 to 10 ranges of an earlier empty drawing must
    // be undone here, or the curves would be drawn on them.
    for (auto axis : {QVXChart3D::XAxis, QVXChart3D::YAxis, QVXChart3D::ZAxis})
        chart.SetAutomaticRange(axis);
    model.subgraphRects = cells;
    // The smaller of the two counts keeps the index i inside both the cells and the built curves.
    model.subgraphCount = std::min(count, int(cells.size()));
    for (int i = 0; i < model.subgraphCount; ++i)
    {
        chart.SetData(model.SubgraphPoints(i));
        chart.SetHeader({QVX3dFVCModel::TitleText(), model.SubgraphLabel(i)});
        chart.SetHeaderColour(model.SubgraphColour(i));
        // The curve in its effort's colour: the light grey of the chart's own
        // style vanishes among the grid lines.
        QVXChartStyle style = chart.LineStyle();
        style.colour = model.SubgraphColour(i);
        style.width = CURVE_WIDTH;
        chart.SetLineStyle(style);
        if (cells[size_t(i)].width() > 0 && cells[size_t(i)].height() > 0)
            chart.Draw(painter, QRectF(cells[size_t(i)]), target.monochrome);
    }
}
