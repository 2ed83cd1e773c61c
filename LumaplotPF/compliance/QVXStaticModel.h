#pragma once

#include "QVXComplianceProperties.h"
#include "QVXEffortGraphModel.h"
#include "QVXStaticChartData.h"
#include "QVXStaticEffortsCollection.h"

#include <string>

class IQVXExCalc;

struct QVXStaticTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetStaticSourceData(); }
};

// The static compliance efforts a static compliance graph holds and the
// chart data built from them. A host pushes efforts (AddEffort2, AddEffort)
// or the graph pulls the visit's efforts with their recoil pressures, FRC,
// IC and TLC from the calculation server (LoadFromServer).
class QVXStaticModel : public QVXEffortGraphModel<QVXStaticEffort, QVXStaticEffortsCollection, QVXStaticTrace>
{
public:
    static constexpr int MaxEfforts = QVXStaticChartData::EffortSlots;

    QVXStaticModel();

    bool LoadFromServer(IQVXExCalc& server) override;

    QVXStaticChartData& ChartData() { return m_chartData; }
    const QVXStaticChartData& ChartData() const { return m_chartData; }
    QVXStaticEffort* HeldEffort(int i)
    {
        return i >= 0 && i < CountEfforts() ? m_efforts.GetItemAs(i) : nullptr;
    }

    QVXStaticProperties properties;
    QVXStaticLiveState live;
    // L, 0 = none.
    double baselineIC = 0.0;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    void BeginBuild() override { m_chartData.ResetLowestICAboveBaseline(); }
    std::string EffortLabel(const QVXStaticEffort& effort) const override;
    bool LoadEffort(int i, const QVXStaticEffort& effort) override;

private:
    QVXStaticChartData m_chartData;
};
