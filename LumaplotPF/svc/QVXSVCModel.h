#pragma once

#include "QVXGraphEfforts.h"
#include "QVXGraphModel.h"
#include "QVXSVCChartData.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSVCLiveState.h"
#include "QVXSVCProperties.h"

#include <cstdint>
#include <vector>

class IQVXExCalc;

// The efforts an SVC graph holds and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort) or the graph pulls the visit's SVC
// efforts from the calculation server (LoadFromServer). Each held effort
// is a copy with a palette colour, kept in time order.
class QVXSVCModel : public QVXGraphModel
{
public:
    static constexpr int MaxEfforts = 16;
    // Footer of a sub-graph whose effort has no trace to draw.
    static QString NoTraceDataText() { return QStringLiteral("No trace data."); }

    QVXSVCModel();

    // Adds a copy of the effort; writes the colour index and colour into the
    // caller's effort. The colour index or a QVXGraphEfforts result.
    int32_t AddEffort2(QVXSVCEffort* effort);
    // An effort made from a source-data blob.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& rawData);
    void ClearEfforts();
    int16_t CountEfforts() const { return int16_t(m_efforts.GetCount()); }
    bool RemoveEffort(int32_t colorIndex);
    // Replaces the efforts by the server's filtered SVC efforts; false when
    // a server call failed (the efforts read before it stay).
    bool LoadFromServer(IQVXExCalc& server);

    // Leaves sample mode and builds the chart data; false without efforts.
    bool Draw();

    QVXSVCEffortsCollection& Efforts() { return m_efforts; }
    const QVXSVCEffortsCollection& Efforts() const { return m_efforts; }
    QVXSVCChartData& ChartData() { return m_chartData; }
    const QVXSVCChartData& ChartData() const { return m_chartData; }
    // Changes whenever the held efforts change.
    uint64_t Generation() const { return m_generation; }

    QVXSVCProperties properties;
    QVXSVCLiveState live;
    // 0 or less: no baseline.
    double baselineIC = 0.0;

private:
    QVXSVCEffortsCollection m_efforts;
    QVXSVCChartData m_chartData;
    uint64_t m_generation = 0;
};
