#include "CQVXExCalc.h"

HRESULT CQVXExCalc::GetVariableCount(int16_t /*nVariableType*/, int32_t* /*pCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetVariable(int32_t /*nIndex*/, int16_t /*nVariableType*/, std::string* /*pUserName*/,
                                int32_t* /*pID*/, double* /*pDefaultMinimum*/, double* /*pDefaultMaximum*/,
                                double* /*pStep*/, int16_t* /*pDecimals*/, int16_t* /*pGraphDecimals*/,
                                std::string* /*pUnit*/, int32_t* /*pTestTypeID*/, int32_t* /*pPDLevel*/,
                                std::string* /*pFixedPred*/, int32_t* /*bRatio*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetVariable2(int32_t /*nIndex*/, int16_t /*nVariableType*/, std::string* /*pUserName*/,
                                 int32_t* /*pID*/, double* /*pDefaultMinimum*/, double* /*pDefaultMaximum*/,
                                 double* /*pStep*/, int16_t* /*pDecimals*/, int16_t* /*pGraphDecimals*/,
                                 std::string* /*pUnit*/, int32_t* /*pTestTypeID*/, int32_t* /*pPDLevel*/,
                                 std::string* /*pFixedPred*/, int32_t* /*bRatio*/,
                                 double* /*pAutoScaleMinimum*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXPredictedValue(int32_t /*lVariable*/, double* /*pValue*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetEventCount(int32_t* /*nEventCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetEvent(int32_t /*nIndex*/, int16_t* /*nElapsedTime*/, std::string* /*strText*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::AddEvent(const std::string& /*bstrPatientIDNum*/, const QVXOleDateTime& /*visitDate*/,
                             const QVXOleDateTime& /*eventTime*/, const std::string& /*bstrEvent*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXDataWindowCount(int32_t* /*nCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXDataWindow(int16_t /*nIndex*/, int32_t* /*nStart*/, int32_t* /*nEnd*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXDataExclusionCount(int32_t* /*nCount*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXDataExclusion(int16_t /*nIndex*/, int32_t* /*nStart*/, int32_t* /*nEnd*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXExerScript(std::string* /*strExerScript*/, int16_t* /*nFatLowerLimit*/,
                                    int16_t* /*nFatUpperLimit*/, int16_t* /*nTrainingLowerLimit*/,
                                    int16_t* /*nTrainingUpperLimit*/)
{
    return E_NOTIMPL;
}

HRESULT CQVXExCalc::GetGXScriptType(int32_t* /*pScriptType*/)
{
    return E_NOTIMPL;
}
