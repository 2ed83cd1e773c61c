#pragma once

#include "QVXChannel.h"

// Seconds since activation in steps of one sample: each update takes the
// number of updates since the last reset divided by the sample frequency.
class QVXTimeChannel : public QVXChannel
{
public:
    QVXTimeChannel();
    ~QVXTimeChannel() override;
    bool UpdateFromSources() override;
};
