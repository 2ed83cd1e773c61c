#pragma once

#include "QVXPFEffort.h"
#include "QVXSBN2SourceData.h"
#include "QVXSVCSourceData.h"

// One manoeuvre of the single-breath nitrogen test: the closing volume and
// capacity, the nitrogen plateau, the anatomic dead space and the lung
// volumes by nitrogen dilution.
class QVXSBN2Effort : public QVXPFEffort
{
public:
    // Variable ids, named after their SBN2Data columns.
    enum VariableId : int32_t
    {
        CV = 90,
        CC = 91,
        DPhase3 = 92,
        CVVC = 93,
        CCTLC = 94,
        CCFRC = 95,
        N27501250 = 96,
        VDanSBN2 = 97,
        TLCSBN2 = 98,
        SVCSBN2 = 99,
        ICSBN2 = 289,
    };

    // Exhaled volumes between which the nitrogen rise is read, litres; the
    // manoeuvre must reach the upper one.
    static constexpr double N2_RISE_FROM = 0.75;
    static constexpr double N2_RISE_TO = 1.25;
    // Nitrogen fraction of the lungs before the breath of oxygen.
    static constexpr double ALVEOLAR_N2_FRACTION = 0.8;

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

    // Vital capacity, nitrogen rise and inspiratory capacity from the
    // traces, and the phase marks on the nitrogen trace. A manually entered
    // effort is refused and keeps its values.
    void Calculate(QVXVisit* visit) override;
    // Closing volume, plateau slope and anatomic dead space from the phase
    // marks; the plateau line's intercept goes to the nitrogen trace.
    void ComputeVariables(QVXVisit* visit) override;
    // TLC by nitrogen dilution and the closing capacity with its ratios.
    // Manually entered and best-of efforts keep theirs (a best-of effort's
    // are the stage means).
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // The reference TLC from the visit's matching FVC effort.
    void LookupCrossTestVariables(QVXVisit* visit) override;

    QVXSBN2SourceData& GetSBN2SourceData() { return m_SBN2SourceData; }
    const QVXSBN2SourceData& GetSBN2SourceData() const { return m_SBN2SourceData; }
    QVXSVCSourceData& GetSVCSourceData() { return m_SVCSourceData; }
    const QVXSVCSourceData& GetSVCSourceData() const { return m_SVCSourceData; }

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

    QVXSBN2SourceData m_SBN2SourceData;
    QVXSVCSourceData m_SVCSourceData;
    Values m_values;
};
