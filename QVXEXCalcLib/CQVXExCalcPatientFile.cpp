/*
 * Keeps the current patient file and its current visit, and drops what was derived from them when
 * they change. The file is either the object's own, filled from the data store by patient key or
 * number, or a client's, attached and later detached. A visit becomes current through
 * MakeVisitCurrent, which loads its test data unless a client's file is attached and then tells
 * the clients. For the review application, LoadPatientFile and SetCurrentVisit also write audit
 * records.
 */
#include "CQVXExCalc.h"

#include "QVXExCalcSession.h"

#include "QVXCalibrationRecord.h"
#include "QVXGXDerivedData.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"

namespace
{
constexpr const char* noPatientKey = "{00000000-0000-0000-0000-000000000000}";

// The visit's PatVisitID read as a decimal integer.
int32_t VisitNumber(const QVXVisit& visit)
{
    return visit.GetKey().GetLongKey();
}
} // namespace

HRESULT CQVXExCalc::HasVisitData(int32_t* b)
{
    if (b == nullptr)
        return E_POINTER;
    *b = m_hasVisitData ? 1 : 0;
    return S_OK;
}

HRESULT CQVXExCalc::LoadPatientFile(const std::string& strPatientGUID, int32_t bLoadUnconditionally)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    const bool review = m_session.ApplicationID == QVXExCalcSecurity::reviewAppID;
    if (review && m_currentPatientFile != nullptr)
    {
        // The records of the old visit and patient must be written before the file is cleared,
        // since their texts are read from it.
        if (const QVXVisit* visit = CurrentVisit())
            AppendAuditRecord(QVXExCalcSecurity::auditVisit, QVXExCalcSecurity::reviewAppID,
                              m_consultSaved ? 1 : 0, VisitDateTimeText(*visit));
        AppendAuditRecord(QVXExCalcSecurity::auditPatient, QVXExCalcSecurity::reviewAppID, 0,
                          m_currentPatientFile->GetPatient().GetIDNumber());
    }
    // Without a file a new one is made and loaded. Otherwise a matching key ends the call, unless
    // bLoadUnconditionally asks for a fresh read.
    if (m_currentPatientFile == nullptr)
        UseOwnPatientFile();
    else if (bLoadUnconditionally == 0 && m_currentPatientFile->GetKey().GetKey() == strPatientGUID)
        return S_OK;
    ReleasePatientFileViews();
    m_currentPatientFile->Clear();
    // The store is given only the file object, so the key of the wanted patient has to stand in
    // it, and is set after Clear. The text passed to ReloadPatientFile serves only the error
    // message.
    m_currentPatientFile->GetKey().SetKey(strPatientGUID);
    if (HRESULT result = ReloadPatientFile(strPatientGUID); FAILED(result))
        return result;
    if (review)
        AppendAuditRecord(auditPatientLoaded, QVXExCalcSecurity::reviewAppID, 0,
                          m_currentPatientFile->GetPatient().GetIDNumber());
    return S_OK;
}

HRESULT CQVXExCalc::LoadPatientFileByIDNum(const std::string& bstrPatientIDNum, int32_t bLoadUnconditionally)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    if (m_currentPatientFile == nullptr)
        UseOwnPatientFile();
    else if (bLoadUnconditionally == 0 && m_currentPatientFile->GetPatientIDNumber() == bstrPatientIDNum)
        return S_OK;
    ReleasePatientFileViews();
    m_currentPatientFile->Clear();
    m_currentPatientFile->SetPatientIDNumber(bstrPatientIDNum);
    // The data store reads no patient without a key, though it looks one up
    // by number when it has a number; a key that names nobody lets it.
    m_currentPatientFile->GetKey().SetKey(std::string(noPatientKey));
    return ReloadPatientFile(bstrPatientIDNum);
}

// The trend's derived data are initialized with pointers into the patient file, and m_trendVisits
// holds positions in its visit list. Both would be stale once the file changes, so call this
// before clearing or exchanging it, not after.
void CQVXExCalc::ReleasePatientFileViews()
{
    for (GXCalcSlot& slot : m_slots)
    {
        slot.computed = false;
        // A fresh object points nowhere; a removed slot stays removed.
        if (slot.derivedData != nullptr)
            slot.derivedData = std::make_unique<QVXGXDerivedData>();
    }
    m_trendVisits.clear();
    m_trendDerivedData.clear();
}

