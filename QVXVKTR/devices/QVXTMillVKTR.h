#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// A treadmill that reports its speed in km/h or mph; the other unit is
// offered through a derived channel.
class QVXTMillVKTR : public QVXVKTR
{
public:
    static constexpr double MPH_PER_KPH = 0.62137119224;
    static constexpr double KPH_PER_MPH = 1.609344;

    QVXTMillVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXTMillVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;
    // Grade to 0 V before the belt stops, then the speed to its minimum.
    void ResetSwitches() override;

private:
    bool ActivateDerived(QVXChannel& derived, int sourceId, double gain);

    QVXTimeChannel m_timeChannel;
    QVXChannel m_speedKph;
    QVXChannel m_speedMph;
    bool m_rawKph = false;
    bool m_rawMph = false;
};
