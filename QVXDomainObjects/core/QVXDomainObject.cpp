/*
 * Keeps the two flags that steer storing, modified and exists. The setters change one flag and
 * leave the other alone; Clear, MarkAsNew and copying write both.
 */
#include "QVXDomainObject.h"

QVXDomainObject::QVXDomainObject()
{
    // While the base is being constructed this call reaches the base Clear, not an override,
    // because the derived members do not exist yet.
    Clear();
}

QVXDomainObject::QVXDomainObject(const QVXDomainObject& other)
    : m_modified(other.m_modified), m_exists(other.m_exists)
{
}

QVXDomainObject& QVXDomainObject::operator=(const QVXDomainObject& other)
{
    m_modified = other.m_modified;
    m_exists = other.m_exists;
    return *this;
}

void QVXDomainObject::Clear()
{
    m_modified = false;
    m_exists = false;
}

bool QVXDomainObject::Validate(QVXValidationError&) const
{
    return true;
}

bool QVXDomainObject::IsModified() const
{
    return m_modified;
}

void QVXDomainObject::SetModified(bool modified)
{
    m_modified = modified;
}

bool QVXDomainObject::Exists() const
{
    return m_exists;
}

void QVXDomainObject::SetExists(bool exists)
{
    m_exists = exists;
}

void QVXDomainObject::MarkAsNew()
{
    m_modified = true;
    m_exists = false;
}
