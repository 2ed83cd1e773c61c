/*
 * Resets a site together with its workstations, and lets the workstations count in the site's
 * modified state.
 */
#include "QVXSite.h"

QVXSite::QVXSite()
{
    Clear();
}

void QVXSite::Clear()
{
    // A text member added to the class must join this list, or Clear leaves its old value.
    for (std::string* text :
         {&m_siteName, &m_siteDivision, &m_siteAddress, &m_siteCity, &m_siteState, &m_siteZipCode,
          &m_siteCountry, &m_siteTelephone1, &m_siteTelephone2, &m_siteFax, &m_siteEMail, &m_CCOWUserSuffix,
          &m_CCOWPatientSuffix, &m_CCOWEncounterSuffix})
        text->clear();
    m_workstations.Clear();
    m_key.Clear();
    QVXDomainObject::Clear();
}

bool QVXSite::Validate(QVXValidationError& error) const
{
    if (m_siteName.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    return true;
}

bool QVXSite::IsModified() const
{
    return QVXDomainObject::IsModified() || m_workstations.IsModified();
}
