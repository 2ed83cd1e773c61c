/*
 * Supplies the phases of an airway-resistance effort to the strap base class, whose worker loop
 * calls RunPhases once per effort. The phases run as a chain, each only if the one before returned
 * true, and together they fill one strap trace. A full trace counts as success, so the remaining
 * phases return at once and the effort still completes. A stop, a rejection or a failed read
 * breaks the chain.
 */
#include "QVXStrapRawTestController.h"

#include "QVXSVCEffort.h"
#include "QVXStrapRawEffort.h"
#include "QVXVKTRBoss.h"

QVXStrapRawTestController::QVXStrapRawTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXStrapTestController(boss, window, PF_TEST_TYPE_StrapRaw,
                             "QVXDomainObjects/QVXStrapRawTestController", 4)
{
}

QVXStrapRawTestController::~QVXStrapRawTestController()
{
    // Ended here because the worker calls this class's overrides, which no longer apply once the
    // base destructor runs.
    EndThread();
}

void QVXStrapRawTestController::SetTestParameters(QVXVisit* visit, QVXStrapRawEffort* strapEffort,
                                                  QVXSVCEffort* svcEffort, QVXCalibrationRecord* calibration,
                                                  bool startOnCommand, double switchInVolume,
                                                  double strapThreshold, int openShutterBreaths,
                                                  bool autoCloseShutter)
{
    m_strapEffort = strapEffort;
    SetCommonParameters(visit, svcEffort, calibration, startOnCommand, switchInVolume, strapThreshold,
                        openShutterBreaths, autoCloseShutter);
}

QVXPFEffort* QVXStrapRawTestController::GetStrapEffort() const
{
    return m_strapEffort;
}

QVXStrapSourceData* QVXStrapRawTestController::GetStrapTrace() const
{
    return m_strapEffort != nullptr ? &m_strapEffort->GetStrapSourceData() : nullptr;
}

bool QVXStrapRawTestController::RunPhases()
{
    // The tidal phase stores every sample (decimation 1) and checks the strap swing; it leaves the
    // peak threshold alone, which OpenShutterPhase lowers itself.
    return TidalPhase(STATUS_TIDAL, 1, TIDAL_BREATHS, TidalRules{true, false}) && OpenShutterPhase() &&
           ClosedShutterPhase(ClosedShutterRules{true, false, CLOSED_SHUTTER_MAX_SECONDS});
}

bool QVXStrapRawTestController::OpenShutterPhase()
{
    if (m_traceFull)
        return true;
    const int decimation = DecimationTo100Hz();
    Report(STATUS_OPEN_SHUTTER, PARAM_BEGINS);
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        // The point count is the index the next point will get: after 1200 tidal points, 0 to
        // 1199, panting starts at index 1200.
        m_strapEffort->GetStrapSourceData().SetOpenPantStartIndex(
            m_strapEffort->GetStrapSourceData().GetTracePointCount());
    }
    int breaths = GetSVCBreathCount();
    // Counted on from the tidal breaths: with 6 behind and 4 wanted, breath 10 brings the prompt.
    // Once the operator has answered, the next new breath ends the phase.
    const int target = breaths + m_openShutterBreaths;
    bool result = true;
    for (bool done = false; !done;)
    {
        bool grew = false;
        const int count = NextTracePoint(decimation, true, nullptr, breaths, grew);
        if (count < 0)
            return false;
        if (grew)
        {
            PostBreathRate();
            if (breaths == target)
                Report(STATUS_OPEN_SHUTTER, PARAM_PROMPT);
            else if (breaths > target && LastParameter() == PARAM_ENDING)
                done = true;
        }
        const int command = CommandAfterPoint(count);
        if (command == TRACE_FULL || command == COMMAND_STOP)
            return command == TRACE_FULL;
        if (command == COMMAND_ACCEPT || command == COMMAND_START)
        {
            // An accept or start before the prompt has no effect.
            if (LastParameter() == PARAM_PROMPT)
            {
                ConfirmPeaksAtOnce();
                Report(STATUS_OPEN_SHUTTER, PARAM_ENDING);
            }
        }
        else if (command == COMMAND_REJECT)
        {
            // A false result makes the effort invalid, and the shutter phase is never entered.
            result = false;
            done = true;
        }
        else if (IsInvalidCommand(command))
            ReportInvalidCommand(command);
    }
    return result;
}
