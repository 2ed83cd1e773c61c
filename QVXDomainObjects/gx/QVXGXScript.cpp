/*
 * Resets a gas-exchange script to its defaults, checks that it is complete enough to run, and
 * guards the flags of its outside inputs. The constructor runs Clear, so a new script and a
 * cleared one start alike. Validate reads only the script's name, type and the keys of its owned
 * records.
 */
#include "QVXGXScript.h"

#include "QVXAssert.h"

namespace
{
// Bicycle and treadmill exercise tests load the patient by a protocol.
bool NeedsExProtocol(int32_t scriptType)
{
    return scriptType == 0 || scriptType == 4;
}
} // namespace

QVXGXScript::QVXGXScript()
{
    Clear();
}

void QVXGXScript::Clear()
{
    m_key.Clear();
    m_name.clear();
    m_scriptType = 0;
    m_alarmSet.Clear();
    m_breathThreshold.Clear();
    m_defExProtocol.Clear();
    m_defBxBConfig.Clear();
    m_defSummaryConfig.Clear();
    m_NICO = 0;
    m_FVL = 0;
    m_soundAlarms = 0;
    m_available = true;
    m_borgScale = 0;
    m_BPFreq = 0;
    m_extDeadSpace = DefaultExtDeadSpace;
    m_mechDeadSpace = DefaultMechDeadSpace;
    m_FICO2 = 0.0;
    m_GXInputs.fill(0);
    // Must follow the fill, which has just switched this input off with the others.
    m_GXInputs[BikeInput] = 1;
    QVXDomainObject::Clear();
}

bool QVXGXScript::Validate(QVXValidationError& error) const
{
    // The first failure wins: a script with neither name nor breath threshold answers 1, not 5.
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    // Only keys are filled in from the script's row, so an empty key means that no layout was
    // chosen.
    if (m_defBxBConfig.GetKey().GetKey().empty())
    {
        error.errorCode = BxBConfigMissing;
        return false;
    }
    if (m_defSummaryConfig.GetKey().GetKey().empty())
    {
        error.errorCode = SummaryConfigMissing;
        return false;
    }
    if (m_breathThreshold.GetKey().GetKey().empty())
    {
        error.errorCode = BreathThresholdMissing;
        return false;
    }
    if (NeedsExProtocol(m_scriptType) && m_defExProtocol.GetKey().GetKey().empty())
    {
        error.errorCode = ExProtocolMissing;
        return false;
    }
    return true;
}

bool QVXGXScript::GetGXInput(int index) const
{
    if (!IsGXInputIndex(index))
    {
        QVX_REPORT("Invalid GX Input: %d.", index);
        return false;
    }
    return m_GXInputs[static_cast<size_t>(index)] != 0;
}

void QVXGXScript::SetGXInput(int index, bool value)
{
    if (!IsGXInputIndex(index))
    {
        QVX_REPORT("Invalid GX Input: %d.", index);
        return;
    }
    m_GXInputs[static_cast<size_t>(index)] = value ? 1 : 0;
}
