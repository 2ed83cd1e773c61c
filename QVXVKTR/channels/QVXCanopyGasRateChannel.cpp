/*
 * Sums a gas difference times flow over a breath and publishes it as a rate per minute.
 * UpdateFromSources takes in a sample only when breath state, flow and source are all updated. The
 * step of the state from 2 to 3 closes the sum; until then the former value stands.
 */
#include "QVXCanopyGasRateChannel.h"

#include "QVXAssert.h"

QVXCanopyGasRateChannel::~QVXCanopyGasRateChannel() = default;

void QVXCanopyGasRateChannel::Configure(int inspiredMinusExpired, double temperatureC, double pressureMmHg,
                                        double baselinePct)
{
    m_inspiredMinusExpired = inspiredMinusExpired;
    m_canopyPneumoTemp = temperatureC;
    // Scales a volume to 0 degrees C and 760 mmHg: 37 degrees at 760 gives 273.15 / 310.15, about
    // 0.881.
    m_stpdFactor = 273.15 / (temperatureC + 273.15) * pressureMmHg / 760.0;
    m_baselinePct = baselinePct;
}

void QVXCanopyGasRateChannel::Reset()
{
    QVXChannel::Reset();
    m_lastState = -1;
    m_count = 0;
    m_gasFlowSum = 0.0;
}

bool QVXCanopyGasRateChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (m_breathState == nullptr || m_flow == nullptr || source == nullptr)
    {
        QVX_REPORT("No breath state, flow or source channel was assigned.");
        Update(0.0);
        return true;
    }
    if (!m_breathState->IsUpdated() || !m_flow->IsUpdated() || !source->IsUpdated())
        return false;
    const double gas = source->GetValue();
    const double difference = m_inspiredMinusExpired != 0 ? m_baselinePct - gas : gas - m_baselinePct;
    m_gasFlowSum += difference * 0.01 * m_flow->GetValue();
    ++m_count;
    const int state = int(m_breathState->GetValue());
    if (state == 3 && m_lastState == 2)
    {
        // Mean per sample times 60: a sum of 1.5 over 300 samples gives 0.3 before the factor.
        Update(60.0 / m_count * m_stpdFactor * m_gasFlowSum);
        m_gasFlowSum = 0.0;
        m_count = 0;
    }
    else
        SetUpdated(true);
    m_lastState = state;
    return true;
}
