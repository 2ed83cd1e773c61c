#include "QVXPatientFile.h"

QVXPatientFile::QVXPatientFile()
{
    Clear();
}

void QVXPatientFile::Clear()
{
    m_key.Clear();
    m_patient.Clear();
    m_visits.Clear();
    m_patientIDNumber.clear();
    QVXDomainObject::Clear();
}

bool QVXPatientFile::Validate(QVXValidationError& error) const
{
    if (!IsModified())
        return true;
    if (!m_patient.Validate(error))
        return false;
    return m_visits.Validate(error);
}

bool QVXPatientFile::IsModified() const
{
    return m_patient.IsModified() || m_visits.IsModified();
}

void QVXPatientFile::MarkAsNew()
{
    SetModified(true);
    SetExists(false);
    m_patient.MarkAsNew();
    // Every visit: a whole file stored as new must insert all of them. The
    // visits collection's own rule marks only its first.
    m_visits.QVXCollection::MarkAsNew();
}
