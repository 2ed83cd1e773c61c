#include "QVXBreathFreqChannel.h"

QVXBreathFreqChannel::~QVXBreathFreqChannel() = default;

bool QVXBreathFreqChannel::UpdateFromSources()
{
    int state = 0;
    const StateRead read = ReadState(state);
    if (read != StateRead::Ready)
        return read == StateRead::NoSource;
    if (state == 3 && m_lastState == 2)
    {
        // A start of inspiration with no breath counted yet has no
        // frequency; the value held so far stays.
        if (m_count > 0)
            Update(60.0 / m_count * GetSampleFrequency());
        else
            Hold();
        m_count = 1;
    }
    else
    {
        ++m_count;
        Hold();
    }
    m_lastState = state;
    return true;
}
