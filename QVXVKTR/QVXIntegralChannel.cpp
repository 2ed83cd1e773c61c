/*
 * Adds the source value over the sample frequency to a sum that lasts until Reset or SetSum.
 */
#include "QVXIntegralChannel.h"

QVXIntegralChannel::~QVXIntegralChannel() = default;

bool QVXIntegralChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
        return true;
    if (!source->IsUpdated())
        return false;
    int frequency = GetSampleFrequency();
    // Without a positive frequency the sum stays as it was and is still published.
    if (frequency > 0)
        m_sum += source->GetValue() / frequency;
    Update(m_sum);
    return true;
}

void QVXIntegralChannel::Reset()
{
    QVXChannel::Reset();
    m_sum = 0.0;
}
