#include "QVXGraphModel.h"

QVXGraphModel::QVXGraphModel()
{
    geometry.Init(&chart);
}

QVXGraphModel::~QVXGraphModel() = default;

int QVXGraphModel::HitSubgraph(const QPoint& point) const
{
    for (int index = 0; index < subgraphCount && index < int(subgraphRects.size()); ++index)
        if (subgraphRects[index].contains(point))
            return index;
    return -1;
}
