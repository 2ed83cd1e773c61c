#pragma once

#include "QVXChannel.h"

// The breathing frequency, from the breath-state channel (its source).
class QVXBreathFreqChannel : public QVXChannel
{
public:
    ~QVXBreathFreqChannel() override;
};
