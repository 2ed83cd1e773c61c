#include "CQVXExCalc.h"

#include "QVXExCalcSession.h"

// Nothing is reported to the client: a record that cannot be written waits
// in the pending audit file.

HRESULT CQVXExCalc::AppendAuditRecord(int32_t nType, int32_t nAppID, int32_t nData1,
                                      const std::string& bstrData2)
{
    m_security.Audit(nType, nAppID, nData1, bstrData2);
    return S_OK;
}

HRESULT CQVXExCalc::AppendAuditRecordGetAuditGUID(int32_t nType, int32_t nAppID, int32_t nData1,
                                                  const std::string& bstrData2, std::string* pbstrAuditGUID)
{
    if (pbstrAuditGUID == nullptr)
        return E_POINTER;
    const std::string guid =
        m_auditTrail.AppendAuditRecord(nType, nAppID, nData1, bstrData2, m_session.LoggedInStaff.GetIDNum());
    // Auditing off: the output stays as it was.
    if (!guid.empty())
        *pbstrAuditGUID = guid;
    return S_OK;
}

HRESULT CQVXExCalc::AppendAuditChangeRecord(const std::string& bstrAuditGUID, int32_t nIndex, int32_t nLevel,
                                            int32_t nCategory, int32_t nItem, const std::string& bstrOldValue,
                                            const std::string& bstrNewValue, const std::string& bstrMiscValue)
{
    m_auditTrail.AppendAuditChangeRecord(bstrAuditGUID, nIndex, nLevel, nCategory, nItem, bstrOldValue,
                                         bstrNewValue, bstrMiscValue);
    return S_OK;
}
