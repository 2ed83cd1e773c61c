#pragma once

#include "QVXChannel.h"

// Range switching between a low-range and a high-range flow signal by the
// low-range volts (the channel source): the low range below the crossover
// band, a linear blend inside it, the high range above it; once on the high
// range the output holds there for the hold time while the high flow stays
// at or above the hold minimum.
class QVXFlowVoltsChannel : public QVXChannel
{
public:
    ~QVXFlowVoltsChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

    // Stores the absolute values.
    void SetCrossover(double start, double end);
    void SetHold(double holdTimeSec, double holdMin);

    QVXChannel* GetLoFlowSource() const { return m_lo; }
    void SetLoFlowSource(QVXChannel* value) { m_lo = value; }
    QVXChannel* GetHiFlowSource() const { return m_hi; }
    void SetHiFlowSource(QVXChannel* value) { m_hi = value; }
    // Kept for the wiring; the switching uses only the two ranges.
    QVXChannel* GetThirdSource() const { return m_third; }
    void SetThirdSource(QVXChannel* value) { m_third = value; }
    double GetCrossoverStartVolts() const { return m_crossStart; }
    void SetCrossoverStartVolts(double value) { m_crossStart = value; }
    double GetCrossoverEndVolts() const { return m_crossEnd; }
    void SetCrossoverEndVolts(double value) { m_crossEnd = value; }
    double GetHoldTime() const { return m_holdTimeSec; }
    void SetHoldTime(double value) { m_holdTimeSec = value; }
    double GetReleaseThreshold() const { return m_holdMin; }
    void SetReleaseThreshold(double value) { m_holdMin = value; }
    bool IsOnHigh() const { return m_onHigh; }

private:
    QVXChannel* m_lo = nullptr;
    QVXChannel* m_hi = nullptr;
    QVXChannel* m_third = nullptr;
    double m_crossStart = 8.5;
    double m_crossEnd = 9.5;
    double m_holdTimeSec = 0.0;
    double m_holdMin = 0.0;
    bool m_onHigh = false;
    int m_holdCount = 0;
};
