/*
 * Creates the unit's I/O manager, deletes it on destruction, and activates the channels the unit
 * reports itself.
 */
#include "QVXZarnVKTR.h"

#include "QVXAssert.h"

QVXZarnVKTR::QVXZarnVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXZarnIOMan");
}

QVXZarnVKTR::~QVXZarnVKTR()
{
    DeleteIOMan();
}

bool QVXZarnVKTR::ActivateChannel(int channelId)
{
    // Acceptance by the base is not enough: an id outside the list below is still reported and
    // refused.
    if (!QVXVKTR::ActivateChannel(channelId))
        return false;
    // Time comes from the instrument too.
    for (int id : {CHAN_Time, CHAN_HR, CHAN_BrState, CHAN_BreathFreq, CHAN_VESTPD, CHAN_FECO2Pct,
                   CHAN_FEO2Pct, CHAN_VCO2MLMIN, CHAN_VO2MLMIN, CHAN_VTSTPD})
        if (id == channelId)
            return ActivateVChan(channelId) != nullptr;
    QVX_REPORT("Invalid channel ID: %d.", channelId);
    return false;
}
