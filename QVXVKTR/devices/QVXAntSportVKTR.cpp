/*
 * Sets up a heart-rate device with a time channel beside it. The constructor creates the IO
 * manager before it stores settings and connects, and the destructor deletes it.
 */
#include "QVXAntSportVKTR.h"

QVXAntSportVKTR::QVXAntSportVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXAntSportIOMan");
    GetHwSetupSettings().SetEntrySegment(HWS_PairedDevID, 1);
    // In a constructor this runs this class's version, even for a derived object.
    AfterConnect();
}

QVXAntSportVKTR::~QVXAntSportVKTR()
{
    DeleteIOMan();
}

bool QVXAntSportVKTR::ActivateChannel(int channelId)
{
    return QVXVKTR::ActivateChannel(channelId) && ActivateListed(channelId, {CHAN_HR});
}

void QVXAntSportVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}
