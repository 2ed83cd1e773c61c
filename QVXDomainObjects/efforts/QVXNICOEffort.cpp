#include "QVXNICOEffort.h"

QVXNICOEffort::QVXNICOEffort()
{
    SetTestType(PF_TEST_TYPE_NICO);
    QVXNICOEffort::Clear();
}

void QVXNICOEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_NICO);
}

double QVXNICOEffort::Values::*QVXNICOEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 207:
        return &Values::HgbGmL;
    case 247:
        return &Values::Qt;
    case 248:
        return &Values::SV;
    case 249:
        return &Values::QtIndex;
    case 250:
        return &Values::SVIndex;
    case 251:
        return &Values::FeqCO2;
    case 252:
        return &Values::PredQT;
    case 253:
        return &Values::Correlation;
    case 254:
        return &Values::MeanRR;
    case 255:
        return &Values::SdRR;
    case 256:
        return &Values::PvCO2;
    case 257:
        return &Values::CvaCO2;
    case 258:
        return &Values::VO2;
    case 259:
        return &Values::VCO2;
    case 260:
        return &Values::HR;
    case 261:
        return &Values::PetCO2;
    case 262:
        return &Values::Vt;
    case 263:
        return &Values::HgB;
    case 264:
        return &Values::SaO2;
    case 265:
        return &Values::Watts;
    case 266:
        return &Values::DO2;
    case 267:
        return &Values::PeqCO2;
    case 268:
        return &Values::CavO2;
    case 269:
        return &Values::NICO;
    case 270:
        return &Values::CaO2;
    case 271:
        return &Values::CvO2;
    case 272:
        return &Values::VO2DO2;
    case 273:
        return &Values::VO2PkVO2;
    case 274:
        return &Values::WorkPkWork;
    case 275:
        return &Values::VO2ExtrapPkVO2;
    case 290:
        return &Values::PaCO2_est;
    case 291:
        return &Values::ElapsedTime;
    case 292:
        return &Values::Corrections;
    default:
        return nullptr;
    }
}

double QVXNICOEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid NICO variable: %d.",
                           variableId);
}

void QVXNICOEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid NICO variable: %d.",
                     variableId, value);
}
