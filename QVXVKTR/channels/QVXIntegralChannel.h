#pragma once

#include "QVXChannel.h"

// The running integral of its source (volume from flow), by the trapezoid
// of each two successive samples, so that the output belongs to the same
// instant as the source's value: each update adds the mean of the source's
// last and present values divided by the sample frequency to the calibrated
// output. The first sample of a run (after a reset, and at each start of
// sampling, which sets the frequency) adds nothing: no interval of the run
// lies behind it. A post-offset set by a consumer acts on one sample only,
// so it shifts the integral once (a re-zero of the volume).
class QVXIntegralChannel : public QVXChannel
{
public:
    ~QVXIntegralChannel() override;
    void SetSampleFrequency(int hz) override;
    void Reset() override;
    bool UpdateFromSources() override;

private:
    double m_lastInput = 0.0;
    bool m_hasLastInput = false;
};
