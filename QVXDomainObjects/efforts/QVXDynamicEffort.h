#pragma once

#include "QVXPFEffort.h"

#include <cstdint>
#include <utility>

// One dynamic-compliance recording: quiet breathing with an oesophageal
// pressure catheter.
class QVXDynamicEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their DynamicData columns.
    enum VariableId : int32_t
    {
        RRDyn = 136,
        TVDyn = 137,
        Cdyn = 138,
        CdynCst = 139,
        RpIDyn = 140,
        RpEDyn = 141,
        RpDyn = 142,
    };

    QVXDynamicEffort();
    QVXDynamicEffort(const QVXDynamicEffort& other) = default;
    QVXDynamicEffort& operator=(const QVXDynamicEffort& other) = default;
    ~QVXDynamicEffort() override = default;

    // The base, test type dynamic compliance, the seven values 0.0.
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

    double m_breathingRate = 0.0;
    double m_tidalVolume = 0.0;
    double m_dynamicCompliance = 0.0;
    double m_complianceRatio = 0.0;
    double m_inspiratoryResistance = 0.0;
    double m_expiratoryResistance = 0.0;
    double m_meanResistance = 0.0;
};
