/*
 * Waits until both channels have their value, then scales: 25 percent of 8 gives 2. A missing
 * channel is reported and gives 0.
 */
#include "QVXFracChannel.h"

#include "QVXAssert.h"

QVXFracChannel::~QVXFracChannel() = default;

bool QVXFracChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr || m_percent == nullptr)
    {
        QVX_REPORT("PctChan or SrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated() || !m_percent->IsUpdated())
        return false;
    Update(m_percent->GetValue() * 0.01 * source->GetValue());
    return true;
}
