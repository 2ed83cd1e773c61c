#pragma once

#include "QVXMIPMEPSourceData.h"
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

    // The base, test type MIP/MEP, the source data, the values 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // The lung volume of the manoeuvre in percent of the total lung
    // capacity of the effort's stage; 0.0 without pressures or volumes.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // The inspiratory and total lung capacity of the visit's lung-volume
    // record of the effort's stage; 0.0 without one.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // The most negative and most positive pressure of the occlusion window;
    // the one larger in magnitude is kept (MEP on equal magnitudes) and its
    // point selected. The effort is left deselected.
    void Calculate(QVXVisit* visit) override;

    QVXMIPMEPSourceData& GetMIPMEPSourceData() { return m_sourceData; }
    const QVXMIPMEPSourceData& GetMIPMEPSourceData() const { return m_sourceData; }
    // Working values of the lookup; copied, never stored.
    double GetInspiratoryCapacity() const { return m_inspiratoryCapacity; }
    double GetTotalLungCapacity() const { return m_totalLungCapacity; }

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    QVXMIPMEPSourceData m_sourceData;
    double m_maximalExpiratoryPressure = 0.0;
    double m_maximalInspiratoryPressure = 0.0;
    double m_inspiratoryCapacity = 0.0;
    double m_totalLungCapacity = 0.0;
    double m_percentOfTLC = 0.0;
};
