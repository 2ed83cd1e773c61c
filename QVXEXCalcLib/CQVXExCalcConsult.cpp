/*
 * Runs consults, saves them for the current visit and edits consult statements, with
 * QVXExCalcConsults doing the work. The methods here check output pointers, and the edit right
 * before a save, and turn a false return into EXCALC_ERR_OPEN_DATABASE. Edits to statements and
 * their storing are separate calls.
 */
#include "CQVXExCalc.h"

#include "QVXPatientFile.h"

QVXExCalcConsults CQVXExCalc::MakeConsults()
{
    QVXExCalcConsults consults(m_session, m_patientDataStore, m_security, m_registry);
    // Both callbacks capture this, so the returned object must not be used after this CQVXExCalc
    // is gone.
    consults.SetOpenPatientDatabase([this]
                                    { return SUCCEEDED(OpenDatabase()) && m_patientDataStore.IsOpened(); });
    consults.SetStorePatientFile([this](QVXPatientFile& patientFile)
                                 { return StorePatientFile(patientFile); });
    return consults;
}

HRESULT CQVXExCalc::RunConsult(int32_t nType, std::string* strConsult)
{
    if (strConsult == nullptr)
        return E_POINTER;
    m_consults.SetConfigFolder(m_registry.GetConfigurationFolder());
    std::string consult;
    // Tells an empty consult from none at all: without it set, the caller's string keeps its old
    // content and the call still returns S_OK.
    bool consultSet = false;
    if (!m_consults.RunConsult(nType, CurrentVisit(), consult, consultSet))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    if (consultSet)
        *strConsult = consult;
    return S_OK;
}

HRESULT CQVXExCalc::SaveConsultForCurrentVisit(const std::string& pfConsult, const std::string& exConsult,
                                               int32_t reviewStatus, int32_t* lSuccess)
{
    if (lSuccess == nullptr)
        return E_POINTER;
    *lSuccess = QVXExCalcConsults::notSaved;
    if (!CheckEditRight())
        return E_ACCESSDENIED;
    // With no patient file open the call succeeds, so callers must read lSuccess, which is still
    // notSaved, to learn that nothing was stored.
    if (m_currentPatientFile == nullptr)
        return S_OK;
    m_consultSaved = true;
    if (!m_consults.SaveConsultForCurrentVisit(m_currentPatientFile, CurrentVisit(), pfConsult, exConsult,
                                               reviewStatus, *lSuccess))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

HRESULT CQVXExCalc::GetConsultStatementCount(int32_t* nCount, int32_t nType)
{
    if (nCount == nullptr)
        return E_POINTER;
    if (!m_consults.GetConsultStatementCount(*nCount, nType))
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}

HRESULT CQVXExCalc::GetConsultStatement(int32_t nIndex, std::string* statement, int32_t* nID)
{
    if (statement == nullptr || nID == nullptr)
        return E_POINTER;
    m_consults.GetConsultStatement(nIndex, *statement, *nID);
    return S_OK;
}

HRESULT CQVXExCalc::EditConsultStatement(int32_t nAction, const std::string& statement, int32_t nID)
{
    m_consults.EditConsultStatement(nAction, statement, nID);
    return S_OK;
}

HRESULT CQVXExCalc::StoreConsultStatements()
{
    if (!m_consults.StoreConsultStatements())
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    return S_OK;
}
