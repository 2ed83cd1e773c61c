/*
 * Counts source samples in state 3 and, when state 2 gives way to 3, publishes the count divided
 * by the sample frequency.
 */
#include "QVXInsTimeChannel.h"

#include "QVXAssert.h"

QVXInsTimeChannel::~QVXInsTimeChannel() = default;

void QVXInsTimeChannel::Reset()
{
    QVXChannel::Reset();
    m_count = 0;
    // With 4 here, a first sample of 3 after a reset publishes nothing.
    m_lastState = 4;
}

bool QVXInsTimeChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        QVX_REPORT("BSSrcChan object does not exist.");
        Update(0.0);
        return true;
    }
    if (!source->IsUpdated())
        return false;
    const int state = int(source->GetValue());
    if (state == 3)
        ++m_count;
    // The current sample is already counted and stands in for the breath's own first one, cleared
    // below: three samples at 100 Hz give 0.03.
    if (state == 3 && m_lastState == 2)
    {
        const int frequency = GetSampleFrequency();
        Update(frequency > 0 ? double(m_count) / frequency : 0.0);
        m_count = 0;
    }
    else
        SetUpdated(true);
    m_lastState = state;
    return true;
}
