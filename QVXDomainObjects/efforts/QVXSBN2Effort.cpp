#include "QVXSBN2Effort.h"

QVXSBN2Effort::QVXSBN2Effort()
{
    SetTestType(PF_TEST_TYPE_SBN2);
    QVXSBN2Effort::Clear();
}

void QVXSBN2Effort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_SBN2);
}

double QVXSBN2Effort::Values::*QVXSBN2Effort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 90:
        return &Values::CV;
    case 91:
        return &Values::CC;
    case 92:
        return &Values::DPhase3;
    case 93:
        return &Values::CVVC;
    case 94:
        return &Values::CCTLC;
    case 95:
        return &Values::CCFRC;
    case 96:
        return &Values::N27501250;
    case 97:
        return &Values::VDanSBN2;
    case 98:
        return &Values::TLCSBN2;
    case 99:
        return &Values::SVCSBN2;
    case 289:
        return &Values::ICSBN2;
    default:
        return nullptr;
    }
}

double QVXSBN2Effort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid SBN2 variable: %d.",
                           variableId);
}

void QVXSBN2Effort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid SBN2 variable: %d.",
                     variableId, value);
}
