#pragma once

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

    // A measured row without a diffusing capacity and an alveolar volume:
    // nothing was measured.
    bool IsBlank() const;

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
    // Four timing marks of the manoeuvre; nothing fills them yet.
    const std::array<double, 4>& GetTimingValues() const { return m_values.timingValues; }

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

    Values m_values;
};
