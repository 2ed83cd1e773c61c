#include "QVXExFVLEffort.h"

namespace
{
// Another name under which readers ask for the inspiratory capacity.
constexpr int ICReadOnlyId = 57;
} // namespace

QVXExFVLEffort::QVXExFVLEffort()
{
    SetTestType(PF_TEST_TYPE_ExFVL);
    QVXExFVLEffort::Clear();
}

void QVXExFVLEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_ExFVL);
}

double QVXExFVLEffort::Values::*QVXExFVLEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 53:
        return &Values::IC;
    case 56:
        return &Values::PEF;
    case 117:
        return &Values::ExpTime;
    case 118:
        return &Values::InsTime;
    case 150:
        return &Values::ElapsedTime;
    case 171:
        return &Values::FEFMax;
    case 172:
        return &Values::FIFMax;
    case 173:
        return &Values::ExFEV1;
    case 174:
        return &Values::FlowLimitation;
    case 175:
        return &Values::ExFEV1FEV1;
    case 176:
        return &Values::RR;
    case 177:
        return &Values::Vt;
    case 178:
        return &Values::VE;
    case 179:
        return &Values::VtIC;
    case 180:
        return &Values::VtFEV1;
    default:
        return nullptr;
    }
}

double QVXExFVLEffort::GetVariable(int variableId) const
{
    if (variableId == ICReadOnlyId)
        return m_values.IC;
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid ExFVL variable: %d.",
                           variableId);
}

void QVXExFVLEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid ExFVL variable: %d.",
                     variableId, value);
}
