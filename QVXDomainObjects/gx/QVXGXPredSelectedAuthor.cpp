/*
 * Keeps one author choice; clearing empties the embedded author too, and a change in that author
 * counts as a change here.
 */
#include "QVXGXPredSelectedAuthor.h"

QVXGXPredSelectedAuthor::QVXGXPredSelectedAuthor()
{
    Clear();
}

void QVXGXPredSelectedAuthor::Clear()
{
    m_author.Clear();
    m_key.Clear();
    m_GXVariableId = 0;
    m_sex = Male;
    m_group = Pediatric;
    m_equation.clear();
    QVXDomainObject::Clear();
}

bool QVXGXPredSelectedAuthor::IsModified() const
{
    return QVXDomainObject::IsModified() || m_author.IsModified();
}
