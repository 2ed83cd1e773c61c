#include "CQVXExCalc.h"

HRESULT CQVXExCalc::SetVisitTrending(int32_t /*lVisitID*/, int32_t /*bTrend*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTrendVisit(int32_t /*lPatVisitID*/, int32_t /*bVisitSelected*/,
                                  int32_t* /*nTrendCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetPFTrendCount(int32_t* /*nTrendCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTrendCount(int32_t* /*nTrendCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTrendCount2(int32_t /*nAvgType*/, int32_t /*nAvgX*/, int32_t /*nAvgY*/,
                                   int32_t /*bOmitExcludedData*/, int32_t* /*nTrendCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTrendDelimeter(const std::string& /*bstrDelimeter*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTrendDecimalPlaces(int32_t /*nDecimalPlaces*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTrendData(int32_t /*nTrendIndex*/, const std::string& /*bstrVarIDs*/,
                                 const std::string& /*bstrDataTypes*/, std::string* /*bstrTrendData*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetStageCount(int32_t* /*nStageCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetStageCountWithData(int32_t* /*nStageCount*/, const std::string& /*bstrVarIDs*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetStageDelimeter(const std::string& /*bstrDelimeter*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetStageDecimalPlaces(int32_t /*nVarDecimalPlaces*/, int32_t /*nChangeDecimalPlaces*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetStageData(int32_t /*nStartStage*/, int32_t /*nStageCount*/, int32_t /*nVarID*/,
                                 std::string* /*bstrResult*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetStageChange(int32_t /*nStartStage*/, int32_t /*nStageCount*/, int32_t /*nVarID*/,
                                   std::string* /*bstrResult*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTimeCount(const std::string& /*bstrVarIDs*/, int32_t* /*nTimeCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTimeDecimalPlaces(int32_t /*nVarDecimalPlaces*/, int32_t /*nChangeDecimalPlaces*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTimeDelimeter(const std::string& /*bstrDelimeter*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTimeRow(int32_t /*nStartTime*/, int32_t /*nTimeCount*/, int32_t /*nVarID*/,
                               std::string* /*bstrResult*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTimeChange(int32_t /*nStartTime*/, int32_t /*nTimeCount*/, int32_t /*nVarID*/,
                                  std::string* /*bstrResult*/)
{
    return E_NOTIMPL;
}
