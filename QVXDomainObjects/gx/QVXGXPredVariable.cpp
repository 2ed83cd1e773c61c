/*
 * Holds eight equation texts for one variable, which start empty, and answers false to change
 * queries whatever the base class's flag says.
 */
#include "QVXGXPredVariable.h"

QVXGXPredVariable::QVXGXPredVariable()
{
    Clear();
}

void QVXGXPredVariable::Clear()
{
    m_GXVariableId = 0;
    m_key.Clear();
    m_malePediatric.clear();
    m_maleSenior.clear();
    m_maleAdult.clear();
    m_maleObese.clear();
    m_femalePediatric.clear();
    m_femaleSenior.clear();
    m_femaleAdult.clear();
    m_femaleObese.clear();
    QVXDomainObject::Clear();
}

bool QVXGXPredVariable::IsModified() const
{
    return false;
}
