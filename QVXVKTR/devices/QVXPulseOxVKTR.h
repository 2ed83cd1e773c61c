/*
 * Adds a time channel to the base device, kept as a member because the base's channel table holds
 * a plain pointer to it.
 */
#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// A pulse oximeter: heart rate and SpO2.
class QVXPulseOxVKTR : public QVXVKTR
{
public:
    QVXPulseOxVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXPulseOxVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;

private:
    QVXTimeChannel m_timeChannel;
};
