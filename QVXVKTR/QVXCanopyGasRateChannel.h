/*
 * Keeps the inputs for a canopy gas rate: breath-state and flow channels beside the base class
 * source, a gas kind, and three numeric settings. The accessors just store and return, so a set
 * triggers no recalculation.
 */
#pragma once

#include "QVXChannel.h"

// The uptake or output rate of a gas under a canopy.
class QVXCanopyGasRateChannel : public QVXChannel
{
public:
    ~QVXCanopyGasRateChannel() override;

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }
    int GetGasKind() const { return m_gasKind; }
    void SetGasKind(int value) { m_gasKind = value; }
    double GetCanopyPneumoTemp() const { return m_canopyPneumoTemp; }
    void SetCanopyPneumoTemp(double value) { m_canopyPneumoTemp = value; }
    double GetInspiredFraction() const { return m_inspiredFraction; }
    void SetInspiredFraction(double value) { m_inspiredFraction = value; }
    double GetStpdFactor() const { return m_stpdFactor; }
    void SetStpdFactor(double value) { m_stpdFactor = value; }

private:
    // Not owned: the destructor leaves both channels alone, and each is null until set.
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_flow = nullptr;
    int m_gasKind = 0;
    double m_canopyPneumoTemp = 0.0;
    double m_inspiredFraction = 0.0;
    // 1.0 is neutral for a multiplier, where 0.0 would wipe out the product.
    double m_stpdFactor = 1.0;
};
