/*
 * Moves a percentage between two limits in step with a model signal, the sign of the flow choosing
 * the limit. Set the limits and the span before SetSampleFrequency, as the rate is worked out only
 * there. The first sample after that call only records the model value and leaves the percentage
 * as it was.
 */
#include "QVXSimGasPctChannel.h"

#include "QVXAssert.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr double NoModel = DBL_MAX;
}

QVXSimGasPctChannel::~QVXSimGasPctChannel() = default;

void QVXSimGasPctChannel::SetSampleFrequency(int hz)
{
    QVXChannel::SetSampleFrequency(hz);
    m_lastModel = NoModel;
    // A zero span would make the rate infinite; the value then stays put.
    m_rate = m_modelSpan != 0.0 ? (m_pctB - m_pctA) / m_modelSpan : 0.0;
}

bool QVXSimGasPctChannel::UpdateFromSources()
{
    if (m_flow == nullptr || m_model == nullptr)
    {
        QVX_REPORT(m_flow == nullptr ? "Flow channel not assigned." : "Model channel not assigned.");
        Update(0.0);
        return true;
    }
    if (!m_flow->IsUpdated() || !m_model->IsUpdated())
        return false;
    m_flowPositive = m_flow->GetValue() > 0.0;
    const double m = m_model->GetValue();
    if (m_lastModel != NoModel)
    {
        // The rate carries the direction of the range. Limits 5 and 15 with a span of 2 give a
        // rate of 5, so a model change of 0.4 moves the value by 2; with the limits swapped d is
        // negative and the same sum falls.
        const double d = std::fabs(m_lastModel - m) * m_rate;
        double v = 0.0;
        if (m_flowPositive)
        {
            v = GetValue() + d;
            // Which side counts as overshoot depends on the direction of the range.
            if (m_pctB > m_pctA ? v > m_pctB : v < m_pctB)
                v = m_pctB;
        }
        else
        {
            v = GetValue() - d;
            if (m_pctA <= m_pctB ? v < m_pctA : v > m_pctA)
                v = m_pctA;
        }
        Update(v);
    }
    else
        SetUpdated(true);
    m_lastModel = m;
    return true;
}
