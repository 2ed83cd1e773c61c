/*
 * Connects a bicycle ergometer through its own I/O manager, offers the base class a time channel
 * it owns, and limits activation to a fixed list of ids.
 */
#include "QVXBikeVKTR.h"

QVXBikeVKTR::QVXBikeVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXLodeBikeIOMan");
}

QVXBikeVKTR::~QVXBikeVKTR()
{
    DeleteIOMan();
}

bool QVXBikeVKTR::ActivateChannel(int channelId)
{
    // The base class goes first; its refusal skips the listed activation.
    return QVXVKTR::ActivateChannel(channelId) &&
           ActivateListed(channelId,
                          {CHAN_HR, CHAN_Watts, CHAN_RPM, CHAN_DiaBPKPa, CHAN_SysBPKPa, CHAN_SPO2Pct});
}

void QVXBikeVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}

void QVXBikeVKTR::ResetSwitches()
{
    SetOutputVolts(DAC_BikesWatts, 0.0);
}
