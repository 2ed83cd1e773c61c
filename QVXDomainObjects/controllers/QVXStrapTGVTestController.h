#pragma once

#include "QVXStrapTestController.h"

class QVXStrapTGVEffort;

// Acquires the efforts of the strap thoracic-gas-volume test on its worker
// thread for the strap TGV screen: quiet tidal breathing, then breathing
// against the closed shutter for a set number of seconds. After each
// effort it prepares the next one until the screen stops it.
class QVXStrapTGVTestController : public QVXStrapTestController
{
public:
    QVXStrapTGVTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    // Stops the thread while its phases can still run.
    ~QVXStrapTGVTestController() override;

    // Before the thread starts. The tidal fraction is kept for the screen;
    // the strap threshold is not checked in this test.
    void SetTestParameters(QVXVisit* visit, QVXStrapTGVEffort* strapEffort, QVXSVCEffort* svcEffort,
                           QVXCalibrationRecord* calibration, bool startOnCommand, double switchInVolume,
                           double pctTidal, double strapThreshold, int openShutterBreaths,
                           int closedShutterDuration, bool autoCloseShutter);

    int GetClosedShutterDuration() const { return m_closedShutterDuration; }
    double GetPctTidal() const { return m_pctTidal; }

protected:
    QVXPFEffort* GetStrapEffort() const override;
    QVXStrapSourceData* GetStrapTrace() const override;
    bool RunPhases() override;

private:
    int m_closedShutterDuration = 3;
    double m_pctTidal = 0.5;
    QVXStrapTGVEffort* m_strapEffort = nullptr;
};
