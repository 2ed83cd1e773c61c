#include "QVXIntegralChannel.h"

QVXIntegralChannel::~QVXIntegralChannel() = default;

void QVXIntegralChannel::SetSampleFrequency(int hz)
{
    QVXChannel::SetSampleFrequency(hz);
    // Sampling starts: the source was not read between the runs.
    m_hasLastInput = false;
}

void QVXIntegralChannel::Reset()
{
    QVXChannel::Reset();
    m_lastInput = 0.0;
    m_hasLastInput = false;
}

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
    const double input = source->GetValue();
    const int frequency = GetSampleFrequency();
    double next = GetValue();
    // The whole period ahead of a sample would put the volume half a sample
    // ahead of the flow.
    if (frequency > 0 && m_hasLastInput)
        next += 0.5 * (m_lastInput + input) / frequency;
    m_lastInput = input;
    m_hasLastInput = true;
    Update(next);
    SetPostOffset(0.0);
    return true;
}
