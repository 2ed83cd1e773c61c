/*
 * Resets, validates and tracks changes of an equation author together with its equations. The name
 * is checked first, so an unnamed author fails before its equations are looked at.
 */
#include "QVXPredAuthor.h"

QVXPredAuthor::QVXPredAuthor()
{
    Clear();
}

void QVXPredAuthor::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_ignoreRace = true;
    m_unitsAreSI = true;
    m_locked = false;
    m_variables.Clear();
    QVXDomainObject::Clear();
}

bool QVXPredAuthor::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    return m_variables.Validate(error);
}

// An edited equation alone makes the author count as modified.
bool QVXPredAuthor::IsModified() const
{
    return QVXDomainObject::IsModified() || m_variables.IsModified();
}
