/*
 * Supplies the two phases of a thoracic-gas-volume effort to the strap base class, which calls
 * RunPhases for each effort on its worker thread. The tidal phase feeds both the strap trace and
 * the SVC trace; its last time is then marked in the SVC trace before the closed-shutter phase
 * adds to the strap trace alone.
 */
#include "QVXStrapTGVTestController.h"

#include "QVXSVCEffort.h"
#include "QVXStrapTGVEffort.h"

QVXStrapTGVTestController::QVXStrapTGVTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXStrapTestController(boss, window, PF_TEST_TYPE_StrapTGV,
                             "QVXDomainObjects/QVXStrapTGVTestController", 6)
{
}

QVXStrapTGVTestController::~QVXStrapTGVTestController()
{
    EndThread();
}

void QVXStrapTGVTestController::SetTestParameters(QVXVisit* visit, QVXStrapTGVEffort* strapEffort,
                                                  QVXSVCEffort* svcEffort, QVXCalibrationRecord* calibration,
                                                  bool startOnCommand, double switchInVolume, double pctTidal,
                                                  double strapThreshold, int openShutterBreaths,
                                                  int closedShutterDuration, bool autoCloseShutter)
{
    m_strapEffort = strapEffort;
    m_pctTidal = pctTidal;
    m_closedShutterDuration = closedShutterDuration;
    SetCommonParameters(visit, svcEffort, calibration, startOnCommand, switchInVolume, strapThreshold,
                        openShutterBreaths, autoCloseShutter);
}

QVXPFEffort* QVXStrapTGVTestController::GetStrapEffort() const
{
    return m_strapEffort;
}

QVXStrapSourceData* QVXStrapTGVTestController::GetStrapTrace() const
{
    return m_strapEffort != nullptr ? &m_strapEffort->GetStrapSourceData() : nullptr;
}

bool QVXStrapTGVTestController::RunPhases()
{
    // The open-shutter breath count serves here as the tidal target; it is 6 until
    // SetTestParameters replaces it.
    const bool tidal = TidalPhase(STATUS_TIDAL, 1, m_openShutterBreaths, TidalRules{false, true});
    if (m_stopped)
        return false;
    {
        // Points after the tidal phase are never counted as breaths.
        std::lock_guard<std::mutex> lock(m_traceMutex);
        QVXSVCSourceData& svc = m_svcEffort->GetSVCSourceData();
        const int count = svc.GetTracePointCount();
        // The end is marked even when the tidal phase was rejected, as its result is looked at
        // only below. Without points there is no time to take.
        if (count > 0)
            svc.SetEndTidalTime(svc.GetValue(CHAN_Time, count - 1));
    }
    // Stored volume is held at its value on closing, and flow is not read.
    return tidal && ClosedShutterPhase(ClosedShutterRules{false, true, m_closedShutterDuration});
}
