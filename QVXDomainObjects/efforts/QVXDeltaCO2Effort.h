#pragma once

#include "QVXDeltaCO2SourceData.h"
#include "QVXPFEffort.h"

// One recording of the delta-CO2 test: the breathing pattern, the dead
// space and its ratio to the tidal volume, the slope of the CO2 plateau and
// the lung volume from the sigh.
class QVXDeltaCO2Effort : public QVXPFEffort
{
public:
    // Variable ids, named after their DeltaCO2Data columns.
    enum VariableId : int32_t
    {
        Vt = 58,
        FRC = 59,
        RR = 199,
        Ti = 200,
        Te = 201,
        DPhase3 = 202,
        Ttot = 203,
        Vd = 208,
        VdVt = 238,
    };

    QVXDeltaCO2Effort();
    QVXDeltaCO2Effort(const QVXDeltaCO2Effort& other) = default;
    QVXDeltaCO2Effort& operator=(const QVXDeltaCO2Effort& other) = default;
    ~QVXDeltaCO2Effort() override = default;

    // Every value 0, test type DeltaCO2.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the DeltaCO2 ids; any other is reported, reads 0.0 and is not
    // stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The results from the breath analysis of the trace; the dead space net
    // of the external dead space, and its ratio to the tidal volume. A
    // manually entered effort is refused and keeps its values.
    void Calculate(QVXVisit* visit) override;

    QVXDeltaCO2SourceData& GetSourceData() { return m_sourceData; }
    const QVXDeltaCO2SourceData& GetSourceData() const { return m_sourceData; }

    // Dead space of mouthpiece and filter in mL, subtracted from the
    // measured dead space; not stored.
    double GetExternalDeadSpace() const { return m_values.externalDeadSpace; }
    void SetExternalDeadSpace(double externalDeadSpaceML)
    {
        m_values.externalDeadSpace = externalDeadSpaceML;
    }

private:
    // Everything Clear resets, in the order the effort holds it.
    struct Values
    {
        double FRC = 0.0;
        double DPhase3 = 0.0;
        double Vd = 0.0;
        double Ti = 0.0;
        double Te = 0.0;
        double Ttot = 0.0;
        double RR = 0.0;
        double Vt = 0.0;
        double VdVt = 0.0;
        double externalDeadSpace = 0.0;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXDeltaCO2SourceData m_sourceData;
    Values m_values;
};
