#pragma once

#include "QVXBreathCountChannel.h"

// The inspiratory time of the previous breath in seconds, from the
// breath-state channel (its source); renewed at each start of inspiration.
class QVXInsTimeChannel : public QVXBreathCountChannel
{
public:
    ~QVXInsTimeChannel() override;
    bool UpdateFromSources() override;
};
