#include "QVXFRCEffort.h"

QVXFRCEffort::QVXFRCEffort()
{
    Clear();
}

void QVXFRCEffort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_FRC);
    m_atsCodes.clear();
    m_externalDeadSpaceMl = 0.0;
    m_clearanceIndex = 0.0;
    m_finalN2 = 0.0;
    m_functionalResidualCapacity = 0.0;
    m_residualVolume = 0.0;
    m_residualVolumeOfTLC = 0.0;
    m_totalLungCapacity = 0.0;
    m_anatomicDeadSpace = 0.0;
    m_washTimeMinutes = 0.0;
    m_switchInErrorMl = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    m_vitalCapacity = 0.0;
    m_trappedGas = 0.0;
}

const double* QVXFRCEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case ClearIndex:
        return &m_clearanceIndex;
    case FinalN2:
        return &m_finalN2;
    case FRCN2:
        return &m_functionalResidualCapacity;
    case RVN2:
        return &m_residualVolume;
    case RVTLCN2:
        return &m_residualVolumeOfTLC;
    case TLCN2:
        return &m_totalLungCapacity;
    case VDanN2:
        return &m_anatomicDeadSpace;
    case WashTime:
        return &m_washTimeMinutes;
    case SwitchInError:
        return &m_switchInErrorMl;
    case ICSVC:
        return &m_inspiratoryCapacity;
    case ERVSVC:
        return &m_expiratoryReserveVolume;
    case VCSVC:
        return &m_vitalCapacity;
    case TrappGas:
        return &m_trappedGas;
    default:
        return nullptr;
    }
}

double QVXFRCEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid FRC variable: %d.", variableId);
}

void QVXFRCEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid FRC variable: %d.", variableId, value);
}
