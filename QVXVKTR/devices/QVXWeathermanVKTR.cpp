/*
 * Serves a weather station through its I/O manager: the base class must accept a channel before
 * the three ambient readings are tried, and time is offered separately once the base's connect
 * step has run.
 */
#include "QVXWeathermanVKTR.h"

QVXWeathermanVKTR::QVXWeathermanVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXDavisPerceptionIOMan");
}

QVXWeathermanVKTR::~QVXWeathermanVKTR()
{
    DeleteIOMan();
}

bool QVXWeathermanVKTR::ActivateChannel(int channelId)
{
    return QVXVKTR::ActivateChannel(channelId) &&
           ActivateListed(channelId, {CHAN_TempDegC, CHAN_BarommHg, CHAN_Humidity});
}

void QVXWeathermanVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}
