#pragma once

#include "QVXChannel.h"

// The running integral of its source: each update adds the source value
// divided by the sample frequency (volume from flow).
class QVXIntegralChannel : public QVXChannel
{
public:
    ~QVXIntegralChannel() override;
    bool UpdateFromSources() override;
    void Reset() override;

    double GetSum() const { return m_sum; }
    void SetSum(double value) { m_sum = value; }

private:
    double m_sum = 0.0;
};
