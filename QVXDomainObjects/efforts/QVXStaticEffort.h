#pragma once

#include "QVXPFEffort.h"
#include "QVXStaticSourceData.h"

#include <array>
#include <cstdint>
#include <utility>

// One static-compliance manoeuvre: from the end of a quiet expiration up to
// total lung capacity and slowly back down with occlusions, with volume and
// oesophageal pressure recorded.
class QVXStaticEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their StaticData columns; FRCN2 and
    // PredTLC are borrowed from other tests and not stored.
    enum VariableId : int32_t
    {
        PtpMax = 119,
        PtpMaxVol = 120,
        Ptp90TLC = 121,
        Ptp80TLC = 122,
        Ptp70TLC = 123,
        Ptp60TLC = 124,
        Ptp50TLC = 125,
        Ptp40TLC = 126,
        Ptp30TLC = 127,
        Ptp20TLC = 128,
        Ptp90PredTLC = 280,
        Ptp80PredTLC = 281,
        Ptp70PredTLC = 282,
        Ptp60PredTLC = 283,
        Ptp50PredTLC = 284,
        Ptp40PredTLC = 285,
        Ptp30PredTLC = 286,
        Ptp20PredTLC = 287,
        PtpFRC = 129,
        TLCSt = 130,
        ICSt = 288,
        CoEffRetr = 131,
        CstI = 132,
        CstE = 133,
        SpCstI = 134,
        SpCstE = 135,
        FRCN2 = 60,
        PredTLC = 311,
    };
    static constexpr size_t VariableCount = 28;

    // Selection flags besides the effort's own (index 0).
    static constexpr int InspiratoryFlag = 1;
    static constexpr int ExpiratoryFlag = 2;
    static constexpr int RecoilFlag = 3;

    QVXStaticEffort();
    QVXStaticEffort(const QVXStaticEffort& other) = default;
    QVXStaticEffort& operator=(const QVXStaticEffort& other) = default;
    ~QVXStaticEffort() override = default;

    // The base, test type static compliance, the three flags clear and
    // every result 0.0.
    void Clear() override;

    // Index 0 is the effort's own selection, 1 to 3 the inspiratory,
    // expiratory and recoil flags; any other index is reported and reads
    // as not selected.
    bool IsSelected(int flagIndex) const override;
    // Index 0 selects the effort whatever the value. Any other index sets
    // its flag (an unknown one is reported), and the effort is then selected
    // exactly when one of the three flags is.
    void SetSelected(bool selected, int flagIndex) override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // The inspiratory static compliance.
    void ComputeVariables(QVXVisit* visit) override;
    // The recoil pressures, the expiratory compliance and the specific
    // compliances, after the lookup of FRC and TLC.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // FRC from the plethysmography effort of the stage, else from the
    // washout effort, else from the washout predicted row; TLC from the
    // same two efforts (never from a predicted row) and the predicted TLC
    // from the plethysmography predicted row. A best-of effort keeps its own.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // Shifts the volume so that its smallest value is 0, then the pressures
    // at full inspiration, the inspiratory capacity and the points the
    // expiration is read from. A manually entered effort is refused.
    void Calculate(QVXVisit* visit) override;

    // The compliance over the span above the end-expiratory level, between
    // the two trace indexes; 0.0 when it cannot be measured.
    double GetCompliance(int first, int last) const;
    // The oesophageal pressure, read from the selected points, at the
    // volume where the lung holds that percent of the TLC; 0.0 when no
    // selected point reaches it.
    double GetPressureAtTLCPercent(int percent, double totalLungCapacity) const;

    QVXStaticSourceData& GetStaticSourceData() { return m_sourceData; }
    const QVXStaticSourceData& GetStaticSourceData() const { return m_sourceData; }

private:
    // The transitions that bound the manoeuvre: the start of the inspiration,
    // its end and the end of the expiration.
    struct Manoeuvre
    {
        int inspirationStart = -1;
        int inspirationEnd = -1;
        int expirationEnd = -1;
    };
    // False, reported, when the start transition is one to expiration.
    bool StartsWithInspiration() const;
    // False when the trace has no transition after the start.
    bool FindManoeuvre(Manoeuvre& manoeuvre) const;
    double& Result(int variableId) { return *FindVariable(variableId); }
    double Result(int variableId) const { return *FindVariable(variableId); }

    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    QVXStaticSourceData m_sourceData;
    bool m_inspiratorySelected = false;
    bool m_expiratorySelected = false;
    bool m_recoilSelected = false;
    // In the order of the variable ids above.
    std::array<double, VariableCount> m_results{};
};
