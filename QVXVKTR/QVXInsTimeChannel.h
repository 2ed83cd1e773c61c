#pragma once

#include "QVXChannel.h"

// The inspiratory time of the previous breath in seconds, from the
// breath-state channel (its source); renewed at each start of inspiration.
class QVXInsTimeChannel : public QVXChannel
{
public:
    ~QVXInsTimeChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

private:
    int m_lastState = 2;
    int m_count = 0;
};
