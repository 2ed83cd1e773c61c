/*
 * Keeps the MVV results in separate members and maps variable ids to them in one lookup,
 * FindVariable, which the getter and the setter share. An id without a member is reported; reading
 * it gives 0.0 and writing it changes nothing.
 */
#include "QVXMVVEffort.h"

#include "QVXAssert.h"

bool QVXMVVEffort::s_windowMethod = false;

QVXMVVEffort::QVXMVVEffort()
{
    Clear();
}

void QVXMVVEffort::Clear()
{
    QVXPFEffort::Clear();
    // Comes after the base reset, so the type is MVV whatever the base leaves there.
    SetTestType(PF_TEST_TYPE_MVV);
    m_maximalVoluntaryVentilation = 0.0;
    m_breathingRate = 0.0;
    m_tidalVolume = 0.0;
}

const double* QVXMVVEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case MVV:
        return &m_maximalVoluntaryVentilation;
    case RRMVV:
        return &m_breathingRate;
    case TVMVV:
        return &m_tidalVolume;
    default:
        return nullptr;
    }
}

double QVXMVVEffort::GetVariable(int variableId) const
{
    const double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid MVV variable: %d.", variableId);
        return 0.0;
    }
    return *variable;
}

void QVXMVVEffort::SetVariable(int variableId, double value)
{
    double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid MVV variable: %d.", variableId);
        return;
    }
    *variable = value;
}

void QVXMVVEffort::SetCalcMethod(bool windowMethod)
{
    s_windowMethod = windowMethod;
}
