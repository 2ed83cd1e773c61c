/*
 * Holds what breath-counting channels share: the reset of their counters and a checked read of the
 * breath state from the source.
 */
#include "QVXBreathCountChannel.h"

#include "QVXAssert.h"

QVXBreathCountChannel::~QVXBreathCountChannel() = default;

void QVXBreathCountChannel::Reset()
{
    QVXChannel::Reset();
    m_count = 0;
    // With 4 here, a first state of 3 is not taken for the change from 2 that QVXBreathFreqChannel
    // looks for.
    m_lastState = 4;
}

QVXBreathCountChannel::StateRead QVXBreathCountChannel::ReadState(int& state)
{
    QVXChannel* source = GetSource();
    if (source == nullptr)
    {
        QVX_REPORT("BSSrcChan object does not exist.");
        Update(0.0);
        return StateRead::NoSource;
    }
    if (!source->IsUpdated())
        return StateRead::NotYet;
    state = int(source->GetValue());
    return StateRead::Ready;
}