// Replacing m_ownPatientFile destroys the previous own file, hence the views go first.
// m_currentPatientFile is a plain pointer and owns nothing.
void CQVXExCalc::UseOwnPatientFile()
{
    ReleasePatientFileViews();
    m_ownPatientFile = std::make_unique<QVXPatientFile>();
    m_currentPatientFile = m_ownPatientFile.get();
}

HRESULT CQVXExCalc::ReloadPatientFile(const std::string& requested)
{
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    if (m_patientDataStore.Load(m_currentPatientFile) != DS_LOAD_SUCCESS)
        return ReportError(EXCALC_ERR_PATIENT_NOT_FOUND, requested);
    return S_OK;
}

std::string CQVXExCalc::VisitDateTimeText(const QVXVisit& visit)
{
    bool valid = false;
    const QVXDateTime visitTime(visit.GetVisitDateTime(), valid);
    std::string text;
    visitTime.FormatDateTime(text, false);
    return text;
}

// The caller borrows the pointer and must not delete it; it is null when no file is current or the
// view right is missing.
HRESULT CQVXExCalc::GetPatientFile(QVXPatientFile** pPatientFile)
{
    if (pPatientFile == nullptr)
        return E_POINTER;
    *pPatientFile = nullptr;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    *pPatientFile = m_currentPatientFile;
    return S_OK;
}

// The client keeps ownership and must keep the file alive until it is detached. Just one earlier
// file is remembered, so detach before attaching another.
HRESULT CQVXExCalc::AttachExistingPatientFile(QVXPatientFile* lPatientFilePtr)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    ReleasePatientFileViews();
    m_savedPatientFile = m_currentPatientFile;
    m_currentPatientFile = lPatientFilePtr;
    Broadcast("OnVisitChange");
    // Set only after the clients were told, as they expect.
    m_attached = true;
    return S_OK;
}

// m_attached is cleared before the broadcast, so a client that picks a visit from inside that call
// has its tests loaded from the store again.
HRESULT CQVXExCalc::DetachExistingPatientFile()
{
    m_attached = false;
    ReleasePatientFileViews();
    m_currentPatientFile = m_savedPatientFile;
    m_savedPatientFile = nullptr;
    Broadcast("OnVisitChange");
    return S_OK;
}

HRESULT CQVXExCalc::SetCurrentVisit(int32_t lVisitID, int32_t bFirstParamIsKey)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_hasVisitData = false;
    const int visitCount = m_currentPatientFile == nullptr ? 0 : m_currentPatientFile->GetVisits().GetCount();
    int index = lVisitID;
    if (bFirstParamIsKey != 0)
    {
        if (visitCount == 0)
            return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
        const auto& visits = m_currentPatientFile->GetVisits().GetItems();
        // visitCount stands for not found, as it fails the range check below. With visit keys 12,
        // 15 and 20, key 15 gives index 1, while key 99 leaves index at 3 and ends in
        // EXCALC_ERR_NO_SUCH_VISIT.
        index = visitCount;
        for (int candidate = 0; candidate < visitCount; ++candidate)
        {
            if (VisitNumber(visits[static_cast<size_t>(candidate)]) == lVisitID)
            {
                index = candidate;
                break;
            }
        }
    }
    if (index < 0 || index >= visitCount)
        return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
    return MakeVisitCurrent(index, true);
}

HRESULT CQVXExCalc::SetCurrentVisitByDate(const QVXOleDateTime& visitDate)
{
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_hasVisitData = false;
    const int visitCount = m_currentPatientFile == nullptr ? 0 : m_currentPatientFile->GetVisits().GetCount();
    if (visitCount == 0)
        return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
    const auto& visits = m_currentPatientFile->GetVisits().GetItems();
    for (int index = 0; index < visitCount; ++index)
    {
        const QVXOleDateTime& visitTime = visits[static_cast<size_t>(index)].GetVisitDateTime();
        // The time must match exactly, and a visit without a valid time is passed over. The false
        // leaves the audit trail and m_consultSaved as they are.
        if (visitTime.GetStatus() == QVXOleDateTime::Status::Valid && visitTime == visitDate)
            return MakeVisitCurrent(index, false);
    }
    return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
}

