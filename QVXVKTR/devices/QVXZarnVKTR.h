#pragma once

#include "QVXVKTR.h"

// A serial metabolic unit that reports breath-by-breath results, Time
// included, itself.
class QVXZarnVKTR : public QVXVKTR
{
public:
    QVXZarnVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXZarnVKTR() override;

    bool ActivateChannel(int channelId) override;
};
