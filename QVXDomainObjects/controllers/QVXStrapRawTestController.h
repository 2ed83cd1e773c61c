#pragma once

#include "QVXStrapTestController.h"

class QVXStrapRawEffort;

// Acquires the efforts of the strap airway-resistance test on its worker
// thread for the strap screen: quiet tidal breathing, panting with the
// shutter open, then panting against the closed shutter for a few seconds.
// After each effort it prepares the next one until the screen stops it.
class QVXStrapRawTestController : public QVXStrapTestController
{
public:
    // Tidal breaths before the operator may go on to the panting.
    static constexpr int TIDAL_BREATHS = 6;
    // Seconds the shutter stays closed at most.
    static constexpr int CLOSED_SHUTTER_MAX_SECONDS = 5;

    QVXStrapRawTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the thread while its phases can still run.
    ~QVXStrapRawTestController() override;

    // Before the thread starts.
    void SetTestParameters(QVXVisit* visit, QVXStrapRawEffort* strapEffort, QVXSVCEffort* svcEffort,
                           QVXCalibrationRecord* calibration, bool startOnCommand, double switchInVolume,
                           double strapThreshold, int openShutterBreaths, bool autoCloseShutter);

protected:
    QVXPFEffort* GetStrapEffort() const override;
    QVXStrapSourceData* GetStrapTrace() const override;
    bool RunPhases() override;
    // The panting's airway resistance is calculated from its flow.
    bool StoresFlow() const override { return true; }

private:
    bool OpenShutterPhase();

    QVXStrapRawEffort* m_strapEffort = nullptr;
};
