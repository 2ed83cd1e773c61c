/*
 * Presents a treadmill's speed in both units, whichever one the instrument sends. AfterConnect
 * notes which units come in raw and enters a derived channel for a missing one; ActivateChannel
 * then switches on the raw input or activates the other unit and scales it. The raw flags are
 * taken before the table is changed, because SetTableChannel also changes what HasInputChannel
 * answers.
 */
#include "QVXTMillVKTR.h"

#include "QVXAssert.h"

QVXTMillVKTR::QVXTMillVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXTrackMasterIOMan");
}

QVXTMillVKTR::~QVXTMillVKTR()
{
    DeleteIOMan();
}

void QVXTMillVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    m_rawKph = HasInputChannel(CHAN_SpeedKPH);
    m_rawMph = HasInputChannel(CHAN_SpeedMPH);
    if (!m_rawKph && !m_rawMph)
        QVX_REPORT("No raw speed channel");
    OfferTimeChannel(&m_timeChannel);
    if (!m_rawMph)
        SetTableChannel(CHAN_SpeedMPH, &m_speedMph);
    if (!m_rawKph)
        SetTableChannel(CHAN_SpeedKPH, &m_speedKph);
}

bool QVXTMillVKTR::ActivateDerived(QVXChannel& derived, int sourceId, double gain)
{
    // The source goes active first because LinkSource refuses an inactive one. Calibration id 0
    // loads no stored values, so only the unit factor applies: 10 mph becomes 16.09344 km/h.
    if (!ActivateChannel(sourceId) || !LinkSource(&derived, sourceId, 0))
        return false;
    derived.SetGain(gain);
    return true;
}

bool QVXTMillVKTR::ActivateChannel(int channelId)
{
    if (!QVXVKTR::ActivateChannel(channelId))
        return false;
    switch (channelId)
    {
    case CHAN_Time:
        return true;
    case CHAN_Grade:
        return ActivateVChan(channelId) != nullptr;
    case CHAN_SpeedKPH:
        return m_rawKph ? ActivateVChan(channelId) != nullptr
                        : ActivateDerived(m_speedKph, CHAN_SpeedMPH, KPH_PER_MPH);
    case CHAN_SpeedMPH:
        return m_rawMph ? ActivateVChan(channelId) != nullptr
                        : ActivateDerived(m_speedMph, CHAN_SpeedKPH, MPH_PER_KPH);
    default:
        QVX_REPORT("Invalid channel ID: %d.", channelId);
        return false;
    }
}

void QVXTMillVKTR::ResetSwitches()
{
    SetOutputVolts(DAC_TMillGrade, 0.0);
    SetSwitch(IOSW_TMillBelt, false);
    double minimum = 0.0, maximum = 0.0;
    int bits = 0;
    // The lowest speed voltage need not be 0 V, so it is taken from the output's own range.
    GetOutputSpec(DAC_TMillSpeed, minimum, maximum, bits);
    SetOutputVolts(DAC_TMillSpeed, minimum);
}
