/*
 * Scales a source by a percentage channel: 500 at 4 percent gives 20. Without a percentage channel
 * the source passes unchanged.
 */
#include "QVXFracChannel.h"

QVXFracChannel::~QVXFracChannel() = default;

bool QVXFracChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if ((source != nullptr && !source->IsUpdated()) || (m_percent != nullptr && !m_percent->IsUpdated()))
        return false;
    double value = source != nullptr ? source->GetValue() : 0.0;
    Update(m_percent != nullptr ? value * m_percent->GetValue() * 0.01 : value);
    return true;
}
