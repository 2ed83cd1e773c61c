#include "QVXP100Effort.h"

QVXP100Effort::QVXP100Effort()
{
    Clear();
}

void QVXP100Effort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_P100);
    m_respiratoryRate = 0.0;
    m_tidalVolume = 0.0;
    m_minuteVentilation = 0.0;
    m_occlusionPressure = 0.0;
}

const double* QVXP100Effort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case RR:
        return &m_respiratoryRate;
    case Vt:
        return &m_tidalVolume;
    case VE:
        return &m_minuteVentilation;
    case Pocc:
        return &m_occlusionPressure;
    default:
        return nullptr;
    }
}

double QVXP100Effort::GetVariable(int variableId) const
{
    if (variableId == StageDosage)
        return GetProtocolStage().GetDosage();
    return ReadOwnVariable(FindVariable(variableId), "Invalid P100 variable: %d.", variableId);
}

void QVXP100Effort::SetVariable(int variableId, double value)
{
    if (variableId == StageDosage)
    {
        GetProtocolStage().SetDosage(value);
        return;
    }
    WriteOwnVariable(FindVariable(variableId), "Invalid P100 variable: %d.", variableId, value);
}
