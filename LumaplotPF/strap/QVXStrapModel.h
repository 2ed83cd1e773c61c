#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXStrapChartData.h"
#include "QVXStrapGraphEffortsCollection.h"
#include "QVXStrapProperties.h"

#include <string>

class IQVXExCalc;

struct QVXStrapTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetStrapSourceData(); }
};

// The strap efforts a strap graph holds and the chart data built from them.
// A host pushes efforts (AddEffort2, AddEffort) or the graph pulls the
// visit's strap efforts from the calculation server (LoadFromServer). Each
// held effort is a copy with a palette colour, kept in time order.
class QVXStrapModel
    : public QVXEffortGraphModel<QVXStrapGraphEffort, QVXStrapGraphEffortsCollection, QVXStrapTrace>
{
public:
    static constexpr int MaxEfforts = QVXStrapChartData::EffortSlots;

    QVXStrapModel();

    bool LoadFromServer(IQVXExCalc& server) override;

    QVXStrapChartData& ChartData() { return m_chartData; }
    const QVXStrapChartData& ChartData() const { return m_chartData; }

    QVXStrapProperties properties;
    QVXStrapLiveState live;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    std::string EffortLabel(const QVXStrapGraphEffort& effort) const override;
    bool LoadEffort(int i, const QVXStrapGraphEffort& effort) override;

private:
    QVXStrapChartData m_chartData;
};
