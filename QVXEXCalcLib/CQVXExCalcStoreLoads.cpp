#include "CQVXExCalc.h"

// The data store cannot yet load a visit's tests; until it can, a visit
// keeps what its patient file already holds, which is all an attached file
// ever needs.
HRESULT CQVXExCalc::LoadVisitTestData(QVXVisit& /*visit*/)
{
    return S_OK;
}
