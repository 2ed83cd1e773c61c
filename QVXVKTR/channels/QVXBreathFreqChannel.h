#pragma once

#include "QVXBreathCountChannel.h"

// The breathing frequency in breaths per minute, from the breath-state
// channel (its source); renewed at each start of inspiration.
class QVXBreathFreqChannel : public QVXBreathCountChannel
{
public:
    ~QVXBreathFreqChannel() override;
    bool UpdateFromSources() override;
};
