#pragma once

#include "QVXChannel.h"

// A square-root flow transducer channel: its source is the zeroed volts,
// with a noise threshold in volts and, for the high range, a phase difference.
class QVXSqrtChannel : public QVXChannel
{
public:
    ~QVXSqrtChannel() override;

    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double value) { m_threshold = value; }
    double GetPhaseDifference() const { return m_phaseDifference; }
    void SetPhaseDifference(double value) { m_phaseDifference = value; }

private:
    double m_threshold = 0.0;
    double m_phaseDifference = 0.0;
};
