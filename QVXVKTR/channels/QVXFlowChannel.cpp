/*
 * Passes the source's flow on, or 0 while the proximal valve is set, with an optional dead band in
 * between. DeadBand adds up samples of one sign and opens once their sum exceeds the threshold
 * that RestartDeadBand computed.
 */
#include "QVXFlowChannel.h"

#include "QVXAssert.h"

#include <cmath>

QVXFlowChannel::~QVXFlowChannel() = default;

void QVXFlowChannel::Reset()
{
    QVXChannel::Reset();
    RestartDeadBand();
}

void QVXFlowChannel::SetSampleFrequency(int hz)
{
    QVXChannel::SetSampleFrequency(hz);
    RestartDeadBand();
}

void QVXFlowChannel::RestartDeadBand()
{
    if (GetSource() == nullptr)
        return;
    // The threshold is compared with a plain sum of samples, so it grows with the frequency: 300
    // ms at 100 Hz gives 0.3 * 0.5 = 0.15, which a steady flow of 0.02 exceeds on its eighth
    // sample.
    m_deadBandVolume = m_deadBandWindowMs * 0.001 * (GetSampleFrequency() * 0.005);
    m_deadBandSum = 0.0;
}

bool QVXFlowChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        QVX_REPORT("SrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated())
        return false;
    double raw = 0.0;
    if (!m_forceZero)
        raw = m_deadBandOn ? DeadBand(source->GetValue()) : source->GetValue();
    Update(raw);
    return true;
}

double QVXFlowChannel::DeadBand(double x)
{
    const bool negative = x < 0.0;
    double result = 0.0;
    // The first sample has no predecessor, so its sign is not compared. A later change of sign
    // clears the sum and gives 0 for that sample; adding up starts with the next one.
    if (std::fabs(x) >= m_deadBandFlow && (GetUpdateCount() <= 0 || negative == m_lastNegative))
    {
        if (std::fabs(m_deadBandSum) > m_deadBandVolume)
            result = x;
        else
        {
            m_deadBandSum += x;
            if (std::fabs(m_deadBandSum) > m_deadBandVolume)
                result = x;
        }
    }
    else
        m_deadBandSum = 0.0;
    m_lastNegative = negative;
    return result;
}
