#pragma once

#include "QVXChannel.h"

// Pneumotach pressure to flow: the signed square root of the source volts,
// times an optional gain channel; inputs below the threshold give 0.
class QVXSqrtChannel : public QVXChannel
{
public:
    ~QVXSqrtChannel() override;
    bool UpdateFromSources() override;

    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double value) { m_threshold = value; }
    QVXChannel* GetGainSource() const { return m_gainSource; }
    void SetGainSource(QVXChannel* value) { m_gainSource = value; }
    // The high range's calibrated phase difference, kept with its set-up.
    double GetPhaseDifference() const { return m_phaseDifference; }
    void SetPhaseDifference(double value) { m_phaseDifference = value; }

private:
    double m_threshold = 0.0;
    QVXChannel* m_gainSource = nullptr;
    double m_phaseDifference = 0.0;
};
