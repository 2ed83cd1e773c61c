#pragma once

#include "QVXChannel.h"

// Base of the kinds that count samples of the breath-state channel (their
// source) and renew their value at each start of inspiration.
class QVXBreathCountChannel : public QVXChannel
{
public:
    ~QVXBreathCountChannel() override;
    void Reset() override;

protected:
    enum class StateRead
    {
        Ready,    // state holds the breath state
        NotYet,   // the source has not been updated in this sample
        NoSource, // reported; the channel has taken 0
    };
    StateRead ReadState(int& state);
    // The value stays; the channel counts as updated.
    void Hold() { SetUpdated(true); }

    int m_lastState = 2;
    int m_count = 0;
};
