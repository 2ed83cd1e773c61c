#include "QVXGraphModel.h"

QVXGraphModel::QVXGraphModel()
{
    geometry.Init(&chart);
}

QVXGraphModel::~QVXGraphModel() = default;

int QVXGraphModel::HitSubgraph(const QPoint& point) const
{
    for (int index = 0; index < m_subgraphCount && index < int(m_subgraphRects.size()); ++index)
        if (m_subgraphRects[index].contains(point))
            return index;
    return -1;
}