// The caller must have checked that a file is current and that index lies within its visits,
// because neither is checked here.
HRESULT CQVXExCalc::MakeVisitCurrent(int index, bool audited)
{
    m_hasVisitData = true;
    m_currentPatientFile->GetVisits().SetCurrentIndex(index);
    // A client's file holds its data already; the object's own file has the
    // visit's tests loaded when it becomes current.
    if (!m_attached)
    {
        if (HRESULT result = OpenDatabase(); FAILED(result))
            return result;
        if (HRESULT result = LoadVisitTestData(*CurrentVisit()); FAILED(result))
            return result;
        if (audited && m_session.ApplicationID == QVXExCalcSecurity::reviewAppID)
        {
            AppendAuditRecord(auditVisitOpened, QVXExCalcSecurity::reviewAppID, 0,
                              VisitDateTimeText(*CurrentVisit()));
            // A newly opened visit starts as not saved; LoadPatientFile and Logout pass this flag
            // on when the visit is left.
            m_consultSaved = false;
        }
    }
    Broadcast("OnVisitChange");
    return S_OK;
}

HRESULT CQVXExCalc::GetCurrentVisit(QVXVisit** pVisit)
{
    if (pVisit == nullptr)
        return E_POINTER;
    *pVisit = CurrentVisit();
    return S_OK;
}

HRESULT CQVXExCalc::GetVisitCount(int32_t* nVisitCount)
{
    if (nVisitCount == nullptr)
        return E_POINTER;
    *nVisitCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    if (m_currentPatientFile != nullptr)
        *nVisitCount = m_currentPatientFile->GetVisits().GetCount();
    return S_OK;
}

// One body for age, height and weight; measure is the QVXVisit getter to call. Widening float to
// double keeps the float's error, so a stored 0.1 comes out as 0.10000000149. With no visit
// *output keeps its earlier value.
HRESULT CQVXExCalc::GetVisitMeasure(double* output, float (QVXVisit::*measure)() const)
{
    if (output == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *output = 0.0;
        return E_ACCESSDENIED;
    }
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    *output = static_cast<double>((visit->*measure)());
    return S_OK;
}

HRESULT CQVXExCalc::GetAge(double* pAge)
{
    return GetVisitMeasure(pAge, &QVXVisit::GetAgeAtVisit);
}

HRESULT CQVXExCalc::GetHeight(double* dHeight)
{
    return GetVisitMeasure(dHeight, &QVXVisit::GetHeight);
}

HRESULT CQVXExCalc::GetWeight(double* dWeight)
{
    return GetVisitMeasure(dWeight, &QVXVisit::GetWeight);
}

HRESULT CQVXExCalc::GetSex(int16_t* pSex)
{
    if (pSex == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *pSex = 0;
        return E_ACCESSDENIED;
    }
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    *pSex = static_cast<int16_t>(m_currentPatientFile->GetPatient().GetSexListID());
    return S_OK;
}

HRESULT CQVXExCalc::LoadVisitCalData()
{
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    LoadCalData(*visit);
    return S_OK;
}

void CQVXExCalc::LoadCalData(QVXVisit& visit)
{
    // Calibration data only add to a report: whatever fails here leaves the
    // visit without them.
    QVXCalibrationRecord& calibration = visit.GetCalibrationRecord();
    QVXWorkstation& workstation = calibration.GetWorkstation();
    // Two cases load something: there is no calibration record but the visit has a date to look
    // one up by, or there is a record whose workstation is absent. If both exist nothing is read.
    if (!calibration.Exists() && visit.GetVisitDateTime().GetYear() > 0)
    {
        if (FAILED(OpenDatabase()) || !m_patientDataStore.IsOpened())
            return;
        // The store gets only the record, so the date must be set before LoadCalRec. A workstation
        // key already there is kept; the visit's key merely fills an empty one.
        calibration.SetCalibrationDateTime(visit.GetVisitDateTime());
        if (workstation.GetKey().GetKey().empty())
            workstation.SetKey(visit.GetCalibrationWorkstationKey());
        m_patientDataStore.LoadCalRec(&calibration);
        m_patientDataStore.Load(&workstation, 0);
    }
    else if (calibration.Exists() && !workstation.Exists())
    {
        if (FAILED(OpenDatabase()) || !m_patientDataStore.IsOpened())
            return;
        m_patientDataStore.Load(&workstation, 0);
    }
}
