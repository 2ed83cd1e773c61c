/*
 * Resets, copies and tracks changes of an author selection, which embeds a whole author record
 * rather than referring to one.
 */
#include "QVXPredSelectedAuthor.h"

QVXPredSelectedAuthor::QVXPredSelectedAuthor()
{
    Clear();
}

// Leaves out the base class assignment on purpose, which is what keeps the target's flags. Being
// written by hand, it needs a line for each new member, or assignment would silently drop that
// value.
QVXPredSelectedAuthor& QVXPredSelectedAuthor::operator=(const QVXPredSelectedAuthor& other)
{
    m_author = other.m_author;
    m_key = other.m_key;
    m_variableId = other.m_variableId;
    m_equationType = other.m_equationType;
    m_sex = other.m_sex;
    m_ageBand = other.m_ageBand;
    m_caucasian = other.m_caucasian;
    m_black = other.m_black;
    m_hispanic = other.m_hispanic;
    m_asian = other.m_asian;
    return *this;
}

void QVXPredSelectedAuthor::Clear()
{
    m_author.Clear();
    m_key.Clear();
    m_variableId = 0;
    m_equationType = 0;
    m_ageBand = Pediatric;
    m_sex = Male;
    m_caucasian.clear();
    m_black.clear();
    m_hispanic.clear();
    m_asian.clear();
    QVXDomainObject::Clear();
}

bool QVXPredSelectedAuthor::IsModified() const
{
    return QVXDomainObject::IsModified() || m_author.IsModified();
}
