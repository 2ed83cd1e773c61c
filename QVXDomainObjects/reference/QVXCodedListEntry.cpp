/*
 * Starts, resets and checks the data that coded lists share; derived entries default-construct
 * through the constructor here, whose Clear call runs this class's version and not an override.
 */
#include "QVXCodedListEntry.h"

QVXCodedListEntry::QVXCodedListEntry()
{
    Clear();
}

void QVXCodedListEntry::Clear()
{
    m_id = 0;
    m_code.clear();
    m_description.clear();
    QVXDomainObject::Clear();
}

bool QVXCodedListEntry::Validate(QVXValidationError& error) const
{
    // One code covers both texts, so the caller can't tell which is empty; a blank space counts as
    // filled.
    if (m_code.empty() || m_description.empty())
    {
        error.errorCode = CodeOrDescriptionMissing;
        return false;
    }
    return true;
}
