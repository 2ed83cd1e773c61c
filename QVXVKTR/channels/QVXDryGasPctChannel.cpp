/*
 * Divides the wet percentage by the dry share of the gas and, when the correction is set up,
 * multiplies it by a per-breath factor. UpdateFromSources collects the extreme of one phase
 * through TrackExtreme and, when the opposite phase begins, has RenewScaleFactor turn it into the
 * factor for the samples that follow. The source channels are only pointed to, not owned.
 */
#include "QVXDryGasPctChannel.h"

#include "QVXAssert.h"

#include <cfloat>
#include <cmath>

namespace
{
// Marks that no extreme has been collected yet. Reset puts it into m_extreme, which starts at 0,
// so Reset must run before the first sample.
constexpr double NoExtreme = -DBL_MAX;
}

QVXDryGasPctChannel::~QVXDryGasPctChannel() = default;

void QVXDryGasPctChannel::ResetRunningState()
{
    m_breathState = nullptr;
    m_expiratory = false;
    m_trackMax = false;
    m_target = -1.0;
    m_tolerance = 0.0;
}

void QVXDryGasPctChannel::SetScaleCorrection(QVXChannel* breathState, bool expiratory, bool trackMax,
                                             double target, double tolerance)
{
    m_breathState = breathState;
    m_expiratory = expiratory;
    m_trackMax = trackMax;
    m_target = target;
    m_tolerance = tolerance;
}

void QVXDryGasPctChannel::Reset()
{
    QVXChannel::Reset();
    m_scaleFactor = 1.0;
    m_lastState = -1;
    m_extreme = NoExtreme;
}

void QVXDryGasPctChannel::TrackExtreme(double dry)
{
    if (m_extreme == NoExtreme || (m_trackMax ? dry > m_extreme : dry < m_extreme))
        m_extreme = dry;
}

void QVXDryGasPctChannel::RenewScaleFactor()
{
    if (m_extreme == NoExtreme)
        return;
    // Limits how far one breath can move the factor. With target 5 and tolerance 0.5, an extreme
    // of 4 is taken as 4.5, giving 5 / 4.5 = 1.111; an extreme of 4.8 is used as it is.
    if (std::fabs(m_target - m_extreme) > m_tolerance)
        m_extreme = m_target >= m_extreme ? m_target - m_tolerance : m_target + m_tolerance;
    // An extreme of 0 keeps the previous factor.
    if (m_extreme != 0.0)
        m_scaleFactor = m_target / m_extreme;
    m_extreme = NoExtreme;
}

bool QVXDryGasPctChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr || m_waterPct == nullptr)
    {
        QVX_REPORT("H2OPctChan or SrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated() || !m_waterPct->IsUpdated() ||
        (m_breathState != nullptr && !m_breathState->IsUpdated()))
        return false;
    double dry = source->GetValue();
    const double divisor = 1.0 - m_waterPct->GetValue() * 0.01;
    if (divisor != 0.0)
        dry /= divisor;
    if (m_breathState != nullptr && m_target >= 0.0 && m_target <= 100.0 && m_tolerance > 0.0)
    {
        // The expiratory extreme is collected in state 1 and used on the step from 2 to 3; the
        // other one is collected in state 3 and used on the step from 4 to 1. Tracking sees the
        // value before scaling, so factors do not compound.
        const int state = int(m_breathState->GetValue());
        if (state == 1)
        {
            if (m_expiratory)
                TrackExtreme(dry);
            else if (m_lastState == 4)
                RenewScaleFactor();
        }
        else if (state == 3)
        {
            if (!m_expiratory)
                TrackExtreme(dry);
            else if (m_lastState == 2)
                RenewScaleFactor();
        }
        dry *= m_scaleFactor;
        m_lastState = state;
    }
    Update(dry);
    return true;
}
