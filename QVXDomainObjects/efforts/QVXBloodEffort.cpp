#include "QVXBloodEffort.h"

#include "QVXAssert.h"

QVXBloodEffort::QVXBloodEffort()
{
    SetTestType(PF_TEST_TYPE_Blood);
    QVXBloodEffort::Clear();
}

void QVXBloodEffort::Clear()
{
    QVXPFEffort::Clear();
    SetEffortManual(true);
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_Blood);
}

double QVXBloodEffort::Values::*QVXBloodEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 152:
        return &Values::FIO2;
    case 153:
        return &Values::PaO2;
    case 154:
        return &Values::PaCO2;
    case 155:
        return &Values::pH;
    case 156:
        return &Values::Hgb;
    case 158:
        return &Values::BaseExcess;
    case 159:
        return &Values::SvO2;
    case 160:
        return &Values::CaO2;
    case 161:
        return &Values::PAaO2;
    case 162:
        return &Values::MetHb;
    case 163:
        return &Values::COHb;
    case 164:
        return &Values::Temperature;
    case 165:
        return &Values::SaO2;
    case 166:
        return &Values::QspQt;
    case 167:
        return &Values::HCO3;
    case 168:
        return &Values::PAO2Alv;
    case 170:
        return &Values::HCT;
    case 198:
        return &Values::HgbGmL;
    case 219:
        return &Values::CvaCO2;
    case 220:
        return &Values::HgbFX;
    case 221:
        return &Values::CavO2;
    case 222:
        return &Values::PavO2;
    case 234:
        return &Values::PvO2;
    case 235:
        return &Values::vpH;
    case 236:
        return &Values::CvP;
    case 237:
        return &Values::Lactate;
    case 239:
        return &Values::PvCO2;
    case 240:
        return &Values::CvO2;
    default:
        return nullptr;
    }
}

bool QVXBloodEffort::Values::*QVXBloodEffort::ManualFlag(int variableId)
{
    switch (variableId)
    {
    case 158:
        return &Values::BaseExcessManual;
    case 159:
        return &Values::SvO2Manual;
    case 160:
        return &Values::CaO2Manual;
    case 165:
        return &Values::SaO2Manual;
    case 166:
        return &Values::QspQtManual;
    case 167:
        return &Values::HCO3Manual;
    case 168:
        return &Values::PAO2AlvManual;
    case 240:
        return &Values::CvO2Manual;
    default:
        return nullptr;
    }
}

double QVXBloodEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid blood variable: %d.",
                           variableId);
}

void QVXBloodEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid blood variable: %d.",
                     variableId, value);
}

void QVXBloodEffort::SetVariableManual(int variableId, bool manual)
{
    bool Values::*flag = ManualFlag(variableId);
    if (flag != nullptr)
    {
        m_values.*flag = manual;
        return;
    }
    if (!manual)
        QVX_REPORT("Variable: %d not manually entered.", variableId);
}

bool QVXBloodEffort::IsVariableManual(int variableId) const
{
    bool Values::*flag = ManualFlag(variableId);
    return flag == nullptr || m_values.*flag;
}
