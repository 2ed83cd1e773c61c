#pragma once

#include "QVXChannel.h"

// The uptake or output rate of a gas under a canopy, per breath: the gas's
// difference from the baseline times the flow, summed over the breath and
// scaled to a volume per minute at standard conditions.
class QVXCanopyGasRateChannel : public QVXChannel
{
public:
    ~QVXCanopyGasRateChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

    void Configure(int inspiredMinusExpired, double temperatureC, double pressureMmHg, double baselinePct);

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }
    // 0: output (gas - baseline, CO2); otherwise uptake (baseline - gas, O2).
    int GetGasKind() const { return m_inspiredMinusExpired; }
    void SetGasKind(int value) { m_inspiredMinusExpired = value; }
    double GetCanopyPneumoTemp() const { return m_canopyPneumoTemp; }
    void SetCanopyPneumoTemp(double value) { m_canopyPneumoTemp = value; }
    // The inspired percentage of the gas (the baseline).
    double GetInspiredFraction() const { return m_baselinePct; }
    void SetInspiredFraction(double value) { m_baselinePct = value; }
    double GetStpdFactor() const { return m_stpdFactor; }
    void SetStpdFactor(double value) { m_stpdFactor = value; }

private:
    int m_inspiredMinusExpired = 0;
    double m_stpdFactor = 1.0;
    double m_baselinePct = 0.0;
    int m_lastState = 2;
    int m_count = 0;
    double m_gasFlowSum = 0.0;
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_flow = nullptr;
    double m_canopyPneumoTemp = 0.0;
};
