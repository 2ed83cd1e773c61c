#pragma once

#include "QVXChannel.h"

// The running integral of its source: each update adds the source value
// divided by the sample frequency to the calibrated output (volume from
// flow). A post-offset set by a consumer acts on one sample only, so it
// shifts the integral once (a re-zero of the volume).
class QVXIntegralChannel : public QVXChannel
{
public:
    ~QVXIntegralChannel() override;
    bool UpdateFromSources() override;
};
