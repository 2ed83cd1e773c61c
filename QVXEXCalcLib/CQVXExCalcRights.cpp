/*
 * Answers the rights question with E_NOTIMPL and leaves *bCanDo untouched.
 */
#include "CQVXExCalc.h"

HRESULT CQVXExCalc::CanPerformFunction(int32_t /*lFunctionID*/, int32_t* /*bCanDo*/)
{
    return E_NOTIMPL;
}
