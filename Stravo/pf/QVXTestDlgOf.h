#pragma once

#include "QVXTestDlg.h"

#include <span>

// A test screen whose review and live graphs are controls of one class; the
// review graph takes efforts of one class. It makes both graphs and gives
// the grid the review graph's operations.
//
// Each screen's header declares its instance extern and its source, where
// the graph and effort classes are complete, instantiates it.
template <class Graph, class Effort> class QVXTestDlgOf : public QVXTestDlg
{
public:
    Graph* ReviewGraphControl() const;
    Graph* LiveGraph() const;

protected:
    using QVXTestDlg::QVXTestDlg;

    // Makes both graphs, then builds the controls around them.
    void BuildGraphControls(std::span<const QVXControlEntry> controls, const QRect& reviewUnits,
                            const QRect& gridUnits);
    int GraphAddEffort(QVXPFEffort* effort) override;
    void GraphRemoveEffort(int colorIndex) override;
    void GraphClearEfforts() override;

    Graph* m_reviewGraph = nullptr;
    Graph* m_liveGraph = nullptr;
};

template <class Graph, class Effort> Graph* QVXTestDlgOf<Graph, Effort>::ReviewGraphControl() const
{
    return m_reviewGraph;
}

template <class Graph, class Effort> Graph* QVXTestDlgOf<Graph, Effort>::LiveGraph() const
{
    return m_liveGraph;
}

template <class Graph, class Effort>
void QVXTestDlgOf<Graph, Effort>::BuildGraphControls(std::span<const QVXControlEntry> controls,
                                                     const QRect& reviewUnits, const QRect& gridUnits)
{
    m_reviewGraph = new Graph(this);
    m_liveGraph = new Graph(this);
    BuildTestControls(controls, m_reviewGraph, reviewUnits, gridUnits, m_liveGraph);
}

template <class Graph, class Effort> int QVXTestDlgOf<Graph, Effort>::GraphAddEffort(QVXPFEffort* effort)
{
    return AddEffortOf<Effort>(m_reviewGraph, effort);
}

template <class Graph, class Effort> void QVXTestDlgOf<Graph, Effort>::GraphRemoveEffort(int colorIndex)
{
    m_reviewGraph->RemoveEffort(colorIndex);
}

template <class Graph, class Effort> void QVXTestDlgOf<Graph, Effort>::GraphClearEfforts()
{
    m_reviewGraph->ClearEfforts();
}
