/*
 * Gives what two gas channels leave of 100 percent, scaled by a factor, once both have updated.
 */
#include "QVXDerivedGasPctChannel.h"

QVXDerivedGasPctChannel::~QVXDerivedGasPctChannel() = default;

bool QVXDerivedGasPctChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if ((source != nullptr && !source->IsUpdated()) ||
        (m_secondSource != nullptr && !m_secondSource->IsUpdated()))
        return false;
    double first = source != nullptr ? source->GetValue() : 0.0;
    double second = m_secondSource != nullptr ? m_secondSource->GetValue() : 0.0;
    // Sources of 21 and 4 with a factor of 1.0 give 75.
    Update((100.0 - first - second) * m_factor);
    return true;
}
