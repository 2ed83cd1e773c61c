/*
 * Stores the noise gate settings and a proximal valve flag. The gate starts off with a threshold
 * of 0.0, and each setter changes its own field alone: setting a threshold doesn't switch the gate
 * on, which takes SetNoiseGate.
 */
#pragma once

#include "QVXChannel.h"

// Flow from flow volts through a channel model, with a noise gate.
class QVXFlowChannel : public QVXChannel
{
public:
    ~QVXFlowChannel() override;

    double GetNoiseThreshold() const { return m_noiseThreshold; }
    void SetNoiseThreshold(double value) { m_noiseThreshold = value; }
    int GetGateParameter() const { return m_gateParameter; }
    void SetGateParameter(int value) { m_gateParameter = value; }
    bool GetNoiseGate() const { return m_noiseGate; }
    void SetNoiseGate(bool value) { m_noiseGate = value; }
    bool GetProximalValve() const { return m_proximalValve; }
    void SetProximalValve(bool value) { m_proximalValve = value; }

private:
    double m_noiseThreshold = 0.0;
    int m_gateParameter = 300;
    bool m_noiseGate = false;
    bool m_proximalValve = false;
};
