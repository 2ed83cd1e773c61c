#pragma once

#include "QVXPFEffort.h"

#include <cstdint>

// One point of a dose-response trend: the value of one variable at one
// moment of a bronchial-provocation test, with the dose of its stage. The
// effort base keeps its time, its kind (pre, challenge, post or an ordinary
// stage effort) and its cumulative dose units.
class QVXTrendEffort : public QVXPFEffort
{
public:
    QVXTrendEffort();
    QVXTrendEffort(const QVXTrendEffort& other) = default;
    QVXTrendEffort& operator=(const QVXTrendEffort& other) = default;
    ~QVXTrendEffort() override = default;

    // The effort base, then value 0.0, variable number -1 and dosage 0.0.
    void Clear() override;

    // A point holds one value, not a test's variables: asking it by id is a
    // programming error, reported; it reads 0.0 (or leaves the value) and
    // stores nothing.
    double GetVariable(int variableId) const override;
    void GetVariable(int variableId, double& value) const override;
    void SetVariable(int variableId, double value) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    int32_t GetVariableNumber() const { return m_variableNumber; }
    void SetVariableNumber(int32_t variableNumber) { m_variableNumber = variableNumber; }
    double GetDosage() const { return m_dosage; }
    void SetDosage(double dosage) { m_dosage = dosage; }

private:
    double m_value = 0.0;
    int32_t m_variableNumber = -1;
    double m_dosage = 0.0;
};
