#pragma once

#include "QVXChannel.h"

// The inspiratory time, from the breath-state channel (its source).
class QVXInsTimeChannel : public QVXChannel
{
public:
    ~QVXInsTimeChannel() override;
};
