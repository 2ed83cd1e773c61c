/*
 * Stores its results in one Values struct and translates variable ids into pointers to members of
 * it, which the getter and the setter both apply to m_values. An unknown id is reported and has no
 * other effect than a 0.0 from the getter.
 */
#include "QVXStrapRawEffort.h"

#include "QVXAssert.h"

QVXStrapRawEffort::QVXStrapRawEffort()
{
    SetTestType(PF_TEST_TYPE_StrapRaw);
    QVXStrapRawEffort::Clear();
}

void QVXStrapRawEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_StrapRaw);
}

// The result names a field, not an address in an object, so the const getter and the setter can
// share it without a cast.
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
    double Values::*variable = VariableMember(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid Strap variable: %d.", variableId);
        return 0.0;
    }
    return m_values.*variable;
}

void QVXStrapRawEffort::SetVariable(int variableId, double value)
{
    double Values::*variable = VariableMember(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid Strap variable: %d.", variableId);
        return;
    }
    m_values.*variable = value;
}

bool QVXStrapRawEffort::IsSelected() const
{
    // Selection uses index 0 of the base; SetSelected must keep to the same index.
    return QVXPFEffort::IsSelected(0);
}

void QVXStrapRawEffort::SetSelected(bool selected)
{
    QVXPFEffort::SetSelected(selected, 0);
}
