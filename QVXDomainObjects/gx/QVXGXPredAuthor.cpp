/*
 * Ties an author to its equations, so clearing, validating and asking for changes cover both.
 */
#include "QVXGXPredAuthor.h"

QVXGXPredAuthor::QVXGXPredAuthor()
{
    Clear();
}

void QVXGXPredAuthor::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_locked = false;
    m_variables.Clear();
    QVXDomainObject::Clear();
}

bool QVXGXPredAuthor::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    // Reached only with a name, so a missing name hides equation errors.
    return m_variables.Validate(error);
}

bool QVXGXPredAuthor::IsModified() const
{
    return QVXDomainObject::IsModified() || m_variables.IsModified();
}
