/*
 * Keeps the SVC results and maps variable ids to them through FindVariable, so reading and writing
 * accept exactly the same ids. An unknown id is reported, reads as 0.0 and changes nothing when
 * written.
 */
#include "QVXSVCEffort.h"

#include "QVXAssert.h"

bool QVXSVCEffort::s_autoSelection = false;

QVXSVCEffort::QVXSVCEffort()
{
    Clear();
}

void QVXSVCEffort::Clear()
{
    QVXPFEffort::Clear();
    m_vitalCapacity = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    // This value has no id in FindVariable, so GetVariable and SetVariable do not reach it; ICSVC
    // stands for m_inspiratoryCapacity alone.
    m_autoInspiratoryCapacity = 0.0;
    m_sourceTestType = PF_TEST_TYPE_SVC;
    SetTestType(PF_TEST_TYPE_SVC);
}

const double* QVXSVCEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case VCSVC:
        return &m_vitalCapacity;
    case ICSVC:
        return &m_inspiratoryCapacity;
    case ERVSVC:
        return &m_expiratoryReserveVolume;
    default:
        return nullptr;
    }
}

double QVXSVCEffort::GetVariable(int variableId) const
{
    const double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid SVC variable: %d.", variableId);
        return 0.0;
    }
    return *variable;
}

void QVXSVCEffort::SetVariable(int variableId, double value)
{
    double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid SVC variable: %d.", variableId);
        return;
    }
    *variable = value;
}

void QVXSVCEffort::SetCalcOption(bool on)
{
    s_autoSelection = on;
}
