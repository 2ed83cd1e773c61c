/*
 * Sets up and tears down the calculation object and supplies the error, database, unit and rights
 * helpers that its other methods build on. Construction reads the settings once and copies the
 * units out of them; SetUnits can replace those units later. Database work goes through one
 * patient store, opened on first use with the stored type and kept open until it is closed.
 * Failures are recorded in m_lastException and signalled by DISP_E_EXCEPTION, so a caller reads
 * the details through GetLastException.
 */
#include "CQVXExCalc.h"

#include "QVXExCalcSession.h"

#include "QVXAssert.h"
#include "QVXGXDerivedData.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

CQVXExCalc::CQVXExCalc(QVXExCalcSession& session) : m_session(session)
{
    QVXGXDerivedData::SetAvgExternalDevices(0);
    LoadSettings();
    // Must follow LoadSettings, which fills m_registry. The setter belongs to the class, so the
    // choice is not tied to this object.
    QVXGXDerivedData::SetAvgExternalDevices(m_registry.bAvgExternalDevices);
    m_trendAveraging.Clear();
    m_trendAveraging.SetType(2);
}

CQVXExCalc::~CQVXExCalc()
{
    // Clients are told first, while everything they may still read exists;
    // then the list's references are released.
    Broadcast("DetachCalcObject");
    m_notifyList.clear();

#ifndef NDEBUG
    // The client owns an attached file and must take it back first.
    if (m_attached)
        QVX_REPORT("%s",
                   "A client's patient file is still attached; it must be detached before the last release.");
#endif
    // A nonzero cookie means the session still holds this object as registered; revoking it here
    // keeps the session from handing out a destroyed object.
    if (m_activeObjectCookie != 0)
        m_session.RevokeActiveObject(m_activeObjectCookie);

    // Slots and trend data point into a patient file, so they are let go before the object's own
    // file, which is destroyed with the members after this body.
    m_slots.clear();
    m_timeRows.clear();
    m_timeSeries.clear();
    m_trendDerivedData.clear();
    m_variables.Clear();
    CloseDatabase();
}

void CQVXExCalc::LoadSettings()
{
    m_registry.Open();
    m_registry.Load();
    // The loaded values stay in m_registry after the close, and later calls such as
    // IsSharedDatabase read them from there.
    m_registry.Close();
    m_SIUnits = static_cast<int16_t>(m_registry.SIUnit);
    m_heightUnits = static_cast<int16_t>(m_registry.HeightUnit);
    m_weightUnits = static_cast<int16_t>(m_registry.WeightUnit);
    m_pressureUnits = static_cast<int16_t>(m_registry.PressureUnit);
    m_ageUnits = 1;
    QVXVisit::SetLLULNCalcAlgorithm(m_registry.nLimitCalculations);
    QVXVariable::SetDisplayUnits(m_SIUnits, m_registry.SpeedUnit, m_registry.TemperatureUnit);
    m_unitsInitialized = true;
}

HRESULT CQVXExCalc::ReportError(int32_t code)
{
    return ReportError(code, 0);
}

HRESULT CQVXExCalc::ReportError(int32_t code, int32_t value)
{
    m_lastException = QVXExCalcException{code, QVXExCalcErrorDescription(code, value), 0};
    return DISP_E_EXCEPTION;
}

// Each report overwrites the previous one, so the details must be read before another call fails.
HRESULT CQVXExCalc::ReportError(int32_t code, const std::string& value)
{
    m_lastException = QVXExCalcException{code, QVXExCalcErrorDescription(code, value), 0};
    return DISP_E_EXCEPTION;
}

HRESULT CQVXExCalc::OpenDatabase()
{
    return OpenPatientDatabase(m_databaseType);
}

// The session's own role is tried first, and only a refusal leads to the registered instance.
// Application 2 pairs its own right with function 110; every other application uses ViewPatient
// with function 13.
bool CQVXExCalc::CheckViewRight()
{
    if (m_session.ApplicationID == 2)
    {
        if (m_session.Role.GetRight(QVXRole::PhysicianReviewViewPatient))
            return true;
        return AskActiveInstance(110) != 0;
    }
    if (m_session.Role.GetRight(QVXRole::ViewPatient))
        return true;
    return AskActiveInstance(13) != 0;
}

int32_t CQVXExCalc::AskActiveInstance(int32_t functionID)
{
    IQVXExCalc* active = m_session.GetActiveObject(QVX_EXCALC_CLSID);
    // Without another registered instance there is no one to ask, so the answer is 0, a refusal. A
    // failed call below counts as a refusal too.
    if (active == nullptr || active == this)
        return 0;
    int32_t canDo = 0;
    if (FAILED(active->CanPerformFunction(functionID, &canDo)))
        return 0;
    return canDo;
}

QVXVisit* CQVXExCalc::CurrentVisit() const
{
    if (m_currentPatientFile == nullptr)
        return nullptr;
    // Looked up by hand: the collection reports a missing current item.
    QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
    const int index = visits.GetCurrentIndex();
    // With three visits, indexes 0 to 2 pass, while -1 or 3 gives null.
    if (index < 0 || index >= visits.GetCount())
        return nullptr;
    return visits.GetItemAs(index);
}

