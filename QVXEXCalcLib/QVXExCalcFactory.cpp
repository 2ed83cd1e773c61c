/*
 * Creates a calculation object for either known program id; other ids give null.
 */
#include "CQVXExCalc.h"

std::shared_ptr<IQVXExCalc> QVXCreateExCalc(const std::string& progID, QVXExCalcSession& session)
{
    if (progID != QVX_EXCALC_PROGID && progID != QVX_EXCALC_VERSION_INDEPENDENT_PROGID)
        return nullptr;
    return std::make_shared<CQVXExCalc>(session);
}
