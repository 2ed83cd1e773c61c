#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXP100ChartData.h"
#include "QVXP100EffortsCollection.h"
#include "QVXP100Properties.h"

#include <QString>

#include <string>

class IQVXExCalc;

struct QVXP100Trace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetP100SourceData(); }
};

// The occlusion-pressure efforts a graph holds and the chart data built
// from them: each effort's traces, and the occlusion pressures against CO2
// with the straight line fitted through them. A host pushes efforts
// (AddEffort2, AddEffort) or the graph pulls the visit's efforts from the
// calculation server (LoadFromServer).
class QVXP100Model : public QVXEffortGraphModel<QVXP100Effort, QVXP100EffortsCollection, QVXP100Trace>
{
public:
    static constexpr int MaxEfforts = QVXP100ChartData::EffortSlots;
    // Label before the fitted slope.
    static QString SlopeLabel() { return QStringLiteral("Slope = "); }

    QVXP100Model();

    bool LoadFromServer(IQVXExCalc& server) override;
    // Builds the traces and the overlay, and fits its line.
    bool Draw() override;

    // The CO2 axis the overlay's data need: the largest CO2 rounded up,
    // 10 % when it is 0 or above 10 %.
    double AutomaticCO2Max() const;
    // Of the last Draw: cmH2O per % CO2, and cmH2O; 0 without a line.
    double FittedSlope() const { return m_slope; }
    double FittedIntercept() const { return m_intercept; }
    // "Slope =  -1.00"; empty when the slope is 0.
    const QString& SlopeText() const { return m_slopeText; }

    QVXP100ChartData& ChartData() { return m_chartData; }
    const QVXP100ChartData& ChartData() const { return m_chartData; }

    QVXP100Properties properties;
    QVXP100LiveState live;

protected:
    void HideAllSets() override { m_chartData.HideAll(); }
    std::string EffortLabel(const QVXP100Effort& effort) const override;
    bool LoadEffort(int i, const QVXP100Effort& effort) override;

private:
    QVXP100ChartData m_chartData;
    double m_slope = 0.0;
    double m_intercept = 0.0;
    QString m_slopeText;
};
