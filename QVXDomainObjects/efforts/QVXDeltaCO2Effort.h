#pragma once

#include "QVXPFEffort.h"

// One recording of the delta-CO2 test: the breathing pattern, the dead
// space and its ratio to the tidal volume, the slope of the CO2 plateau and
// the lung volume from the sigh.
class QVXDeltaCO2Effort : public QVXPFEffort
{
public:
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

    Values m_values;
};
