/*
 * Passes the login, rights and user questions of CQVXExCalc on to m_security and turns the answers
 * into HRESULTs. The security object reaches back through two callbacks, one that opens the
 * patient database and one that asks the active instance. A method with output pointers refuses a
 * null one with E_POINTER before m_security is called.
 */
#include "CQVXExCalc.h"

#include "QVXExCalcSession.h"

#include "QVXDateTime.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"

QVXExCalcSecurity CQVXExCalc::MakeSecurity()
{
    QVXExCalcSecurity security(m_session, m_patientDataStore, m_auditTrail, m_registry);
    // Both callbacks hold this, so the returned object must not be used once this CQVXExCalc is
    // gone. A successful OpenDatabase is not enough here: the store must also say that it is open.
    security.SetOpenPatientDatabase([this]
                                    { return SUCCEEDED(OpenDatabase()) && m_patientDataStore.IsOpened(); });
    security.SetAskActiveInstance([this](int32_t functionID) { return AskActiveInstance(functionID) != 0; });
    return security;
}

bool CQVXExCalc::CheckEditRight()
{
    return m_security.CheckEditRight();
}

HRESULT CQVXExCalc::CanPerformFunction(int32_t lFunctionID, int32_t* bCanDo)
{
    if (bCanDo == nullptr)
        return E_POINTER;
    // UnknownFunction is the one answer that becomes an error; a plain refusal still returns S_OK
    // and shows only in *bCanDo.
    if (m_security.CanPerformFunction(lFunctionID, *bCanDo) ==
        QVXExCalcSecurity::RightAnswer::UnknownFunction)
        return ReportError(EXCALC_ERR_UNKNOWN_FUNCTION, m_security.GetUnknownFunctionID());
    return S_OK;
}

HRESULT CQVXExCalc::Login(int32_t nAppID, int32_t* bMustExit)
{
    if (bMustExit == nullptr)
        return E_POINTER;
    if (!m_security.Login(nAppID, *bMustExit))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

HRESULT CQVXExCalc::Login2(const std::string& strLogin, const std::string& strPassword, int32_t nAppID,
                           int32_t* bSuccess, int32_t* nTriesRemaining)
{
    if (bSuccess == nullptr || nTriesRemaining == nullptr)
        return E_POINTER;
    // S_OK says only that the check could run; the caller has to read *bSuccess for the outcome of
    // the login.
    if (!m_security.Login2(strLogin, strPassword, nAppID, *bSuccess, *nTriesRemaining))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

HRESULT CQVXExCalc::Logout(int32_t nAppID, int32_t bAutoLogoff)
{
    QVXExCalcSecurity::LogoutContext context;
    // Without a patient file or a current visit the matching parts of the context keep their
    // defaults; consultSaved is filled in only for a current visit.
    if (m_currentPatientFile != nullptr)
    {
        context.hasPatientFile = true;
        context.patientKeyText = m_currentPatientFile->GetPatient().GetKey().GetKey();
        if (const QVXVisit* visit = CurrentVisit())
        {
            context.hasCurrentVisit = true;
            context.visitDateTimeText = VisitDateTimeText(*visit);
            context.consultSaved = m_consultSaved;
        }
    }
    m_security.Logout(nAppID, bAutoLogoff, context);
    return S_OK;
}

HRESULT CQVXExCalc::ChangePassword(int32_t nAppID, int32_t* bMustExit)
{
    if (bMustExit == nullptr)
        return E_POINTER;
    m_security.ChangePassword(nAppID, *bMustExit);
    return S_OK;
}

HRESULT CQVXExCalc::GetCurrentUserID(std::string* bstrID)
{
    if (bstrID == nullptr)
        return E_POINTER;
    *bstrID = m_security.GetCurrentUserID();
    return S_OK;
}

HRESULT CQVXExCalc::GetCurrentRole(std::string* bstrRoleGUID)
{
    if (bstrRoleGUID == nullptr)
        return E_POINTER;
    *bstrRoleGUID = m_security.GetCurrentRole();
    return S_OK;
}

HRESULT CQVXExCalc::GetCurrentUserLogin(std::string* bstrUserLogin)
{
    if (bstrUserLogin == nullptr)
        return E_POINTER;
    *bstrUserLogin = m_security.GetCurrentUserLogin();
    return S_OK;
}

HRESULT CQVXExCalc::GetAutoLogoutTime(int32_t* pAutoLogoutTime)
{
    if (pAutoLogoutTime == nullptr)
        return E_POINTER;
    if (!m_security.GetAutoLogoutTime(*pAutoLogoutTime))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}
