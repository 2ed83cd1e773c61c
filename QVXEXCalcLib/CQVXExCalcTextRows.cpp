#include "CQVXExCalc.h"

HRESULT CQVXExCalc::SetTACols(int32_t /*nCalcIndex*/, int32_t /*nBreathIndex*/, int32_t /*nBreathCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTARow(int32_t /*nCalcIndex*/, int32_t /*nVarID*/, std::string* /*bstrRow*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetDecimalPlaces(int32_t /*nCalcIndex*/, int32_t /*nDecimalPlaces*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetDelimeter(int32_t /*nCalcIndex*/, const std::string& /*bstrDelimeter*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTDCols(int32_t /*nCalcIndex*/, const std::string& /*bstrColumn*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTDRows(int32_t /*nCalcIndex*/, int32_t /*bData*/, int32_t /*bUserEvents*/,
                              int32_t /*bStandardEvents*/, int32_t /*bWindows*/, int32_t* /*nTDCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTDCount(int32_t /*nCalcIndex*/, int32_t* /*nTDCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTDRow(int32_t /*nCalcIndex*/, int32_t /*nRowIndex*/, std::string* /*bstrRow*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::SetTABCols(int32_t /*nCalcIndex*/, const std::string& /*bstrColumn*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTABRow(int32_t /*nCalcIndex*/, int32_t /*nVarID*/, std::string* /*bstrRow*/)
{
    return E_NOTIMPL;
}
