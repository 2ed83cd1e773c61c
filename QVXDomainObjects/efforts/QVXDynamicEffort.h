#pragma once

#include "QVXDynamicSourceData.h"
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

    // The base, the source data, test type dynamic compliance, the seven
    // values 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // Breathing rate, tidal volume, compliance and resistances from the
    // breaths of the window. Fewer than two peaks leave every value as it
    // was; a manually entered effort keeps its values.
    void ComputeVariables(QVXVisit* visit) override;
    // The dynamic compliance over the static inspiratory compliance of the
    // matching static effort; 0.0 without one.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // Closes the window at the last point. A manually entered effort is
    // refused.
    void Calculate(QVXVisit* visit) override;

    QVXDynamicSourceData& GetDynamicSourceData() { return m_sourceData; }
    const QVXDynamicSourceData& GetDynamicSourceData() const { return m_sourceData; }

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
    QVXDynamicSourceData m_sourceData;
};
