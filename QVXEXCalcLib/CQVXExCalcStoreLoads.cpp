#include "CQVXExCalc.h"

#include "QVXPatientFile.h"

// Every effort with its source data, the gas-exchange test and the
// predicted values; what the visit already holds stays.
HRESULT CQVXExCalc::LoadVisitTestData(QVXVisit& visit)
{
    if (!m_patientDataStore.IsOpened())
        return ReportError(EXCALC_ERR_OPEN_DATABASE);
    m_patientDataStore.LoadVisitTestData(&visit, 1, 0);
    return S_OK;
}

bool CQVXExCalc::StorePatientFile(QVXPatientFile& patientFile)
{
    return m_patientDataStore.Store(&patientFile) == DS_STORE_SUCCESS;
}
