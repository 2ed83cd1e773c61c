#include "QVXDLCOEffort.h"

QVXDLCOEffort::QVXDLCOEffort()
{
    SetTestType(PF_TEST_TYPE_DLCO);
    QVXDLCOEffort::Clear();
}

void QVXDLCOEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_DLCO);
}

double QVXDLCOEffort::Values::*QVXDLCOEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 52:
        return &Values::referenceVC;
    case 102:
        return &Values::DLCOunc;
    case 103:
        return &Values::DLCOcor;
    case 104:
        return &Values::Dm;
    case 105:
        return &Values::Kco;
    case 106:
        return &Values::VA;
    case 107:
        return &Values::DLVA;
    case 108:
        return &Values::SVCSB;
    case 109:
        return &Values::FRCSB;
    case 110:
        return &Values::RVSB;
    case 111:
        return &Values::ERVSB;
    case 112:
        return &Values::TLCSB;
    case 113:
        return &Values::RVTLCSB;
    case 114:
        return &Values::TAU;
    case 223:
        return &Values::FiNe;
    case 224:
        return &Values::FeNe;
    case 225:
        return &Values::FiCO;
    case 226:
        return &Values::FeCO;
    case 227:
        return &Values::BHT;
    case 228:
        return &Values::IVC;
    case 229:
        return &Values::StartCollectVol;
    case 230:
        return &Values::StopCollectVol;
    default:
        return nullptr;
    }
}

double QVXDLCOEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DLCO variable: %d.",
                           variableId);
}

void QVXDLCOEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DLCO variable: %d.",
                     variableId, value);
}

bool QVXDLCOEffort::IsBlank() const
{
    return GetEffortTypeID() == KindMeasured && m_values.DLCOunc == 0.0 && m_values.VA == 0.0;
}
