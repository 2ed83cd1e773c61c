#pragma once

#include "QVXChannel.h"

#include <cfloat>
#include <vector>

// A statistic of a value channel over one phase of each breath: collected
// while the phase lasts, computed when it ends and held until the next.
class QVXBreathPhaseStatChannel : public QVXChannel
{
public:
    ~QVXBreathPhaseStatChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

    // expiratory: 0 the inspiration (states 3 and 4), otherwise the expiration.
    void Configure(int expiratory, int statMode, double trimStartPct, double trimLengthPct);
    // False, and reported, for a statistic outside 0..7.
    bool SetStatisticChecked(int statistic);
    // The statistic of the samples as the phase end computes it.
    double ComputeStatistic(const std::vector<double>& samples) const;

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetReferenceFlow() const { return m_flow; }
    void SetReferenceFlow(QVXChannel* value) { m_flow = value; }
    int GetPhase() const { return m_expiratory; }
    void SetPhase(int value) { m_expiratory = value; }
    int GetStatistic() const { return m_statMode; }
    void SetStatistic(int value) { m_statMode = value; }
    double GetStartPercent() const { return m_trimStartPct; }
    void SetStartPercent(double value) { m_trimStartPct = value; }
    double GetWindowPercent() const { return m_trimLengthPct; }
    void SetWindowPercent(double value) { m_trimLengthPct = value; }
    // Samples inside [low, high] are left out; the defaults take every one.
    double GetBandLow() const { return m_excludeLow; }
    void SetBandLow(double value) { m_excludeLow = value; }
    double GetBandHigh() const { return m_excludeHigh; }
    void SetBandHigh(double value) { m_excludeHigh = value; }
    // Percentage of the extreme for the plateau statistics.
    double GetPercentage() const { return m_plateauPct; }
    void SetPercentage(double value) { m_plateauPct = value; }
    // Spread tolerance of the flattest stretch.
    double GetPlateauThreshold() const { return m_flatTolerance; }
    void SetPlateauThreshold(double value) { m_flatTolerance = value; }
    const std::vector<double>& GetSamples() const { return m_samples; }

private:
    int m_expiratory = 1;
    int m_statMode = 1;
    int m_lastState = 2;
    double m_trimStartPct = 0.0;
    double m_trimLengthPct = 100.0;
    double m_excludeLow = DBL_MAX;
    double m_excludeHigh = -DBL_MAX;
    double m_flatTolerance = 1.0;
    double m_plateauPct = 100.0;
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_flow = nullptr;
    std::vector<double> m_samples;
};