HRESULT CQVXExCalc::SetUnits(int16_t nSIUnits, int16_t nHeightUnits, int16_t nWeightUnits,
                             int16_t sNormalsCalcType, int16_t nSpeedUnits, int16_t nTempUnits,
                             int16_t nBarPressureUnits)
{
    m_SIUnits = nSIUnits;
    m_ageUnits = 1;
    // The first value out of range ends the call, so the units after it keep their earlier values:
    // a height unit of 5 is refused before weight and pressure are reached.
    if (nSIUnits < 0 || nSIUnits > 1)
        return ReportError(EXCALC_ERR_SI_UNIT, nSIUnits);
    m_heightUnits = nHeightUnits;
    if (nHeightUnits < 1 || nHeightUnits > 4)
        return ReportError(EXCALC_ERR_HEIGHT_UNIT, nHeightUnits);
    m_weightUnits = nWeightUnits;
    if (nWeightUnits < 1 || nWeightUnits > 5)
        return ReportError(EXCALC_ERR_WEIGHT_UNIT, nWeightUnits);
    // Set on the classes rather than on this object, as in LoadSettings.
    QVXVisit::SetLLULNCalcAlgorithm(sNormalsCalcType);
    QVXVariable::SetDisplayUnits(nSIUnits, nSpeedUnits, nTempUnits);
    m_pressureUnits = nBarPressureUnits;
    if (nBarPressureUnits < 0 || nBarPressureUnits > 6)
        return ReportError(EXCALC_ERR_PRESSURE_UNIT, nBarPressureUnits);
    m_unitsInitialized = true;
    return S_OK;
}

HRESULT CQVXExCalc::CloseDatabase()
{
    ClosePatientDatabase();
    m_auditDataStore.Close();
    return S_OK;
}

HRESULT CQVXExCalc::RegisterOrRevokeActiveObject(int32_t bRegister)
{
    if (bRegister != 0)
    {
        // A second registration replaces the held cookie; the earlier one
        // is revoked so that no registration outlives this object.
        if (m_activeObjectCookie != 0)
            m_session.RevokeActiveObject(m_activeObjectCookie);
        m_activeObjectCookie = m_session.RegisterActiveObject(QVX_EXCALC_CLSID, this);
        return S_OK;
    }
    if (m_activeObjectCookie != 0)
    {
        m_session.RevokeActiveObject(m_activeObjectCookie);
        // Zero marks the object as unregistered, so a repeated revoke and the destructor both skip
        // the session call.
        m_activeObjectCookie = 0;
    }
    return S_OK;
}

HRESULT CQVXExCalc::OpenedDatabase()
{
    if (HRESULT result = OpenDatabase(); FAILED(result))
        return result;
    // An unknown database type opens nothing and says so only in a report.
    if (!m_patientDataStore.IsOpened())
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

// On S_OK the text is left untouched, and the calling method has to fill it.
HRESULT CQVXExCalc::GatedTextOutput(std::string* output)
{
    if (output == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        output->clear();
        return E_ACCESSDENIED;
    }
    return S_OK;
}

HRESULT CQVXExCalc::UpdateDefaultDictionaryLastModified()
{
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    m_patientDataStore.UpdateDefaultDictionaryLastModified();
    return S_OK;
}

HRESULT CQVXExCalc::UpdateDictionaryLastModified()
{
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    m_patientDataStore.UpdateDictionaryLastModified();
    return S_OK;
}

HRESULT CQVXExCalc::IsSharedDatabase(int32_t* bIsSharedDatabase)
{
    if (bIsSharedDatabase == nullptr)
        return E_POINTER;
    *bIsSharedDatabase = m_registry.bSharedDatabaseValid;
    return S_OK;
}

HRESULT CQVXExCalc::OpenPatientDatabase(int32_t nDatabaseType)
{
    m_databaseType = nDatabaseType;
    // An open store is kept whatever type was asked for. To move from type 0 to type 1, close the
    // store first; the new type then applies at the next open.
    if (m_patientDataStore.IsOpened())
        return S_OK;
    DS_OPEN_RETURN result = DS_OPEN_FAILURE;
    switch (nDatabaseType)
    {
    case 0:
        result = m_patientDataStore.OpenPatientDatabase();
        break;
    case 1:
        result = m_patientDataStore.OpenStudyPatientDatabase();
        break;
    default:
        // Type 7, for example, ends here with S_OK and a closed store. OpenedDatabase therefore
        // checks IsOpened itself and turns this case into an error.
        QVX_REPORT("Invliad database type: %d.", nDatabaseType);
        return S_OK;
    }
    if (result != DS_OPEN_SUCCESS)
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

HRESULT CQVXExCalc::ClosePatientDatabase()
{
    m_patientDataStore.Close();
    return S_OK;
}

HRESULT CQVXExCalc::SetPatientDatabaseType(int32_t nPatientDatabaseType)
{
    // Only remembers the type; OpenDatabase uses it the next time it finds the store closed.
    m_databaseType = nPatientDatabaseType;
    return S_OK;
}
