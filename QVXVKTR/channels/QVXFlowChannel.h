#pragma once

#include "QVXChannel.h"

// Flow from flow volts through a channel model, with a dead band: a flow
// passes only after it has kept one sign long enough to add up the dead-band
// volume, so noise around zero does not integrate into volume.
class QVXFlowChannel : public QVXChannel
{
public:
    ~QVXFlowChannel() override;
    void Reset() override;
    // The dead-band volume also follows the frequency and window in force
    // when sampling starts; the window is set after the channel's reset.
    void SetSampleFrequency(int hz) override;
    bool UpdateFromSources() override;

    // The dead-band flow: smaller flows never pass.
    double GetNoiseThreshold() const { return m_deadBandFlow; }
    void SetNoiseThreshold(double value) { m_deadBandFlow = value; }
    // The dead-band window in ms; the volume follows at the next Reset.
    int GetGateParameter() const { return m_deadBandWindowMs; }
    void SetGateParameter(int value) { m_deadBandWindowMs = value; }
    bool GetNoiseGate() const { return m_deadBandOn; }
    void SetNoiseGate(bool value) { m_deadBandOn = value; }
    // With the patient valve proximal no flow passes the pneumotach.
    bool GetProximalValve() const { return m_forceZero; }
    void SetProximalValve(bool value) { m_forceZero = value; }
    double GetDeadBandVolume() const { return m_deadBandVolume; }

private:
    void RestartDeadBand();
    double DeadBand(double x);

    double m_deadBandFlow = 0.0;
    int m_deadBandWindowMs = 300;
    double m_deadBandVolume = 0.0;
    double m_deadBandSum = 0.0;
    bool m_lastNegative = false;
    bool m_deadBandOn = false;
    bool m_forceZero = false;
};
