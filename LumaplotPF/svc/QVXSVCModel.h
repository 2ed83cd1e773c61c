#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXSVCChartData.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSVCLiveState.h"
#include "QVXSVCProperties.h"

#include <string>

class IQVXExCalc;

struct QVXSVCTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetSVCSourceData(); }
};

// The efforts an SVC graph holds and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort) or the graph pulls the visit's SVC
// efforts from the calculation server (LoadFromServer). Each held effort
// is a copy with a palette colour, kept in time order.
class QVXSVCModel : public QVXEffortGraphModel<QVXSVCEffort, QVXSVCEffortsCollection, QVXSVCTrace>
{
public:
    static constexpr int MaxEfforts = 16;

    QVXSVCModel();

    bool LoadFromServer(IQVXExCalc& server) override;

    QVXSVCChartData& ChartData() { return m_chartData; }
    const QVXSVCChartData& ChartData() const { return m_chartData; }

    QVXSVCProperties properties;
    QVXSVCLiveState live;
    // 0 or less: no baseline.
    double baselineIC = 0.0;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    void BeginBuild() override { m_chartData.ResetLowestLevel(); }
    std::string EffortLabel(const QVXSVCEffort& effort) const override;
    bool LoadEffort(int i, const QVXSVCEffort& effort) override;

private:
    QVXSVCChartData m_chartData;
};
