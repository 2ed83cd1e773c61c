/*
 * Holds the H2O channel and a running state of count, sum, last value and two phase flags. Callers
 * can read and set each part of that state, and ResetRunningState restores it as a whole without
 * touching the H2O channel.
 */
#pragma once

#include "QVXChannel.h"

// A gas percentage on dry gas, from the wet one and the H2O percentage.
class QVXDryGasPctChannel : public QVXChannel
{
public:
    ~QVXDryGasPctChannel() override;
    void ResetRunningState();

    QVXChannel* GetH2OPercent() const { return m_h2oPercent; }
    void SetH2OPercent(QVXChannel* value) { m_h2oPercent = value; }
    int GetRunCount() const { return m_runCount; }
    void SetRunCount(int value) { m_runCount = value; }
    double GetRunSum() const { return m_runSum; }
    void SetRunSum(double value) { m_runSum = value; }
    double GetRunLast() const { return m_runLast; }
    void SetRunLast(double value) { m_runLast = value; }
    bool GetRunInspiring() const { return m_runInspiring; }
    void SetRunInspiring(bool value) { m_runInspiring = value; }
    bool GetRunExpiring() const { return m_runExpiring; }
    void SetRunExpiring(bool value) { m_runExpiring = value; }

private:
    QVXChannel* m_h2oPercent = nullptr;
    // These start values repeat those in ResetRunningState; change both together, or a new channel
    // and a reset one will start differently.
    int m_runCount = 0;
    double m_runSum = 0.0;
    double m_runLast = -1.0;
    bool m_runInspiring = false;
    bool m_runExpiring = false;
};
