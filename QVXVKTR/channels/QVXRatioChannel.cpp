/*
 * Divides two inputs, each a channel or, where none is set, a constant, so a missing channel is no
 * error. Only channels that are set are waited for.
 */
#include "QVXRatioChannel.h"

QVXRatioChannel::~QVXRatioChannel() = default;

bool QVXRatioChannel::UpdateFromSources()
{
    QVXChannel* numerator = GetSource();
    if ((numerator != nullptr && !numerator->IsUpdated()) ||
        (m_divisor != nullptr && !m_divisor->IsUpdated()))
        return false;
    double top = numerator != nullptr ? numerator->GetValue() : m_numeratorConstant;
    double bottom = m_divisor != nullptr ? m_divisor->GetValue() : m_divisorConstant;
    Update(bottom != 0.0 ? top / bottom : 0.0);
    return true;
}
