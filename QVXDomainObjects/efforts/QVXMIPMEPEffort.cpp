#include "QVXMIPMEPEffort.h"

QVXMIPMEPEffort::QVXMIPMEPEffort()
{
    Clear();
}

void QVXMIPMEPEffort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_MIPMEP);
    m_maximalExpiratoryPressure = 0.0;
    m_maximalInspiratoryPressure = 0.0;
    m_percentOfTLC = 0.0;
}

const double* QVXMIPMEPEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case MEP:
        return &m_maximalExpiratoryPressure;
    case MIP:
        return &m_maximalInspiratoryPressure;
    case PercentTLC:
        return &m_percentOfTLC;
    default:
        return nullptr;
    }
}

double QVXMIPMEPEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid Mip/Mep variable: %d.", variableId);
}

void QVXMIPMEPEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid Mip/Mep variable: %d.", variableId, value);
}
