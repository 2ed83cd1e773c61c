#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXMVVChartData.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXMVVLiveState.h"
#include "QVXMVVProperties.h"

class IQVXExCalc;

struct QVXMVVTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetMVVSourceData(); }
};

// The efforts an MVV graph holds and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort) or the graph pulls the visit's MVV
// efforts from the calculation server (LoadFromServer). Each held effort
// is a copy with a palette colour, kept in time order.
class QVXMVVModel : public QVXEffortGraphModel<QVXMVVEffort, QVXMVVEffortsCollection, QVXMVVTrace>
{
public:
    static constexpr int MaxEfforts = 8;

    QVXMVVModel();

    bool LoadFromServer(IQVXExCalc& server) override;
    // All efforts in one graph.
    bool AllInOneGraph() const { return filters.AllSelectedPreFilter || filters.AllSelectedPostFilter; }

    QVXMVVChartData& ChartData() { return m_chartData; }
    const QVXMVVChartData& ChartData() const { return m_chartData; }

    QVXMVVProperties properties;
    QVXMVVLiveState live;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    bool LoadEffort(int i, const QVXMVVEffort& effort) override { return m_chartData.LoadEffort(i, effort); }

private:
    QVXMVVChartData m_chartData;
};
