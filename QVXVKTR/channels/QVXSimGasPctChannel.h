#pragma once

#include "QVXChannel.h"

// A simulated gas percentage that follows breathing: while the flow is
// positive it moves toward the expired value, otherwise toward the inspired
// value, by the change of a model channel scaled so that a model change of
// the model span crosses the whole range.
class QVXSimGasPctChannel : public QVXChannel
{
public:
    ~QVXSimGasPctChannel() override;
    // Also restarts the model tracking and derives the rate from the
    // inspired and expired values and the model span in force.
    void SetSampleFrequency(int hz) override;
    bool UpdateFromSources() override;

    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }
    QVXChannel* GetModelChannel() const { return m_model; }
    void SetModelChannel(QVXChannel* value) { m_model = value; }
    // The model span.
    double GetConstant() const { return m_modelSpan; }
    void SetConstant(double value) { m_modelSpan = value; }
    // Approached while the flow is not positive.
    double GetInspiredValue() const { return m_pctA; }
    void SetInspiredValue(double value) { m_pctA = value; }
    // Approached while the flow is positive.
    double GetExpiredValue() const { return m_pctB; }
    void SetExpiredValue(double value) { m_pctB = value; }
    double GetRate() const { return m_rate; }

private:
    bool m_flowPositive = false;
    double m_lastModel = 0.0;
    double m_modelSpan = 0.0;
    double m_pctA = 0.0;
    double m_pctB = 0.0;
    double m_rate = 1.0;
    QVXChannel* m_flow = nullptr;
    QVXChannel* m_model = nullptr;
};
