#pragma once

#include "QVXChannel.h"

// A gas percentage on dry gas, from the wet one (the source) and the water
// vapour percentage. With a breath-state channel, a target and a tolerance it
// also rescales the signal once per breath so that the phase extreme (the
// smallest value, or the largest) comes within the tolerance of the target.
class QVXDryGasPctChannel : public QVXChannel
{
public:
    ~QVXDryGasPctChannel() override;
    void Reset() override;
    bool UpdateFromSources() override;

    // Switches the per-breath correction off (no breath state, no target).
    void ResetRunningState();
    // target outside 0..100 or tolerance <= 0: no correction.
    void SetScaleCorrection(QVXChannel* breathState, bool expiratory, bool trackMax, double target,
                            double tolerance);

    QVXChannel* GetH2OPercent() const { return m_waterPct; }
    void SetH2OPercent(QVXChannel* value) { m_waterPct = value; }
    QVXChannel* GetBreathState() const { return m_breathState; }
    double GetTarget() const { return m_target; }
    double GetTolerance() const { return m_tolerance; }
    double GetScaleFactor() const { return m_scaleFactor; }

private:
    void TrackExtreme(double dry);
    void RenewScaleFactor();

    QVXChannel* m_waterPct = nullptr;
    QVXChannel* m_breathState = nullptr;
    bool m_expiratory = false;
    bool m_trackMax = false;
    double m_target = -1.0;
    double m_tolerance = 0.0;
    int m_lastState = -1;
    double m_extreme = 0.0;
    double m_scaleFactor = 1.0;
};
