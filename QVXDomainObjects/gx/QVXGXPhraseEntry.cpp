/*
 * Starts and clears a phrase without text or key.
 */
#include "QVXGXPhraseEntry.h"

QVXGXPhraseEntry::QVXGXPhraseEntry()
{
    Clear();
}

void QVXGXPhraseEntry::Clear()
{
    m_description.clear();
    m_key.Clear();
    QVXDomainObject::Clear();
}
