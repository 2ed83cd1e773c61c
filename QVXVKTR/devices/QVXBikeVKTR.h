#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// A bicycle ergometer, which may also report heart rate, blood pressure and SpO2.
class QVXBikeVKTR : public QVXVKTR
{
public:
    QVXBikeVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXBikeVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;
    void ResetSwitches() override;

private:
    QVXTimeChannel m_timeChannel;
};
