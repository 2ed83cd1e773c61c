#pragma once

#include "QVXTimeChannel.h"
#include "QVXVKTR.h"

// A blood-pressure monitor that reports pressures in kPa or in mmHg; the
// other unit is offered through derived channels.
class QVXBPVKTR : public QVXVKTR
{
public:
    static constexpr double KPA_PER_MMHG = 0.13332239;
    static constexpr double MMHG_PER_KPA = 7.500615613;

    QVXBPVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXBPVKTR() override;

    bool ActivateChannel(int channelId) override;
    void AfterConnect() override;
    void ResetSwitches() override;

private:
    // Activates the source in the other unit and links the derived channel.
    bool ActivateDerived(QVXChannel& derived, int sourceId, double gain);

    QVXTimeChannel m_timeChannel;
    QVXChannel m_sysMmHg;
    QVXChannel m_diaMmHg;
    QVXChannel m_sysKPa;
    QVXChannel m_diaKPa;
    bool m_rawKPa = false;
    bool m_rawMmHg = false;
};
