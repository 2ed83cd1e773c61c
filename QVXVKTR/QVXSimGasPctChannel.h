#pragma once

#include "QVXChannel.h"

// A simulated gas percentage that follows the breathing phase of a flow
// channel: the inspired value while inspiring, the expired value while
// expiring.
class QVXSimGasPctChannel : public QVXChannel
{
public:
    ~QVXSimGasPctChannel() override;

    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }
    QVXChannel* GetModelChannel() const { return m_modelChannel; }
    void SetModelChannel(QVXChannel* value) { m_modelChannel = value; }
    double GetConstant() const { return m_constant; }
    void SetConstant(double value) { m_constant = value; }
    double GetInspiredValue() const { return m_inspiredValue; }
    void SetInspiredValue(double value) { m_inspiredValue = value; }
    double GetExpiredValue() const { return m_expiredValue; }
    void SetExpiredValue(double value) { m_expiredValue = value; }

private:
    QVXChannel* m_flow = nullptr;
    QVXChannel* m_modelChannel = nullptr;
    double m_constant = 4.0;
    double m_inspiredValue = 0.0;
    double m_expiredValue = 0.0;
};
