/*
 * Provides the visit lists for reports and review, the staff, site and review-status lists, the
 * graph images of the current visit and the settings of the logged-in staff member. A visit list
 * is loaded into m_patientDataStore first and then read entry by entry. The staff, site and status
 * lists are loaded by their count methods, so the count must be asked for before the entries.
 * Images and settings go into an array the caller has already sized, with the length taken from
 * the matching size method.
 */
#include "CQVXExCalc.h"

#include "QVXExCalcSession.h"

#include "QVXPatientFile.h"
#include "QVXVisit.h"
#include "QVXVisitListFilter.h"

#include <algorithm>

namespace
{
constexpr int32_t auditReviewSettingsStored = 43;
constexpr int32_t auditReviewSettingsChanged = 44;

// A last name the review list filters by: 1 to 30 characters, with a blank,
// a hyphen and an apostrophe each at most once.
bool IsLastNameCriterion(const std::string& name)
{
    if (name.empty() || name.size() > 30)
        return false;
    // Each mark is counted by itself: "O'Neil-Van Dyke" has one of each and passes, "Van der Berg"
    // has two blanks and does not.
    for (char mark : {' ', '-', '\''})
    {
        if (std::count(name.begin(), name.end(), mark) > 1)
            return false;
    }
    return true;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
bool HasGUIDForm(const std::string& text)
{
    // The length is tested first, so the fixed positions exist when they are read. After the brace
    // at 0 come eight characters, which puts the first hyphen at 9, and groups of four put the
    // others at 14, 19 and 24. The characters between are not looked at.
    return text.size() == 38 && text.front() == '{' && text.back() == '}' && text[9] == '-' &&
           text[14] == '-' && text[19] == '-' && text[24] == '-';
}

// A valid date other than the automation date 0 (30 December 1899, 00:00).
bool IsDateCriterion(const QVXOleDateTime& date)
{
    return date.GetStatus() == QVXOleDateTime::Status::Valid && date != QVXOleDateTime(1899, 12, 30, 0, 0, 0);
}

// Copies the blob into the caller's array as far as the array reaches.
void CopyInto(const QVXBlobData& blob, std::vector<uint8_t>& target)
{
    // The shorter length decides: 500 bytes into an array of 200 copy 200, while an array of 800
    // keeps its last 300 bytes as they were.
    const size_t count = std::min<size_t>(blob.GetLength(), target.size());
    // With an empty blob or array there is nothing to copy, and the blob is not locked.
    if (count > 0)
        std::copy_n(blob.Lock(), count, target.begin());
}
} // namespace

// Common frame of both visit-list loads: rights first, then the database, then the load itself,
// which may therefore count on an open database. If opening or loading fails, *lCount keeps the
// caller's value.
HRESULT CQVXExCalc::RunVisitListLoad(int32_t* lCount, const std::function<int()>& load)
{
    if (lCount == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *lCount = 0;
        return E_ACCESSDENIED;
    }
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    const int count = load();
    // A negative number is the loader's sign of failure; 0 is a valid, empty list.
    if (count < 0)
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    *lCount = count;
    return S_OK;
}

HRESULT CQVXExCalc::LoadReportsVisitList(const QVXVisitListFilter& filter, int32_t* lCount)
{
    // Capturing by reference is sound because RunVisitListLoad calls the function before it
    // returns and does not keep it.
    return RunVisitListLoad(lCount, [&] { return m_patientDataStore.LoadReportsVisitList(filter); });
}

// Reads from the list held in m_patientDataStore, so LoadReportsVisitList has to run first.
HRESULT CQVXExCalc::GetReportsVisitListEntry(int32_t nIndex, std::string* bstrPatientID,
                                             std::string* bstrPatientGUID, std::string* bstrLastName,
                                             std::string* strFirstName, QVXOleDateTime* visitDate,
                                             int32_t* lVisitID)
{
    if (bstrPatientID == nullptr || bstrPatientGUID == nullptr || bstrLastName == nullptr ||
        strFirstName == nullptr || visitDate == nullptr || lVisitID == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_patientDataStore.GetReportsVisitListEntry(nIndex, *bstrPatientID, *bstrPatientGUID, *bstrLastName,
                                                *strFirstName, *visitDate, *lVisitID);
    return S_OK;
}

// A name, GUID or date that fails its check is left out of the filter instead of being reported,
// so the list becomes wider and the call does not fail.
HRESULT CQVXExCalc::LoadTessalyVisitList(const std::string& bstrLastName, const QVXOleDateTime& fromDate,
                                         const QVXOleDateTime& toDate, int32_t nReviewStatusID,
                                         const std::string& physicianGUID, const std::string& technicianGUID,
                                         const std::string& siteGUID, int32_t* lCount)
{
    QVXVisitListFilter filter;
    if (IsLastNameCriterion(bstrLastName))
        filter.patientLastName = bstrLastName;
    // Negative status numbers are raised to 0, so -1 filters just as 0 does.
    filter.reviewStatusID = std::max(nReviewStatusID, 0);
    if (HasGUIDForm(technicianGUID))
        filter.technicianGUID = technicianGUID;
    if (HasGUIDForm(physicianGUID))
        filter.physicianGUID = physicianGUID;
    if (HasGUIDForm(siteGUID))
        filter.siteGUID = siteGUID;
    // The start is taken as given, with its time of day. The end moves on by 86400 seconds: 5
    // March 00:00 becomes 6 March 00:00, which takes in the whole of the 5th.
    if (IsDateCriterion(fromDate))
        filter.visitFrom = fromDate;
    // Through the end of the day named: up to midnight of the next one.
    if (IsDateCriterion(toDate))
        filter.visitTo = toDate.SecondsLater(24 * 60 * 60);
    return RunVisitListLoad(lCount, [&] { return m_patientDataStore.LoadTessalyVisitList(filter); });
}

HRESULT CQVXExCalc::GetTessalyVisitListEntry(int32_t nIndex, std::string* bstrLastName,
                                             std::string* bstrFirstName, std::string* bstrPatientID,
                                             QVXOleDateTime* visitDate, int32_t* lReviewStatusID,
                                             std::string* bstrTechGUID, std::string* bstrDoctor1GUID,
                                             std::string* bstrDoctor2GUID, std::string* bstrDoctor3GUID,
                                             std::string* bstrSiteGUID, int32_t* lVisitID,
                                             std::string* bstrPatientGUID)
{
    // The pointers are turned into references for the store below, so each of them has to be
    // valid.
    if (bstrLastName == nullptr || bstrFirstName == nullptr || bstrPatientID == nullptr ||
        visitDate == nullptr || lReviewStatusID == nullptr || bstrTechGUID == nullptr ||
        bstrDoctor1GUID == nullptr || bstrDoctor2GUID == nullptr || bstrDoctor3GUID == nullptr ||
        bstrSiteGUID == nullptr || lVisitID == nullptr || bstrPatientGUID == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_patientDataStore.GetTessalyVisitListEntry(
        nIndex, *bstrLastName, *bstrFirstName, *bstrPatientID, *visitDate, *lReviewStatusID, *bstrTechGUID,
        *bstrDoctor1GUID, *bstrDoctor2GUID, *bstrDoctor3GUID, *bstrSiteGUID, *lVisitID, *bstrPatientGUID);
    return S_OK;
}

// Loads the list when Exists() says it is not there yet; after that the count comes from memory
// without a database call. The three count methods below share it for their own collections.
template <typename Collection> HRESULT CQVXExCalc::CountLoadedOnce(Collection& collection, int32_t* nCount)
{
    if (nCount == nullptr)
        return E_POINTER;
    if (!collection.Exists())
    {
        // Starts from an empty collection, so entries of an earlier failed load are not counted.
        collection.Clear();
        if (HRESULT result = OpenedDatabase(); FAILED(result))
            return result;
        if (m_patientDataStore.Load(&collection) != DS_LOAD_SUCCESS)
            return ReportError(EXCALC_ERR_OPEN_DATABASE);
    }
    *nCount = collection.GetCount();
    return S_OK;
}

HRESULT CQVXExCalc::GetStaffCount(int32_t* nCount)
{
    return CountLoadedOnce(m_staffList, nCount);
}

HRESULT CQVXExCalc::GetSiteCount(int32_t* nCount)
{
    return CountLoadedOnce(m_siteList, nCount);
}

HRESULT CQVXExCalc::GetReviewStatusCount(int32_t* nCount)
{
    return CountLoadedOnce(m_reviewStatusList, nCount);
}

// Does not load anything: GetStaffCount must have filled the list. An index outside it returns
// success and leaves the outputs unchanged, so callers keep to indexes below the count.
HRESULT CQVXExCalc::GetStaff(int32_t nIndex, std::string* lastName, std::string* firstName, std::string* guid,
                             int32_t* nType)
{
    if (lastName == nullptr || firstName == nullptr || guid == nullptr || nType == nullptr)
        return E_POINTER;
    if (nIndex < 0 || nIndex >= m_staffList.GetCount())
        return S_OK;
    const QVXStaff& member = *m_staffList.GetItemAs(nIndex);
    *lastName = member.GetLastName();
    *firstName = member.GetFirstName();
    *guid = member.GetKey().GetKey();
    *nType = member.GetStaffType();
    return S_OK;
}

// Relies on GetSiteCount in the same way, with the same silent answer to an index out of range.
HRESULT CQVXExCalc::GetSite(int32_t nIndex, std::string* name, std::string* guid)
{
    if (name == nullptr || guid == nullptr)
        return E_POINTER;
    if (nIndex < 0 || nIndex >= m_siteList.GetCount())
        return S_OK;
    const QVXSite& site = *m_siteList.GetItemAs(nIndex);
    *name = site.GetSiteName();
    *guid = site.GetKey().GetKey();
    return S_OK;
}

// Needs GetReviewStatusCount first; nID receives the status's own identifier, which need not equal
// its index.
HRESULT CQVXExCalc::GetReviewStatus(int32_t nIndex, std::string* desc, int32_t* nID)
{
    if (desc == nullptr || nID == nullptr)
        return E_POINTER;
    if (nIndex < 0 || nIndex >= m_reviewStatusList.GetCount())
        return S_OK;
    const QVXReviewStatus& status = *m_reviewStatusList.GetItemAs(nIndex);
    *desc = status.GetDescription();
    *nID = status.GetIdentifier();
    return S_OK;
}

HRESULT CQVXExCalc::GetGraphImagesBlob(std::vector<uint8_t>* b)
{
    if (b == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    // The array is not resized: an empty one receives nothing and the call still succeeds, so the
    // caller sizes it beforehand.
    CopyInto(visit->GetGraphs(), *b);
    return S_OK;
}

// Gives the full stored length, which is the array size GetGraphImagesBlob needs to deliver
// everything.
HRESULT CQVXExCalc::GetGraphImagesBlobSize(int32_t* lSize)
{
    if (lSize == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *lSize = 0;
        return E_ACCESSDENIED;
    }
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    *lSize = static_cast<int32_t>(visit->GetGraphs().GetLength());
    return S_OK;
}

// Reads the member record held in the session, not the database, so settings passed to
// StoreTessalyConfig show up here at once.
HRESULT CQVXExCalc::GetTessalyConfig(std::vector<uint8_t>* b)
{
    if (b == nullptr)
        return E_POINTER;
    CopyInto(m_session.LoggedInStaff.GetTessalyConfig(), *b);
    return S_OK;
}

HRESULT CQVXExCalc::GetTessalyConfigSize(int32_t* lSize)
{
    if (lSize == nullptr)
        return E_POINTER;
    *lSize = static_cast<int32_t>(m_session.LoggedInStaff.GetTessalyConfig().GetLength());
    return S_OK;
}

// Negative sizes are raised to 0 before the cast, since -1 as a size_t would be huge and the
// minimum would then pick the whole array. A size of 100 with an array of 60 bytes stores 60.
HRESULT CQVXExCalc::StoreTessalyConfig(int32_t lSize, const std::vector<uint8_t>& v)
{
    // Never more than the caller's array holds.
    const size_t size = std::min<size_t>(static_cast<size_t>(std::max(lSize, 0)), v.size());
    QVXStaff& member = m_session.LoggedInStaff;
    QVXBlobData config;
    config.SetData(v.data(), static_cast<uint32_t>(size));
    // The session's record is updated first because the store call below takes the settings from
    // that record.
    member.SetTessalyConfig(config);
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    // Only the settings: the rest of the record held since login may be
    // out of date (a member made inactive meanwhile stays inactive).
    if (m_patientDataStore.StoreTessalyConfig(&member) != DS_STORE_SUCCESS)
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    // Reached after a successful store, so a failed one leaves no audit entry. The two entries
    // differ in type and in their number, 0 and 1.
    AppendAuditRecord(auditReviewSettingsStored, m_session.ApplicationID, 0, std::string());
    AppendAuditRecord(auditReviewSettingsChanged, m_session.ApplicationID, 1, std::string());
    return S_OK;
}
