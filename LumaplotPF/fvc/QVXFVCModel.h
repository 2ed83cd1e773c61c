#pragma once

#include "QVXFVCChartData.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXFVCLiveState.h"
#include "QVXFVCProperties.h"
#include "QVXGraphEfforts.h"
#include "QVXGraphModel.h"

#include <cstdint>
#include <vector>

class IQVXExCalc;

// The efforts an FVC graph holds and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort, AddPredictedData) or the graph
// pulls the visit's efforts from the calculation server (LoadFromServer).
// Every effort gets a plot colour from the graph's palette; the copies are
// kept in time order, the predicted effort first.
class QVXFVCModel : public QVXGraphModel
{
public:
    // Results of the add methods, the same in every graph control.
    static constexpr int32_t AddFull = QVXGraphEfforts::AddFull;
    static constexpr int32_t AddUnusableData = QVXGraphEfforts::AddUnusableData;
    static constexpr int32_t AddDuplicateTime = QVXGraphEfforts::AddDuplicateTime;
    static constexpr int32_t AddColorTaken = QVXGraphEfforts::AddColorTaken;
    static constexpr int MaxEfforts = 16;
    // Colour index that several efforts may share.
    static constexpr int32_t SharedGreyColorIndex = 5;

    // Colours from the graph's palette.
    QVXFVCModel();

    // Adds a copy of the effort; writes the colour index and colour into the
    // caller's effort. The colour index, or a negative result above.
    int32_t AddEffort2(QVXFVCEffort* effort);
    // Builds an effort from values and source-data blobs and adds it.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, bool artificial, double FEV1, double TLC,
                      double RV, double IC, double FVC, const std::vector<uint8_t>& inspiratoryRawData,
                      const std::vector<uint8_t>& expiratoryRawData,
                      const std::vector<uint8_t>& tidalRawData);
    // The predicted loop from predicted values; 0, -1 when full, -3 when a
    // predicted effort is first already.
    int32_t AddPredictedData(double FVC, double FEFMax, double FEF25, double FEF50, double FEF75,
                             double FIF25, double FIF50, double FIF75, double TLC, double RV);
    void ClearEfforts();
    int16_t CountEfforts() const { return int16_t(m_efforts.GetCount()); }
    bool RemoveEffort(int32_t colorIndex);
    bool RemovePredictedData();

    // Replaces the efforts by those of the server's current visit that the
    // filters choose (FVC efforts, and with the exercise filter the exercise
    // flow-volume loops). A server error ends the load where it happened.
    // ExFVL set clears allSelectedPre in the filters it is given.
    bool LoadFromServer(IQVXExCalc& server, QVXEffortFilters& filters);

    // Builds the chart data from the held efforts; false without efforts.
    bool Draw(const QVXFVCChartData::BuildOptions& options);

    QVXFVCEffortsCollection& Efforts() { return m_efforts; }
    const QVXFVCEffortsCollection& Efforts() const { return m_efforts; }
    QVXFVCChartData& ChartData() { return m_chartData; }
    const QVXFVCChartData& ChartData() const { return m_chartData; }
    // Changes whenever the held efforts change, so that a remembered effort
    // (the one a copy-points command acts on) can tell it is stale.
    uint64_t Generation() const { return m_generation; }

    QVXFVCProperties properties;
    QVXFVCLiveState live;

private:
    QVXFVCEffortsCollection m_efforts;
    QVXFVCChartData m_chartData;
    uint64_t m_generation = 0;
};
