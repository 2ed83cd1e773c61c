/*
 * Counts the samples in state 3 and turns the count into seconds at each step from state 2 to 3.
 */
#include "QVXInsTimeChannel.h"

QVXInsTimeChannel::~QVXInsTimeChannel() = default;

bool QVXInsTimeChannel::UpdateFromSources()
{
    int state = 0;
    const StateRead read = ReadState(state);
    if (read != StateRead::Ready)
        return read == StateRead::NoSource;
    // Counting before the output makes up for the first sample, which the reset dropped: 150
    // samples leave 149, and the next start makes it 150.
    if (state == 3)
        ++m_count;
    if (state == 3 && m_lastState == 2)
    {
        const int frequency = GetSampleFrequency();
        Update(frequency > 0 ? double(m_count) / frequency : 0.0);
        m_count = 0;
    }
    else
        Hold();
    m_lastState = state;
    return true;
}
