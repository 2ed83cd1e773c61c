/*
 * Passes the share of 100 left by one or two sources, times a factor, into the calibration chain
 * once the assigned sources are updated.
 */
#include "QVXDerivedGasPctChannel.h"

#include "QVXAssert.h"

QVXDerivedGasPctChannel::~QVXDerivedGasPctChannel() = default;

bool QVXDerivedGasPctChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        QVX_REPORT("SrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated() || (m_secondSource != nullptr && !m_secondSource->IsUpdated()))
        return false;
    double sum = source->GetValue();
    if (m_secondSource != nullptr)
        sum += m_secondSource->GetValue();
    const double rest = 100.0 - sum;
    // Sources of 16 and 4 with factor 0.5 give 40.
    Update(rest < 0.0 ? 0.0 : m_factor * rest);
    return true;
}
