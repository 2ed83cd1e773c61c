#pragma once

#include "QVXPFEffort.h"

// One manoeuvre of the single-breath nitrogen test: the closing volume and
// capacity, the nitrogen plateau, the anatomic dead space and the lung
// volumes by nitrogen dilution.
class QVXSBN2Effort : public QVXPFEffort
{
public:
    QVXSBN2Effort();
    QVXSBN2Effort(const QVXSBN2Effort& other) = default;
    QVXSBN2Effort& operator=(const QVXSBN2Effort& other) = default;
    ~QVXSBN2Effort() override = default;

    // Every value 0, test type SBN2.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the SBN2 ids; any other is reported, reads 0.0 and is not stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // Dead space of mouthpiece and filter in mL, subtracted from the
    // measured dead space.
    double GetExternalDeadSpace() const { return m_values.externalDeadSpace; }
    void SetExternalDeadSpace(double externalDeadSpaceML)
    {
        m_values.externalDeadSpace = externalDeadSpaceML;
    }
    // The total lung capacity of the visit's matching FVC effort.
    double GetReferenceTLC() const { return m_values.referenceTLC; }

private:
    // Everything Clear resets, in the order the effort holds it.
    struct Values
    {
        double externalDeadSpace = 0.0;
        double CC = 0.0;
        double CCFRC = 0.0;
        double CCTLC = 0.0;
        double CV = 0.0;
        double CVVC = 0.0;
        double DPhase3 = 0.0;
        double N27501250 = 0.0;
        double SVCSBN2 = 0.0;
        double TLCSBN2 = 0.0;
        double VDanSBN2 = 0.0;
        double ICSBN2 = 0.0;
        double referenceTLC = 0.0;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    Values m_values;
};
