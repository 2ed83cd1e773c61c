#pragma once

#include "QVXChartData.h"
#include "QVXFOTModel.h"
#include "QVXFOTProperties.h"

// The impedance graph's efforts (up to 8) and their chart data: group 1
// (left axis) set i the measured resistance of effort i, set i + 8 its
// fitted resistance; group 2 (right axis) the same of the reactance; at
// the 23 oscillation frequencies, hPa s/l. A value of exactly 0 is no
// result and leaves a gap.
class QVXFOTImpedanceModel : public QVXFOTModel
{
public:
    static constexpr int MaxEfforts = 8;
    static constexpr int FittedSets = 8;
    static constexpr int SetCount = 16;
    static constexpr int FrequencyCount = 23;

    QVXFOTImpedanceModel();

    QVXChartDataPtr Resistance() const { return m_resistance; }
    QVXChartDataPtr Reactance() const { return m_reactance; }
    // Shows the measured and fitted sets of the held efforts.
    void ShowEffortSets();
    void HideAll() { HideAllSets(); }

    QVXFOTImpedanceProperties properties;

protected:
    void HideAllSets() override;
    void BuildEffort(int i, QVXFOTEffort& effort) override;

private:
    QVXChartDataPtr m_resistance;
    QVXChartDataPtr m_reactance;
};
