/*
 * Offers heart rate, SpO2 and time: the base marks the channel active, then ActivateListed
 * switches the instrument's input on or rejects an unlisted id.
 */
#include "QVXPulseOxVKTR.h"

QVXPulseOxVKTR::QVXPulseOxVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXNoninSPO2IOMan");
}

QVXPulseOxVKTR::~QVXPulseOxVKTR()
{
    DeleteIOMan();
}

bool QVXPulseOxVKTR::ActivateChannel(int channelId)
{
    return QVXVKTR::ActivateChannel(channelId) && ActivateListed(channelId, {CHAN_HR, CHAN_SPO2Pct});
}

void QVXPulseOxVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}
