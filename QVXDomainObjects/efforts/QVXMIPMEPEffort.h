#pragma once

#include "QVXPFEffort.h"

#include <cstdint>
#include <utility>

// One respiratory-pressure recording against an occluded airway. After its
// calculation it keeps only the larger of the two pressures in magnitude.
class QVXMIPMEPEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their MipData columns.
    enum VariableId : int32_t
    {
        MEP = 38,
        MIP = 39,
        PercentTLC = 246,
    };

    QVXMIPMEPEffort();
    QVXMIPMEPEffort(const QVXMIPMEPEffort& other) = default;
    QVXMIPMEPEffort& operator=(const QVXMIPMEPEffort& other) = default;
    ~QVXMIPMEPEffort() override = default;

    // The base, test type MIP/MEP, the values 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    double m_maximalExpiratoryPressure = 0.0;
    double m_maximalInspiratoryPressure = 0.0;
    double m_percentOfTLC = 0.0;
};
