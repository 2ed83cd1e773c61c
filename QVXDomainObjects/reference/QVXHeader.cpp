/*
 * Resets a report header, checks it and reports changes, counting its fields as part of it.
 * Validation stops at the first failure, so the error describes one problem only.
 */
#include "QVXHeader.h"

QVXHeader::QVXHeader()
{
    Clear();
}

void QVXHeader::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_headerType = 0;
    m_fields.Clear();
    QVXDomainObject::Clear();
}

bool QVXHeader::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    // Checked here because the fields collection's own rule accepts an empty set.
    if (m_fields.GetCount() == 0)
    {
        error.errorCode = FieldsMissing;
        return false;
    }
    return m_fields.Validate(error);
}

bool QVXHeader::IsModified() const
{
    return QVXDomainObject::IsModified() || m_fields.IsModified();
}
