#include "QVXRunningStep.h"

#include "QVXUIHooks.h"

bool QVXRunningStep::MayEnd(bool running, const std::string& question)
{
    // Minutes of a run are not ended by one stray key.
    return !running || QVXMessageBox(question, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) == QVX_IDYES;
}
