/*
 * Runs a recursive filter sample by sample and hides its start-up transient. SetCoefficients fixes
 * the order N. Filter then goes by the sample count: the first N samples only fill the histories,
 * outputs up to 5N are running means, and later ones are the filter's own. Reset begins that
 * sequence again.
 */
#include "QVXBWFilter.h"

#include "QVXAssert.h"

#include <algorithm>
#include <cstddef>

void QVXBWFilter::SetCoefficients(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
    {
        QVX_REPORT("Coef arrays must be same size!");
        return;
    }
    m_order = a.empty() ? 0 : static_cast<int>(a.size()) - 1;
    m_xHistory.resize(static_cast<size_t>(m_order), 0.0);
    m_yHistory.resize(static_cast<size_t>(m_order), 0.0);
    m_a = a;
    m_b = b;
    Reset();
}

void QVXBWFilter::Reset()
{
    m_sampleCount = 0;
    m_startupSum = 0.0;
}

double QVXBWFilter::Filter(double x)
{
    const int order = m_order;
    if (order <= 0)
        return x;
    const int filled = m_sampleCount;
    ++m_sampleCount;

    double y = x;
    size_t position = static_cast<size_t>(filled);
    // With fewer than N samples behind it, the filter passes x through as y, which also overwrites
    // whatever an earlier run left in the histories.
    if (filled >= order)
    {
        const auto newest = static_cast<size_t>(order);
        y = m_b[0] * x;
        for (size_t j = 1; j < m_b.size(); ++j)
            y += m_b[j] * m_xHistory[newest - j];
        if (!m_a.empty())
        {
            double feedback = 0.0;
            for (size_t j = 1; j < m_a.size(); ++j)
                feedback += m_a[j] * m_yHistory[newest - j];
            y = m_a[0] * (y - feedback);
        }
        std::rotate(m_xHistory.begin(), m_xHistory.begin() + 1, m_xHistory.end());
        std::rotate(m_yHistory.begin(), m_yHistory.begin() + 1, m_yHistory.end());
        position = newest - 1;
    }
    m_xHistory[position] = x;
    m_yHistory[position] = y;

    const int count = m_sampleCount;
    // For order 4 this covers samples 1 to 8, and the next branch 9 to 20.
    if (count <= 2 * order)
    {
        m_startupSum += StartupInputGain * x;
        return m_startupSum / count;
    }
    if (count <= 5 * order)
    {
        m_startupSum += y;
        return m_startupSum / count;
    }
    return y;
}
