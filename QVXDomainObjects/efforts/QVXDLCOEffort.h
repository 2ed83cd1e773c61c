#pragma once

#include "QVXDLCOGasSourceData.h"
#include "QVXDLCOSVCSourceData.h"
#include "QVXPFEffort.h"

#include <array>
#include <cstdint>
#include <string>

// One manoeuvre of the single-breath diffusion test: its measured inputs
// (gas fractions, breath-hold time, inspired volume), the diffusing
// capacities and lung volumes derived from them, and the acceptability
// codes of the manoeuvre. Diffusing capacities are held in the stored unit
// system.
class QVXDLCOEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their DLCOData columns (52 is the reference
    // vital capacity, not stored).
    enum VariableId : int32_t
    {
        RefVC = 52,
        DLCOunc = 102,
        DLCOcor = 103,
        Dm = 104,
        Kco = 105,
        VA = 106,
        DLVA = 107,
        SVCSB = 108,
        FRCSB = 109,
        RVSB = 110,
        ERVSB = 111,
        TLCSB = 112,
        RVTLCSB = 113,
        TAU = 114,
        FiNe = 223,
        FeNe = 224,
        FiCO = 225,
        FeCO = 226,
        BHT = 227,
        IVC = 228,
        StartCollectVol = 229,
        StopCollectVol = 230,
    };

    // Acceptable breath-hold time, seconds.
    static constexpr double SHORTEST_BREATH_HOLD = 8.0;
    static constexpr double LONGEST_BREATH_HOLD = 12.0;
    // Smallest acceptable inspired volume, percent of the reference VC.
    static constexpr int SMALLEST_INSPIRED_VOLUME_PCT = 90;

    QVXDLCOEffort();
    QVXDLCOEffort(const QVXDLCOEffort& other) = default;
    QVXDLCOEffort& operator=(const QVXDLCOEffort& other) = default;
    ~QVXDLCOEffort() override = default;

    // Every value 0, the codes empty, test type DLCO.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the DLCO ids; any other is reported, reads 0.0 and is not stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The single-breath calculation: alveolar volume and uncorrected
    // diffusing capacity from the gas fractions. With a volume trace it
    // also computes the cross-test values, grades the manoeuvre into the
    // code string and deselects the effort (the operator selects it again).
    void Calculate(QVXVisit* visit) override;
    // Lung volumes from the alveolar volume, and the diffusing capacity
    // corrected for the haemoglobin and carboxyhaemoglobin of the visit's
    // blood test, with DL/VA, Kco and the time constant. Manually entered
    // efforts keep their values.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // ERV and IC from the visit's SVC test, and the reference vital
    // capacity: the larger of the matching SVC and FVC efforts' (their
    // predicted rows when neither has one).
    void LookupCrossTestVariables(QVXVisit* visit) override;

    // A measured row without a diffusing capacity and an alveolar volume:
    // nothing was measured.
    bool IsBlank() const;

    QVXDLCOSVCSourceData& GetSVCSourceData() { return m_SVCSourceData; }
    const QVXDLCOSVCSourceData& GetSVCSourceData() const { return m_SVCSourceData; }
    QVXDLCOGasSourceData& GetGasSourceData() { return m_gasSourceData; }
    const QVXDLCOGasSourceData& GetGasSourceData() const { return m_gasSourceData; }

    const std::string& GetDLCOATSCodes() const { return m_values.DLCOATSCodes; }
    void SetDLCOATSCodes(const std::string& codes) { m_values.DLCOATSCodes = codes; }
    int32_t GetCollectionProtocol() const { return m_values.CollectionProtocol; }
    void SetCollectionProtocol(int32_t collectionProtocol)
    {
        m_values.CollectionProtocol = collectionProtocol;
    }
    int32_t GetMouthPressureError() const { return m_values.MouthPressureError; }
    void SetMouthPressureError(int32_t mouthPressureError)
    {
        m_values.MouthPressureError = mouthPressureError;
    }
    // The FVC of the matching FVC effort of the visit, kept between look-ups.
    double GetLookedUpFVC() const { return m_values.lookedUpFVC; }
    // Four timing marks of the manoeuvre, for the acquisition to fill: code
    // "5" when the second minus the first exceeds 3.0, code "4" when the
    // third exceeds the fourth. 0 (no code) until then.
    const std::array<double, 4>& GetTimingValues() const { return m_values.timingValues; }
    void SetTimingValues(const std::array<double, 4>& values) { m_values.timingValues = values; }

private:
    // Everything Clear resets, in the order the effort holds it.
    struct Values
    {
        std::array<double, 4> timingValues{};
        double DLCOcor = 0.0;
        double DLCOunc = 0.0;
        double DLVA = 0.0;
        double Dm = 0.0;
        double ERVSB = 0.0;
        double FRCSB = 0.0;
        double Kco = 0.0;
        double RVSB = 0.0;
        double RVTLCSB = 0.0;
        double SVCSB = 0.0;
        double TAU = 0.0;
        double TLCSB = 0.0;
        double VA = 0.0;
        double FiNe = 0.0;
        double FeNe = 0.0;
        double FiCO = 0.0;
        double FeCO = 0.0;
        double BHT = 0.0;
        double IVC = 0.0;
        std::string DLCOATSCodes;
        int32_t CollectionProtocol = 0;
        double StartCollectVol = 0.0;
        double StopCollectVol = 0.0;
        int32_t MouthPressureError = 0;
        // The vital capacity against which the inspired volume is graded.
        double referenceVC = 0.0;
        double lookedUpFVC = 0.0;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);
    std::string AcceptabilityCodes() const;

    QVXDLCOSVCSourceData m_SVCSourceData;
    QVXDLCOGasSourceData m_gasSourceData;
    Values m_values;
};
