#pragma once

#include "QVXChannel.h"

#include <vector>

// Learns the gain of the high-range square-root flow against the low-range
// flow while both are valid: a rising low flow of the source's sign, below
// the low range's limit. The output is the median of the recent gains of the
// source's sign.
class QVXHiFlowGainChannel : public QVXChannel
{
public:
    ~QVXHiFlowGainChannel() override;
    // Starts tracking over with empty histories.
    void SetSampleFrequency(int hz) override;
    bool UpdateFromSources() override;

    QVXChannel* GetLowFlow() const { return m_lowFlow; }
    void SetLowFlow(QVXChannel* value) { m_lowFlow = value; }
    QVXChannel* GetHiSqrt() const { return m_hiSqrt; }
    void SetHiSqrt(QVXChannel* value) { m_hiSqrt = value; }
    double GetMaxLowFlow() const { return m_maxLowFlow; }
    void SetMaxLowFlow(double value) { m_maxLowFlow = value; }
    double GetMaxLoStep() const { return m_maxLoStep; }
    void SetMaxLoStep(double value) { m_maxLoStep = value; }
    double GetMinSource() const { return m_minSource; }
    void SetMinSource(double value) { m_minSource = value; }
    int GetHistoryLength() const { return m_historyLength; }
    void SetHistoryLength(int value) { m_historyLength = value; }
    double GetGainPos() const { return m_gainPos; }
    double GetGainNeg() const { return m_gainNeg; }
    bool IsTracking() const { return m_tracking; }

private:
    double Learn(std::vector<double>& gains, double gain) const;

    bool m_tracking = true;
    double m_lastLo = 0.0;
    double m_maxLowFlow = 8.5;
    double m_gainPos = 1.0;
    double m_gainNeg = 1.0;
    double m_maxLoStep = 1.0;
    double m_minSource = 1.0;
    int m_historyLength = 1;
    std::vector<double> m_posGains;
    std::vector<double> m_negGains;
    QVXChannel* m_lowFlow = nullptr;
    QVXChannel* m_hiSqrt = nullptr;
};
