/*
 * Compares the high-range root signal with the root of the source and keeps one gain history for
 * each sign of the source. Tracking arms when the low flow is near zero, and the first sample that
 * breaks a condition disarms it until the low flow is back there. The last learned gains are still
 * put out meanwhile.
 */
#include "QVXHiFlowGainChannel.h"

#include "QVXArrayHelpers.h"
#include "QVXAssert.h"

#include <cmath>

QVXHiFlowGainChannel::~QVXHiFlowGainChannel() = default;

void QVXHiFlowGainChannel::SetSampleFrequency(int)
{
    m_tracking = true;
    m_posGains.clear();
    m_negGains.clear();
}

double QVXHiFlowGainChannel::Learn(std::vector<double>& gains, double gain) const
{
    gains.push_back(gain);
    const size_t keep = m_historyLength > 1 ? size_t(m_historyLength) : 1;
    if (gains.size() > keep)
        gains.erase(gains.begin(), gains.end() - std::ptrdiff_t(keep));
    // With a length of 3, gains of 1.0, 1.4 and 1.1 give 1.1, so a single outlier does not move
    // the output.
    return m_historyLength <= 1 ? gain : ArrayMedian(gains);
}

bool QVXHiFlowGainChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr || m_lowFlow == nullptr || m_hiSqrt == nullptr)
    {
        QVX_REPORT("Source channels not set!");
        Update(1.0);
        return true;
    }
    if (!source->IsUpdated() || !m_lowFlow->IsUpdated() || !m_hiSqrt->IsUpdated())
        return false;
    const double lo = m_lowFlow->GetValue();
    const double step = lo - m_lastLo;
    // Stored even while tracking is off, so that the step after arming again spans one sample and
    // not the whole pause.
    m_lastLo = lo;
    const double src = source->GetValue();
    if (!m_tracking)
        m_tracking = std::fabs(lo) <= 0.1;
    else if ((lo < 0.0) != (src < 0.0) || std::fabs(src) < m_minSource || std::fabs(lo) >= m_maxLowFlow ||
             GetUpdateCount() < 1 || step <= 0.0 || std::fabs(step) > m_maxLoStep)
        m_tracking = false;
    else
    {
        // A root signal of 3 against a source of 4 gives 3 / 2 = 1.5. A positive m_minSource keeps
        // the divisor away from zero.
        const double gain = std::fabs(m_hiSqrt->GetValue()) / std::sqrt(std::fabs(src));
        if (src >= 0.0)
            m_gainPos = Learn(m_posGains, gain);
        else
            m_gainNeg = Learn(m_negGains, gain);
    }
    Update(src < 0.0 ? m_gainNeg : m_gainPos);
    return true;
}
