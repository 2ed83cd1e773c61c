/*
 * Stores the wiring and the tuning values for joining two flow ranges. The three pointers here
 * come on top of the base class source, and the crossover band, hold time and release threshold
 * are independent values that the setters don't check against each other.
 */
#pragma once

#include "QVXChannel.h"

// Two-range flow volts: the low-range volts source (the channel source), the
// low- and high-range flow sources and an optional third, with the crossover
// band between them.
class QVXFlowVoltsChannel : public QVXChannel
{
public:
    ~QVXFlowVoltsChannel() override;

    QVXChannel* GetLoFlowSource() const { return m_loFlowSource; }
    void SetLoFlowSource(QVXChannel* value) { m_loFlowSource = value; }
    QVXChannel* GetHiFlowSource() const { return m_hiFlowSource; }
    void SetHiFlowSource(QVXChannel* value) { m_hiFlowSource = value; }
    QVXChannel* GetThirdSource() const { return m_thirdSource; }
    void SetThirdSource(QVXChannel* value) { m_thirdSource = value; }
    double GetCrossoverStartVolts() const { return m_crossoverStartVolts; }
    void SetCrossoverStartVolts(double value) { m_crossoverStartVolts = value; }
    double GetCrossoverEndVolts() const { return m_crossoverEndVolts; }
    void SetCrossoverEndVolts(double value) { m_crossoverEndVolts = value; }
    double GetHoldTime() const { return m_holdTime; }
    void SetHoldTime(double value) { m_holdTime = value; }
    double GetReleaseThreshold() const { return m_releaseThreshold; }
    void SetReleaseThreshold(double value) { m_releaseThreshold = value; }

private:
    // Not owned, and null until set; the destructor leaves the three channels to their owner.
    QVXChannel* m_loFlowSource = nullptr;
    QVXChannel* m_hiFlowSource = nullptr;
    QVXChannel* m_thirdSource = nullptr;
    // Start and end are equal at first, so the band has no width until they are set. To move the
    // band, set both.
    double m_crossoverStartVolts = 0.0;
    double m_crossoverEndVolts = 0.0;
    double m_holdTime = 0.1;
    double m_releaseThreshold = 0.3;
};
