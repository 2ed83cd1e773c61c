#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// A weather station: the ambient temperature, pressure and humidity.
class QVXWeathermanVKTR : public QVXVKTR
{
public:
    QVXWeathermanVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXWeathermanVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;

private:
    QVXTimeChannel m_timeChannel;
};
