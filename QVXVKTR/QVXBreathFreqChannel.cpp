#include "QVXBreathFreqChannel.h"

#include "QVXAssert.h"

QVXBreathFreqChannel::~QVXBreathFreqChannel() = default;

void QVXBreathFreqChannel::Reset()
{
    QVXChannel::Reset();
    m_count = 0;
    m_lastState = 4;
}

bool QVXBreathFreqChannel::UpdateFromSources()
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
    if (state == 3 && m_lastState == 2)
    {
        // A start of inspiration with no breath counted yet has no
        // frequency; the value held so far stays.
        if (m_count > 0)
            Update(60.0 / m_count * GetSampleFrequency());
        else
            SetUpdated(true);
        m_count = 1;
    }
    else
    {
        ++m_count;
        SetUpdated(true);
    }
    m_lastState = state;
    return true;
}
