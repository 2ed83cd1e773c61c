/*
 * Declares the oscillation instrument's device, which holds its time channel by value, so device
 * and channel share one lifetime.
 */
#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// An oscillation instrument: flow and mouth pressure.
class QVXBrixVKTR : public QVXVKTR
{
public:
    QVXBrixVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXBrixVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;
    void ResetSwitches() override;

private:
    QVXTimeChannel m_timeChannel;
};
