#include "QVXDynamicEffort.h"

QVXDynamicEffort::QVXDynamicEffort()
{
    Clear();
}

void QVXDynamicEffort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_Dynamic);
    m_breathingRate = 0.0;
    m_tidalVolume = 0.0;
    m_dynamicCompliance = 0.0;
    m_complianceRatio = 0.0;
    m_inspiratoryResistance = 0.0;
    m_expiratoryResistance = 0.0;
    m_meanResistance = 0.0;
}

const double* QVXDynamicEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case RRDyn:
        return &m_breathingRate;
    case TVDyn:
        return &m_tidalVolume;
    case Cdyn:
        return &m_dynamicCompliance;
    case CdynCst:
        return &m_complianceRatio;
    case RpIDyn:
        return &m_inspiratoryResistance;
    case RpEDyn:
        return &m_expiratoryResistance;
    case RpDyn:
        return &m_meanResistance;
    default:
        return nullptr;
    }
}

double QVXDynamicEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid dynamic variable: %d.", variableId);
}

void QVXDynamicEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid dynamic variable: %d.", variableId, value);
}
