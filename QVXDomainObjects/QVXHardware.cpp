/*
 * Holds the settings of one analyzer in fixed arrays and checks each index before it touches them:
 * a bad index is reported, a getter then returns 0 and a setter leaves the record as it was. The
 * DLCO values form a second view, read as doubles, in which index 4 comes from the integer
 * settings and index 5 from a member of its own.
 */
#include "QVXHardware.h"

#include "QVXAssert.h"

QVXHardware::QVXHardware()
{
    // Inside a constructor this call resolves to this class's Clear, even while a derived object
    // is being built.
    Clear();
}

void QVXHardware::Clear()
{
    m_hardwareID = 0;
    m_description.clear();
    m_spirometry = false;
    m_pleth = false;
    m_FRC = false;
    m_DLCO = false;
    m_SBN2 = false;
    m_deltaCO2 = false;
    m_mipMep = false;
    m_compliance = false;
    m_P100 = false;
    m_GX = false;
    m_FOT = false;
    m_DLCOSettings.fill(0);
    m_valveDeadSpace = 0.0;
    m_plethSettings.fill(0);
    m_N2Settings.fill(0.0);
    QVXDomainObject::Clear();
}

int32_t QVXHardware::GetDLCOSetting(int index) const
{
    // The array ends at index 4, so the valve dead space at index 5 is refused here and is read
    // through GetDLCOValue.
    if (index < 0 || index >= DLCOSettingCount)
    {
        QVX_REPORT("Invalid DLCO setting: %d.", index);
        return 0;
    }
    return m_DLCOSettings[static_cast<size_t>(index)];
}

void QVXHardware::SetDLCOSetting(int index, int32_t value)
{
    if (index < 0 || index >= DLCOSettingCount)
    {
        QVX_REPORT("Invalid DLCO setting: %d.", index);
        return;
    }
    m_DLCOSettings[static_cast<size_t>(index)] = value;
}

double QVXHardware::GetDLCOValue(int index) const
{
    if (index == EmptyChamberTimeIndex)
        return m_DLCOSettings[EmptyChamberTimeIndex];
    if (index == ValveDeadSpaceIndex)
        return m_valveDeadSpace;
    QVX_REPORT("Invalid DLCO setting: %d.", index);
    return 0.0;
}

void QVXHardware::SetDLCOValue(int index, double value)
{
    // Index 4 can be read through GetDLCOValue but not written here; its integer goes through
    // SetDLCOSetting.
    if (index != ValveDeadSpaceIndex)
    {
        QVX_REPORT("Invalid DLCO setting: %d.", index);
        return;
    }
    m_valveDeadSpace = value;
}

int32_t QVXHardware::GetPlethSetting(int index) const
{
    if (index < 0 || index >= PlethSettingCount)
    {
        QVX_REPORT("Invalid pleth setting: %d.", index);
        return 0;
    }
    return m_plethSettings[static_cast<size_t>(index)];
}

void QVXHardware::SetPlethSetting(int index, int32_t value)
{
    if (index < 0 || index >= PlethSettingCount)
    {
        QVX_REPORT("Invalid pleth setting: %d.", index);
        return;
    }
    m_plethSettings[static_cast<size_t>(index)] = value;
}

double QVXHardware::GetN2Setting(int index) const
{
    if (index < 0 || index >= N2SettingCount)
    {
        QVX_REPORT("Invalid N2 setting: %d.", index);
        return 0.0;
    }
    return m_N2Settings[static_cast<size_t>(index)];
}

void QVXHardware::SetN2Setting(int index, double value)
{
    if (index < 0 || index >= N2SettingCount)
    {
        QVX_REPORT("Invalid N2 setting: %d.", index);
        return;
    }
    m_N2Settings[static_cast<size_t>(index)] = value;
}
