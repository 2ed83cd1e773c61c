#include "QVXIntegralChannel.h"

QVXIntegralChannel::~QVXIntegralChannel() = default;

bool QVXIntegralChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated())
        return false;
    const int frequency = GetSampleFrequency();
    double next = GetValue();
    if (frequency > 0)
        next += source->GetValue() / frequency;
    Update(next);
    SetPostOffset(0.0);
    return true;
}
