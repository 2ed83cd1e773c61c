#pragma once

#include "QVXChartData.h"
#include "QVXFOTModel.h"
#include "QVXFOTProperties.h"

// The coherence graph's effort (one at most) and its chart data: the
// coherence at the 23 oscillation frequencies as bars (group 1), and the
// reference line at 0.95 (group 2, right axis).
class QVXFOTCoherenceModel : public QVXFOTModel
{
public:
    static constexpr int MaxEfforts = 1;
    static constexpr int FrequencyCount = 23;
    static constexpr double FirstFrequencyHz = 4.0;
    static constexpr double FrequencyStepHz = 2.0;
    // Coherence from which a frequency's result counts as reliable.
    static constexpr double ReferenceCoherence = 0.95;
    static constexpr double ReferenceLineEndHz = 50.0;
    static double Frequency(int k) { return FirstFrequencyHz + FrequencyStepHz * k; }

    QVXFOTCoherenceModel();

    QVXChartDataPtr Coherence() const { return m_coherence; }
    QVXChartDataPtr Reference() const { return m_reference; }
    // The 0.95 line across every frequency.
    void BuildReferenceLine();

    QVXFOTProperties properties;

protected:
    void HideAllSets() override;
    void BuildEffort(int i, QVXFOTEffort& effort) override;

private:
    QVXChartDataPtr m_coherence;
    QVXChartDataPtr m_reference;
};
