#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXPlethChartData.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXPlethProperties.h"

#include <cstdint>
#include <string>
#include <vector>

class IQVXExCalc;

// An effort's first trace: the closed-shutter one.
struct QVXPlethTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetPlethClosedSourceData(); }
};

// The body-box efforts a body-box graph holds and the chart data built from
// them. A host pushes efforts (AddEffort2, AddPlethEffort) or the graph
// pulls the visit's pleth efforts from the calculation server
// (LoadFromServer). Each held effort is a copy with a palette colour, kept
// in time order.
class QVXPlethModel : public QVXEffortGraphModel<QVXPlethEffort, QVXPlethEffortsCollection, QVXPlethTrace>
{
public:
    static constexpr int MaxEfforts = QVXPlethChartData::EffortSlots;

    // The eight fitted values of an effort handed over with its blobs.
    struct FittedLines
    {
        double openSlope = 0.0;
        double openOffset = 0.0;
        double openISlope = 0.0;
        double openIOffset = 0.0;
        double openESlope = 0.0;
        double openEOffset = 0.0;
        double closedSlope = 0.0;
        double closedOffset = 0.0;
    };

    QVXPlethModel();

    // Adds a copy of the effort: refused only when neither shutter trace was
    // read. Without a free colour it is still added, with colour -1.
    int32_t AddEffort2(QVXPlethEffort* effort);
    int32_t AddPlethEffort(const QVXOleDateTime& time, int16_t testMode, const FittedLines& lines,
                           const std::vector<uint8_t>& rawClosedData,
                           const std::vector<uint8_t>& rawOpenData);
    // A closed-shutter blob alone.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode,
                      const std::vector<uint8_t>& rawData) override;
    bool LoadFromServer(IQVXExCalc& server) override;
    bool Draw() override;

    // Where the open data stands now: the scale BoxPressureMaxForOpenData
    // asks for (a 0 keeps the data as they are).
    double OpenScale() const;
    double BoxMax() const { return properties.BoxPressureMaxForClosedData; }
    double MouthMax() const { return properties.MouthPressureMax; }

    QVXPlethChartData& ChartData() { return m_chartData; }
    const QVXPlethChartData& ChartData() const { return m_chartData; }

    QVXPlethProperties properties;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    void BeginBuild() override;
    std::string EffortLabel(const QVXPlethEffort& effort) const override;
    bool LoadEffort(int i, const QVXPlethEffort& effort) override;

private:
    QVXPlethChartData m_chartData;
};
