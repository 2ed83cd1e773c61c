#pragma once

#include "QVXChannel.h"

// The breathing frequency in breaths per minute, from the breath-state
// channel (its source); renewed at each start of inspiration.
class QVXBreathFreqChannel : public QVXChannel
{
public:
    ~QVXBreathFreqChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

private:
    int m_lastState = 2;
    int m_count = 0;
};
