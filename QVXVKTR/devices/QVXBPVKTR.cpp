/*
 * Offers pressures in both units whichever one the device reports. AfterConnect finds out which
 * unit is raw and puts a converting channel in the place of each one in the other unit.
 * ActivateChannel relies on the flags set there: it activates a raw channel directly and a
 * converted one through its raw partner.
 */
#include "QVXBPVKTR.h"

#include "QVXAssert.h"

QVXBPVKTR::QVXBPVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    CreateIOMan("QVXTangoBPIOMan");
}

QVXBPVKTR::~QVXBPVKTR()
{
    DeleteIOMan();
}

void QVXBPVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    // The systolic channel alone decides whether a unit counts as raw; the diastolic one is only
    // checked against it below, and a mismatch is reported without stopping the set-up.
    m_rawKPa = HasInputChannel(CHAN_SysBPKPa);
    m_rawMmHg = HasInputChannel(CHAN_SysBPmmHg);
    if (!m_rawKPa && !m_rawMmHg)
        QVX_REPORT("No raw pressure channel");
    if (!((m_rawKPa && HasInputChannel(CHAN_DiaBPKPa)) || (m_rawMmHg && HasInputChannel(CHAN_DiaBPmmHg))))
        QVX_REPORT("Raw pressure channels units differ");
    OfferTimeChannel(&m_timeChannel);
    if (!m_rawMmHg)
    {
        SetTableChannel(CHAN_SysBPmmHg, &m_sysMmHg);
        SetTableChannel(CHAN_DiaBPmmHg, &m_diaMmHg);
    }
    if (!m_rawKPa)
    {
        SetTableChannel(CHAN_SysBPKPa, &m_sysKPa);
        SetTableChannel(CHAN_DiaBPKPa, &m_diaKPa);
    }
}

bool QVXBPVKTR::ActivateDerived(QVXChannel& derived, int sourceId, double gain)
{
    // Goes back through ActivateChannel, so the raw partner is active before the link is made. The
    // gain is set only once the link holds: 120 mmHg becomes about 16.0 kPa.
    if (!ActivateChannel(sourceId) || !LinkSource(&derived, sourceId, 0))
        return false;
    derived.SetGain(gain);
    return true;
}

bool QVXBPVKTR::ActivateChannel(int channelId)
{
    if (!QVXVKTR::ActivateChannel(channelId))
        return false;
    switch (channelId)
    {
    // Needs no further step here, as AfterConnect has already offered the channel.
    case CHAN_Time:
        return true;
    case CHAN_HR:
    case CHAN_SPO2Pct:
        return ActivateVChan(channelId) != nullptr;
    case CHAN_DiaBPKPa:
        return m_rawKPa ? ActivateVChan(channelId) != nullptr
                        : ActivateDerived(m_diaKPa, CHAN_DiaBPmmHg, KPA_PER_MMHG);
    case CHAN_SysBPKPa:
        return m_rawKPa ? ActivateVChan(channelId) != nullptr
                        : ActivateDerived(m_sysKPa, CHAN_SysBPmmHg, KPA_PER_MMHG);
    case CHAN_DiaBPmmHg:
        return m_rawMmHg ? ActivateVChan(channelId) != nullptr
                         : ActivateDerived(m_diaMmHg, CHAN_DiaBPKPa, MMHG_PER_KPA);
    case CHAN_SysBPmmHg:
        return m_rawMmHg ? ActivateVChan(channelId) != nullptr
                         : ActivateDerived(m_sysMmHg, CHAN_SysBPKPa, MMHG_PER_KPA);
    default:
        QVX_REPORT("Invalid channel ID: %d.", channelId);
        return false;
    }
}

void QVXBPVKTR::ResetSwitches()
{
    SetSwitch(IOSW_MeasBP, false);
}
