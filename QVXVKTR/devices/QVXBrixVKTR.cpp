/*
 * Connects a flow and mouth-pressure instrument as part of its construction, then offers its own
 * time channel to the base class.
 */
#include "QVXBrixVKTR.h"

QVXBrixVKTR::QVXBrixVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXBrixIOMan");
    // Inside a constructor this runs this class's version, even for a derived object.
    AfterConnect();
}

QVXBrixVKTR::~QVXBrixVKTR()
{
    DeleteIOMan();
}

bool QVXBrixVKTR::ActivateChannel(int channelId)
{
    return QVXVKTR::ActivateChannel(channelId) && ActivateListed(channelId, {CHAN_Flow, CHAN_MouthPr});
}

void QVXBrixVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}

void QVXBrixVKTR::ResetSwitches()
{
    SetSwitch(IOSW_OscRSignal, false);
    SetOutputVolts(DAC_OscRSignalPct, 50.0);
}
