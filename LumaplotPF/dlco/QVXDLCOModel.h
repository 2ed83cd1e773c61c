#pragma once

#include "QVXDLCOChartData.h"
#include "QVXDLCOEffortsCollection.h"
#include "QVXDLCOProperties.h"
#include "QVXGraphModel.h"

#include <cstdint>
#include <vector>

class IQVXExCalc;
class QVXOleDateTime;

// The efforts a DLCO graph holds, its pre-analysis trace and the chart
// data built from them. A host pushes efforts (AddEffort2, AddEffort) or
// the graph pulls the visit's DLCO efforts from the calculation server
// (LoadFromServer). Each held effort is a copy with a palette colour, kept
// in time order.
class QVXDLCOModel : public QVXGraphModel
{
public:
    static constexpr int MaxEfforts = QVXDLCOChartData::Slots;

    QVXDLCOModel();

    int16_t CountEfforts() const { return int16_t(m_efforts.GetCount()); }
    const QVXDLCOEffortsCollection& Efforts() const { return m_efforts; }
    // The colour index given to the effort, or a QVXGraphEfforts result.
    // A refused effort keeps the colour it was given until ClearEfforts.
    int32_t AddEffort2(QVXDLCOEffort* effort);
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, const std::vector<uint8_t>& SVCRawData,
                      const std::vector<uint8_t>& gasRawData, double SVC);
    void ClearEfforts();
    bool RemoveEffort(int32_t colorIndex);

    // The pre-analysis trace drawn behind every gas trace.
    void AddPreAnalysisData(const std::vector<uint8_t>& gasRawData);
    void AddPreAnalysisData2(const QVXDLCOEffort* effort);
    void ClearPreAnalysisData();
    bool HasPreAnalysisData() const;
    const QVXDLCOEffort& PreAnalysis() const { return m_preAnalysis; }

    // Replaces the efforts by the server's filtered DLCO efforts; a test
    // mode 1 effort becomes the pre-analysis data. False when a server call failed.
    bool LoadFromServer(IQVXExCalc& server);
    // Leaves sample mode and builds the chart data; false without efforts.
    bool Draw();

    // How held effort i's volume trace was lifted for display.
    QVXDLCOChartData::Lift LiftOf(int i) const;

    QVXDLCOChartData& ChartData() { return m_chartData; }
    const QVXDLCOChartData& ChartData() const { return m_chartData; }
    // Shown together in one sub-graph (an all-selected filter of pre or post).
    bool IsSuperimposed() const { return filters.AllSelectedPreFilter || filters.AllSelectedPostFilter; }

    QVXDLCOProperties properties;
    QVXDLCOLiveState live;

private:
    QVXDLCOEffortsCollection m_efforts;
    QVXDLCOEffort m_preAnalysis;
    QVXDLCOChartData m_chartData;
    std::vector<QVXDLCOChartData::Lift> m_lifts;
};
