#pragma once

#include "QVXFOTFilterData.h"
#include "QVXPFEffort.h"

#include <cstdint>
#include <utility>
#include <vector>

// One manoeuvre of the forced-oscillation test. It holds no trace but a
// ready-made frequency table (resistance R, reactance X and coherence per
// oscillation frequency), the response of the bacterial filter used, the
// polynomials fitted to R and X, and the indices derived from them.
class QVXFOTEffort : public QVXPFEffort
{
public:
    // Highest polynomial degree a fit may use, unless told otherwise.
    static constexpr int32_t DefaultFitOrder = 5;
    // Variable ids: the eight indices, then R, X and coherence of each
    // point of the frequency table, one series after the other.
    static constexpr int FirstIndexId = 334;
    static constexpr int FirstResistanceId = 342;
    static constexpr int FirstReactanceId = 365;
    static constexpr int FirstCoherenceId = 388;
    static constexpr int PointsPerSeries = 23;

    QVXFOTEffort();
    // Copies take the indices, both tables and both fits; the coherence
    // screening stays that of the target (cleared in a new copy).
    QVXFOTEffort(const QVXFOTEffort& other);
    QVXFOTEffort& operator=(const QVXFOTEffort& other);
    ~QVXFOTEffort() override = default;

    // Indices 0, empty tables, no fit, no screening, fit order 5, test type
    // FOT.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // The indices, and R, X and coherence of each point: a point beyond its
    // column reads 0.0, and writing one grows the table up to it. Any other
    // id is reported, reads 0.0 and is not stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The measured frequency table, whole.
    QVXFOTFilterData GetResults() const { return m_values.results; }
    void SetResults(QVXFOTFilterData results) { m_values.results = std::move(results); }
    // Coefficients of the fitted polynomials, constant term first; empty
    // when there is no fit.
    void GetResistanceFitCoefficients(std::vector<double>& coefficients) const;
    void GetReactanceFitCoefficients(std::vector<double>& coefficients) const;
    void SetResistanceFitCoefficients(const std::vector<double>& coefficients);
    void SetReactanceFitCoefficients(const std::vector<double>& coefficients);

private:
    // Everything a copy takes.
    struct Values
    {
        QVXFOTFilterData results;
        QVXFOTFilterData filter;
        std::vector<double> resistanceFitCoefficients;
        std::vector<double> reactanceFitCoefficients;
        // The indices are held in single precision.
        float DiscFn = 0.0f;
        float FRes = 0.0f;
        float AvrR_4_24 = 0.0f;
        float AvrX_4_24 = 0.0f;
        float FDep_4_24 = 0.0f;
        float AvrRFull = 0.0f;
        float AvrXFull = 0.0f;
        float FDepFull = 0.0f;
    };

    // The coherence screening of the last calculation, which copies leave
    // behind.
    struct Screening
    {
        int32_t coherentPointCount = 0;
        int32_t coherentPointCount4To24 = 0;
        int32_t firstCoherentIndex = 0;
        int32_t lastCoherentIndex = 0;
        double lowerFitFrequency = 0.0;
        double upperFitFrequency = 0.0;
        // 1, 2 or 3 after a screening; 0 before.
        int32_t fitStatus = 0;
        // One entry per point: 1 coherent, 0 not.
        std::vector<int32_t> coherenceMask;
        int32_t fitOrder = DefaultFitOrder;
    };

    // The index that an id from 334 to 341 names; null for any other id.
    static float Values::*IndexMember(int variableId);

    Values m_values;
    Screening m_screening;
};
