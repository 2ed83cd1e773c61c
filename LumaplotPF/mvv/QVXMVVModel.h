#pragma once

#include "QVXGraphEfforts.h"
#include "QVXGraphModel.h"
#include "QVXMVVChartData.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXMVVLiveState.h"
#include "QVXMVVProperties.h"

#include <cstdint>
#include <vector>

class IQVXExCalc;

// The efforts an MVV graph holds and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort) or the graph pulls the visit's MVV
// efforts from the calculation server (LoadFromServer). Each held effort
// is a copy with a palette colour, kept in time order.
class QVXMVVModel : public QVXGraphModel
{
public:
    static constexpr int MaxEfforts = 8;
    static QString SampleDataText() { return QStringLiteral("Sample Data Only!!"); }
    // Footer of a sub-graph whose effort has no trace to draw.
    static QString NoTraceDataText() { return QStringLiteral("No trace data."); }

    QVXMVVModel();

    int32_t AddEffort2(QVXMVVEffort* effort);
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData);
    void ClearEfforts();
    int16_t CountEfforts() const { return int16_t(m_efforts.GetCount()); }
    bool RemoveEffort(int32_t colorIndex);
    bool LoadFromServer(IQVXExCalc& server);

    // Leaves sample mode and builds the chart data; false without efforts.
    bool Draw();
    // All efforts in one graph.
    bool AllInOneGraph() const { return filters.AllSelectedPreFilter || filters.AllSelectedPostFilter; }

    QVXMVVEffortsCollection& Efforts() { return m_efforts; }
    const QVXMVVEffortsCollection& Efforts() const { return m_efforts; }
    QVXMVVChartData& ChartData() { return m_chartData; }
    const QVXMVVChartData& ChartData() const { return m_chartData; }
    uint64_t Generation() const { return m_generation; }

    QVXMVVProperties properties;
    QVXMVVLiveState live;

private:
    QVXMVVEffortsCollection m_efforts;
    QVXMVVChartData m_chartData;
    uint64_t m_generation = 0;
};
