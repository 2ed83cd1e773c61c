/*
 * Keeps a site's texts and key as plain values next to the collection of its workstations, which
 * the site holds as a member. The accessors read and assign without any check; Validate is what
 * tells a usable site from one without a name. A change reaches IsModified by two routes, the flag
 * in the base class and the collection's own answer.
 */
#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"
#include "QVXWorkstationsCollection.h"

#include <cstdint>
#include <string>

// A clinic or laboratory: its name, address and contact data, the suffixes
// it uses in CCOW context links, and the workstations registered to it.
class QVXSite : public QVXDomainObject
{
public:
    // Validation codes.
    static constexpr int32_t NameMissing = 1;

    QVXSite();
    // Copying goes member by member after the base part, so the workstations are copied in the way
    // their collection defines.
    QVXSite(const QVXSite& other) = default;
    QVXSite& operator=(const QVXSite& other) = default;
    ~QVXSite() override = default;

    // Empty texts and key, no workstations.
    void Clear() override;
    // A site needs a name.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, or a change in the workstations.
    bool IsModified() const override;

    // Hands out the member itself: a change made through it alters this site, and whether
    // IsModified then shows it depends on what the collection reports. The reference must not
    // outlive the site.
    QVXWorkstationsCollection& GetWorkstations() { return m_workstations; }
    const QVXWorkstationsCollection& GetWorkstations() const { return m_workstations; }

    const std::string& GetSiteName() const { return m_siteName; }
    // Like the other text setters, this only assigns: the text is neither trimmed nor checked, and
    // the site's modified flag is not raised here.
    void SetSiteName(const std::string& text) { m_siteName = text; }
    const std::string& GetSiteDivision() const { return m_siteDivision; }
    void SetSiteDivision(const std::string& text) { m_siteDivision = text; }
    const std::string& GetSiteAddress() const { return m_siteAddress; }
    void SetSiteAddress(const std::string& text) { m_siteAddress = text; }
    const std::string& GetSiteCity() const { return m_siteCity; }
    void SetSiteCity(const std::string& text) { m_siteCity = text; }
    const std::string& GetSiteState() const { return m_siteState; }
    void SetSiteState(const std::string& text) { m_siteState = text; }
    const std::string& GetSiteZipCode() const { return m_siteZipCode; }
    void SetSiteZipCode(const std::string& text) { m_siteZipCode = text; }
    const std::string& GetSiteCountry() const { return m_siteCountry; }
    void SetSiteCountry(const std::string& text) { m_siteCountry = text; }
    const std::string& GetSiteTelephone1() const { return m_siteTelephone1; }
    void SetSiteTelephone1(const std::string& text) { m_siteTelephone1 = text; }
    const std::string& GetSiteTelephone2() const { return m_siteTelephone2; }
    void SetSiteTelephone2(const std::string& text) { m_siteTelephone2 = text; }
    const std::string& GetSiteFax() const { return m_siteFax; }
    void SetSiteFax(const std::string& text) { m_siteFax = text; }
    const std::string& GetSiteEMail() const { return m_siteEMail; }
    void SetSiteEMail(const std::string& text) { m_siteEMail = text; }
    // The three suffixes are independent of each other and may stay empty, since Validate looks at
    // the site name alone.
    const std::string& GetCCOWUserSuffix() const { return m_CCOWUserSuffix; }
    void SetCCOWUserSuffix(const std::string& text) { m_CCOWUserSuffix = text; }
    const std::string& GetCCOWPatientSuffix() const { return m_CCOWPatientSuffix; }
    void SetCCOWPatientSuffix(const std::string& text) { m_CCOWPatientSuffix = text; }
    const std::string& GetCCOWEncounterSuffix() const { return m_CCOWEncounterSuffix; }
    void SetCCOWEncounterSuffix(const std::string& text) { m_CCOWEncounterSuffix = text; }

    // Lets a caller change the key in place, where SetKey replaces it whole.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

private:
    QVXWorkstationsCollection m_workstations;
    std::string m_siteName;
    std::string m_siteDivision;
    std::string m_siteAddress;
    std::string m_siteCity;
    std::string m_siteState;
    std::string m_siteZipCode;
    std::string m_siteCountry;
    std::string m_siteTelephone1;
    std::string m_siteTelephone2;
    std::string m_siteFax;
    std::string m_siteEMail;
    std::string m_CCOWUserSuffix;
    std::string m_CCOWPatientSuffix;
    std::string m_CCOWEncounterSuffix;
    QVXStoreKey m_key;
};
