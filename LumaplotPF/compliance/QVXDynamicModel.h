#pragma once

#include "QVXComplianceProperties.h"
#include "QVXDynamicChartData.h"
#include "QVXDynamicEffortsCollection.h"
#include "QVXEffortGraphModel.h"

#include <string>

class IQVXExCalc;

struct QVXDynamicTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetDynamicSourceData(); }
};

// The dynamic compliance efforts a dynamic compliance graph holds and the
// chart data built from them. A host pushes efforts (AddEffort2, AddEffort)
// or the graph pulls the visit's efforts from the calculation server.
class QVXDynamicModel
    : public QVXEffortGraphModel<QVXDynamicEffort, QVXDynamicEffortsCollection, QVXDynamicTrace>
{
public:
    static constexpr int MaxEfforts = QVXDynamicChartData::EffortSlots;

    QVXDynamicModel();

    bool LoadFromServer(IQVXExCalc& server) override;

    QVXDynamicChartData& ChartData() { return m_chartData; }
    const QVXDynamicChartData& ChartData() const { return m_chartData; }

    // Colours of the traces per graph type.
    static void SetStyles(QVXPalette& palette, int graphType);

    QVXComplianceProperties properties;
    QVXComplianceLiveState live;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    std::string EffortLabel(const QVXDynamicEffort& effort) const override;
    bool LoadEffort(int i, const QVXDynamicEffort& effort) override;

private:
    QVXDynamicChartData m_chartData;
};
