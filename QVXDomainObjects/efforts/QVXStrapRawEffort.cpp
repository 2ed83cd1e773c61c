/*
 * Stores the strap airway-resistance results and their trace, with reads and writes both finding
 * their value through one id-to-member mapping.
 */
#include "QVXStrapRawEffort.h"

QVXStrapRawEffort::QVXStrapRawEffort()
{
    SetTestType(PF_TEST_TYPE_StrapRaw);
    QVXStrapRawEffort::Clear();
}

void QVXStrapRawEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    m_sourceData.Clear();
    // Repeated after the base's Clear, so the type holds whatever that resets.
    SetTestType(PF_TEST_TYPE_StrapRaw);
}

// Returns a pointer to member, not an address, so one switch serves both const reads and writes:
// 46 selects Raw in whichever Values it is applied to.
double QVXStrapRawEffort::Values::*QVXStrapRawEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 46:
        return &Values::Raw;
    case 47:
        return &Values::Gaw;
    case 51:
        return &Values::sRaw;
    case 88:
        return &Values::sGaw;
    case 297:
        return &Values::PantFreqRawStrap;
    default:
        return nullptr;
    }
}

double QVXStrapRawEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                           variableId);
}

void QVXStrapRawEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                     variableId, value);
}

bool QVXStrapRawEffort::IsSelected() const
{
    return QVXPFEffort::IsSelected(0);
}

void QVXStrapRawEffort::SetSelected(bool selected)
{
    QVXPFEffort::SetSelected(selected, 0);
}
