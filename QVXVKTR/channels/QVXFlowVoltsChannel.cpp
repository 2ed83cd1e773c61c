/*
 * Picks or blends two flow signals sample by sample, keeping a high-range latch and a hold counter
 * between samples. A sample above the band sets the latch and restarts the count; later samples
 * use up the hold, and once it ends the same sample falls through to the blend. Without a high
 * range the low flow passes straight through.
 */
#include "QVXFlowVoltsChannel.h"

#include "QVXAssert.h"

#include <cmath>

QVXFlowVoltsChannel::~QVXFlowVoltsChannel() = default;

void QVXFlowVoltsChannel::SetCrossover(double start, double end)
{
    m_crossStart = std::fabs(start);
    m_crossEnd = std::fabs(end);
}

void QVXFlowVoltsChannel::SetHold(double holdTimeSec, double holdMin)
{
    m_holdTimeSec = holdTimeSec;
    m_holdMin = holdMin;
}

void QVXFlowVoltsChannel::Reset()
{
    QVXChannel::Reset();
    m_onHigh = false;
    m_holdCount = 0;
}

bool QVXFlowVoltsChannel::UpdateFromSources()
{
    QVXChannel* rangeVolts = GetSource();
    if (rangeVolts == nullptr || m_lo == nullptr)
    {
        QVX_REPORT(rangeVolts == nullptr ? "LoVChan not set!" : "LoChan not set!");
        Update(0.0);
        return true;
    }
    if (!rangeVolts->IsUpdated() || !m_lo->IsUpdated() || (m_hi != nullptr && !m_hi->IsUpdated()))
        return false;
    const double lo = m_lo->GetValue();
    if (m_hi == nullptr)
    {
        Update(lo);
        return true;
    }
    const double v = std::fabs(rangeVolts->GetValue());
    const double hi = m_hi->GetValue();
    if (v > m_crossEnd)
    {
        m_onHigh = true;
        m_holdCount = 0;
        Update(hi);
        return true;
    }
    if (m_onHigh)
    {
        // At 100 Hz with a hold of 0.05 s, four samples are held and the fifth releases, as 0.05
        // is no longer below the limit.
        ++m_holdCount;
        const int frequency = GetSampleFrequency();
        const double held = frequency >= 1 ? double(m_holdCount) / frequency : 0.0;
        m_onHigh = held < m_holdTimeSec && std::fabs(hi) >= m_holdMin;
        if (m_onHigh)
        {
            Update(hi);
            return true;
        }
    }
    double out = lo;
    if (v > m_crossStart && v <= m_crossEnd && m_crossEnd > m_crossStart)
    {
        // With a band of 8.5 to 9.5, 8.75 V gives w = 0.25: a quarter high flow, three quarters
        // low.
        const double w = (v - m_crossStart) / (m_crossEnd - m_crossStart);
        out = w * hi + (1.0 - w) * lo;
    }
    Update(out);
    return true;
}
