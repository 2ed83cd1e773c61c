/*
 * Resets the record, its 24 equations included, and answers every change query with false,
 * whatever was set.
 */
#include "QVXPredVariable.h"

QVXPredVariable::QVXPredVariable()
{
    Clear();
}

void QVXPredVariable::Clear()
{
    m_variableId = 0;
    m_variableType = 0;
    m_authorKey.Clear();
    for (std::string& equation : m_equations)
        equation.clear();
    QVXDomainObject::Clear();
}

bool QVXPredVariable::IsModified() const
{
    return false;
}
