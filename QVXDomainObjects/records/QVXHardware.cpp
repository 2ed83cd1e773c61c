/*
 * Resets an analyzer model's record and guards its indexed settings. Each get or set by index
 * checks the index first: a bad one is reported, then a getter yields 0 and a setter changes
 * nothing. The diffusion settings have two pairs of accessors, one for integers and one for
 * doubles, whose getters overlap at index 4.
 */
#include "QVXHardware.h"

#include "QVXAssert.h"

#include <cstddef>

namespace
{
// With a count of 5, indexes 0 to 4 pass while -1 and 5 fail. The test must precede the cast to
// size_t, which would turn -1 into a huge index.
bool IsIndexBelow(int index, int count)
{
    return index >= 0 && index < count;
}
} // namespace

QVXHardware::QVXHardware()
{
    Clear();
}

void QVXHardware::Clear()
{
    m_hardwareID = 0;
    m_hardwareDesc.clear();
    m_spirometry = 0;
    m_pleth = 0;
    m_FRC = 0;
    m_DLCO = 0;
    m_SBN2 = 0;
    m_deltaCO2 = 0;
    m_mipMep = 0;
    m_compliance = 0;
    m_P100 = 0;
    m_GX = 0;
    m_FOT = 0;
    m_DLCOSettings.fill(0);
    m_valveDeadSpace = 0.0;
    m_plethSettings.fill(0);
    m_N2Settings.fill(0.0);
    QVXDomainObject::Clear();
}

int32_t QVXHardware::GetDLCOSetting(int index) const
{
    if (!IsIndexBelow(index, DLCOSettingCount))
    {
        QVX_REPORT("Invalid DLCO setting: %d.", index);
        return 0;
    }
    return m_DLCOSettings[static_cast<size_t>(index)];
}

void QVXHardware::SetDLCOSetting(int index, int32_t value)
{
    if (!IsIndexBelow(index, DLCOSettingCount))
    {
        QVX_REPORT("Invalid DLCO setting: %d.", index);
        return;
    }
    m_DLCOSettings[static_cast<size_t>(index)] = value;
}

double QVXHardware::GetDLCOValue(int index) const
{
    // The one index both getters accept; the stored integer is widened, so 3 reads as 3.0.
    if (index == EmptyChamberTimeIndex)
        return static_cast<double>(m_DLCOSettings[EmptyChamberTimeIndex]);
    // Index 5 lies one past the five-element array, so the dead space has its own member.
    if (index == ValveDeadSpaceIndex)
        return m_valveDeadSpace;
    QVX_REPORT("Invalid DLCO setting: %d.", index);
    return 0.0;
}

void QVXHardware::SetDLCOValue(int index, double value)
{
    // Index 4 is refused although GetDLCOValue reads it; the empty-chamber time is written through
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
    if (!IsIndexBelow(index, PlethSettingCount))
    {
        QVX_REPORT("Invalid pleth setting: %d.", index);
        return 0;
    }
    return m_plethSettings[static_cast<size_t>(index)];
}

void QVXHardware::SetPlethSetting(int index, int32_t value)
{
    if (!IsIndexBelow(index, PlethSettingCount))
    {
        QVX_REPORT("Invalid pleth setting: %d.", index);
        return;
    }
    m_plethSettings[static_cast<size_t>(index)] = value;
}

double QVXHardware::GetN2Setting(int index) const
{
    if (!IsIndexBelow(index, N2SettingCount))
    {
        QVX_REPORT("Invalid N2 setting: %d.", index);
        return 0.0;
    }
    return m_N2Settings[static_cast<size_t>(index)];
}

void QVXHardware::SetN2Setting(int index, double value)
{
    if (!IsIndexBelow(index, N2SettingCount))
    {
        QVX_REPORT("Invalid N2 setting: %d.", index);
        return;
    }
    m_N2Settings[static_cast<size_t>(index)] = value;
}
