#pragma once

#include "QVXChannel.h"

// A gas percentage by difference: factor x (100 - source - second), 0 when
// the sources add up to more than 100.
class QVXDerivedGasPctChannel : public QVXChannel
{
public:
    ~QVXDerivedGasPctChannel() override;
    bool UpdateFromSources() override;

    QVXChannel* GetSecondSource() const { return m_secondSource; }
    void SetSecondSource(QVXChannel* value) { m_secondSource = value; }
    double GetFactor() const { return m_factor; }
    void SetFactor(double value) { m_factor = value; }

private:
    QVXChannel* m_secondSource = nullptr;
    double m_factor = 1.0;
};
