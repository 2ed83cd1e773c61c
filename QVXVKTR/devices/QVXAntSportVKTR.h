#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// ANT heart-rate sensors. The paired sensor id is kept in the registry.
class QVXAntSportVKTR : public QVXVKTR
{
public:
    QVXAntSportVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXAntSportVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;

private:
    QVXTimeChannel m_timeChannel;
};
