/*
 * Sets up the fixture's I/O manager and time channel and decides which channels and switches it
 * uses. The constructor creates the I/O manager and then runs AfterConnect; the destructor deletes
 * the manager. Channel activation replaces the base class's version, while connecting and the
 * switch settings extend it.
 */
#include "QVXVornVKTR.h"

#include "QVXAssert.h"

namespace
{
// Half an hour after power-on, two minutes of vacuum pump.
constexpr int32_t POWER_WARM_UP_SECONDS = 1800;
constexpr int32_t VACUUM_WARM_UP_SECONDS = 120;
} // namespace

QVXVornVKTR::QVXVornVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXDKTRIOMan");
    AfterConnect();
}

QVXVornVKTR::~QVXVornVKTR()
{
    DeleteIOMan();
}

void QVXVornVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    OfferTimeChannel(&m_timeChannel);
}

bool QVXVornVKTR::ActivateChannel(int channelId)
{
    QVXChannel* channel = GetChannel(channelId);
    if (channel == nullptr)
        return false;
    // An active channel is left as it is, so a second request does not reset it.
    if (channel->IsActive())
        return true;
    channel->Reset();
    bool instrumentInput = (channelId & RAW_INPUT_CHANNEL_FLAG) != 0 || channelId == CHAN_O2V ||
                           (channelId >= CHAN_O2V2 && channelId <= CHAN_O2V8);
    if (instrumentInput)
    {
        if (ActivateVChan(channelId) == nullptr)
            return false;
    }
    else if (channelId != CHAN_Time)
    {
        QVX_REPORT("Invalid channel ID: %d.", channelId);
        return false;
    }
    // Time gets here without a VChan; an instrument input gets here only once it has one.
    channel->SetActive(true);
    return true;
}

void QVXVornVKTR::InitIOSwitchSettings()
{
    QVXVKTR::InitIOSwitchSettings();
    if (HasSwitch(IOSW_MainDevPwr))
        GetIOSwitchSettings().SetMinRuntimes(IOSW_MainDevPwr, {POWER_WARM_UP_SECONDS});
    if (HasSwitch(IOSW_GXVacuum))
        GetIOSwitchSettings().SetMinRuntimes(IOSW_GXVacuum, {VACUUM_WARM_UP_SECONDS});
}

void QVXVornVKTR::ResetSwitches()
{
    // Main power is not in this list, so the loop does not switch it off.
    for (int switchId : {IOSW_CPXCalGas, IOSW_CPXRefGas, IOSW_CPXSpanGas, IOSW_O2Heater, IOSW_GXVacuum})
        SetSwitch(switchId, false);
}
