#include "CQVXExCalc.h"

HRESULT CQVXExCalc::AddGXCalc(int32_t* /*nCalcIndex*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::RemoveGXCalc(int32_t /*nCalcIndex*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::InitializeGXCalc(int32_t /*nCalcIndex*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::ComputeGXCalc(int32_t /*nCalcIndex*/, int32_t /*nAvgType*/, int32_t /*nAvgX*/,
                                  int32_t /*nAvgY*/, int32_t /*bOmitExcludedData*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::NewGXBreathAdded()
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXBreathCount(int32_t /*nCalcIndex*/, int32_t* /*nBreathCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXWorkStartBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXMaxWorkBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXMaxVO2Breath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXATBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXRCBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXRER1Breath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXExerciseStartBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXRecoveryStartBreath(int32_t /*nCalcIndex*/, int32_t* /*pBreath*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXBreathIndexFromTime(int32_t /*nCalcIndex*/, int16_t /*nTime*/, int32_t* /*pIndex*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXSummaryData(int32_t /*nCalcIndex*/, int32_t /*nVariableNumber*/,
                                     int32_t /*nDataType*/, int32_t* /*bEmpty*/, float* /*fValue*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetTimeData(int32_t /*nCalcIndex*/, int32_t /*nVariableNumber*/, int32_t /*nBreathIndex*/,
                                int32_t* /*bEmpty*/, float* /*fValue*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXBxBData(int32_t /*nCalcIndex*/, int32_t /*lVariable*/, int32_t /*nBreath*/,
                                 double* /*pValue*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXConstantValue(int32_t /*nCalcIndex*/, int32_t /*nCalcNumber*/,
                                       std::string* /*strConstantValue*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetZoneData(int32_t /*nCalcIndex*/, int32_t* /*nRowCount*/, int32_t* /*nColumnCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetZoneRow(int32_t /*nCalcIndex*/, int32_t /*nRowIndex*/, int32_t* /*nRowType*/,
                               std::string* /*bstrRowData*/)
{
    return E_NOTIMPL;
}
