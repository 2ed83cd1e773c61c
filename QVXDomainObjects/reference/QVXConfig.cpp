/*
 * Brings a settings block to its unlocked, empty state, both at construction and on reuse.
 */
#include "QVXConfig.h"

QVXConfig::QVXConfig()
{
    Clear();
}

void QVXConfig::Clear()
{
    m_key.Clear();
    m_name.clear();
    m_type = 0;
    m_version = 0;
    m_data.Free();
    m_locked = false;
    QVXDomainObject::Clear();
}
