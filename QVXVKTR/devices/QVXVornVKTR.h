#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// An oxygen-sensor test fixture with up to eight O2 cells; any raw input
// may be sampled too.
class QVXVornVKTR : public QVXVKTR
{
public:
    QVXVornVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXVornVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;
    void InitIOSwitchSettings() override;
    void ResetSwitches() override;

private:
    QVXTimeChannel m_timeChannel;
};
