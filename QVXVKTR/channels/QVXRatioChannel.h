#pragma once

#include "QVXChannel.h"

// A numerator (source or constant) over a divisor (source or constant);
// 0 when the divisor is 0.
class QVXRatioChannel : public QVXChannel
{
public:
    ~QVXRatioChannel() override;
    bool UpdateFromSources() override;

    QVXChannel* GetDivisor() const { return m_divisor; }
    void SetDivisor(QVXChannel* value) { m_divisor = value; }
    double GetNumeratorConstant() const { return m_numeratorConstant; }
    void SetNumeratorConstant(double value) { m_numeratorConstant = value; }
    double GetDivisorConstant() const { return m_divisorConstant; }
    void SetDivisorConstant(double value) { m_divisorConstant = value; }

private:
    QVXChannel* m_divisor = nullptr;
    double m_numeratorConstant = 0.0;
    double m_divisorConstant = 1.0;
};
