#include "QVXGraphModel.h"

QVXGraphModel::QVXGraphModel()
{
    geometry.Init(&chart);
}

QVXGraphModel::~QVXGraphModel() = default;

QVXChartLayout QVXGraphModel::DrawChart(QPainter& painter, const QRectF& target)
{
    chartLayout = chart.Draw(painter, target);
    return chartLayout;
}

int QVXGraphModel::HitSubgraph(const QPoint& point) const
{
    for (int index = 0; index < subgraphCount && index < int(subgraphRects.size()); ++index)
        if (subgraphRects[index].contains(point))
            return index;
    return -1;
}
