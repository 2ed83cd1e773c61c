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
    // A point is coherent from this coherence on.
    static constexpr double CoherenceThreshold = 0.95;
    // Upper end of the low band over which the 4 to 24 Hz indices run.
    static constexpr double LowBandUpperHz = 24.0;
    // The highest degree the orthonormal basis can hold.
    static constexpr int MaxFitDegree = 22;

    // What the coherence screening allows.
    enum FIT_STATUS : int32_t
    {
        NotScreened = 0,
        // Enough coherent points between 4 and 24 Hz.
        LowBandFit = 1,
        // Too few coherent points overall.
        FewCoherentPoints = 2,
        // Enough points overall but too few in the low band: no indices.
        NoIndices = 3,
    };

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
    void SetResults(QVXFOTFilterData results);
    // Coefficients of the fitted polynomials, constant term first; empty
    // when there is no fit.
    void GetResistanceFitCoefficients(std::vector<double>& coefficients) const;
    void GetReactanceFitCoefficients(std::vector<double>& coefficients) const;
    void SetResistanceFitCoefficients(const std::vector<double>& coefficients);
    void SetReactanceFitCoefficients(const std::vector<double>& coefficients);

    // The bacterial filter's response, subtracted from a measured table by
    // the next calculation.
    const QVXFOTFilterData& GetFilter() const { return m_values.filter; }
    void SetFilter(QVXFOTFilterData filter);

    // Refuses a manually entered effort. Subtracts the filter (once per
    // table and filter), screens the coherence, fits R and X and derives
    // the indices from the fits.
    void Calculate(QVXVisit* visit) override;
    // Only checks the visit: the test needs no other test's values.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    void LookupCrossTestVariables(QVXVisit* visit) override;

    // Fits a valid table that has no fit yet; true when a fit exists then.
    bool EnsureFit();
    // The fitted R and X at a frequency; 0.0 for an invalid table.
    double EvaluateResistanceFit(double frequency);
    double EvaluateReactanceFit(double frequency);

    // The steps of the calculation.
    void ApplyFilterCompensation();
    void ScreenCoherence();
    // Least-squares polynomials through the coherent points between the two
    // frequencies, of at most maxDegree; fixedDegree -1 chooses each
    // degree from the residual variances.
    void FitImpedance(double lowestFrequency, double highestFrequency, int maxDegree, int fixedDegree);
    // The degree chosen from the residual sums of the degrees 0 .. n of a
    // fit through pointCount points.
    static int ChooseFitDegree(const std::vector<double>& residualSums, int pointCount);

    // Polynomials given by their coefficients, constant term first.
    static double EvaluatePolynomial(const std::vector<double>& coefficients, double x);
    // The mean value over [a, b] of the polynomial and of its derivative;
    // over an interval of no width, the value at its point.
    static double PolynomialMean(const std::vector<double>& coefficients, double a, double b);
    static double PolynomialMeanSlope(const std::vector<double>& coefficients, double a, double b);
    // Appends 1 and the means of x, x^2 .. x^count over [a, b].
    static void BuildPowerMeans(std::vector<double>& means, int count, double a, double b);
    // The first upward zero crossing of the polynomial in [a, b]; the last
    // point of a negative run that never crosses; 0.0 when it starts
    // positive.
    static double FindResonanceFrequency(const std::vector<double>& coefficients, double a, double b);

    // The last screening.
    int32_t GetFitStatus() const { return m_screening.fitStatus; }
    int32_t GetCoherentPointCount() const { return m_screening.coherentPointCount; }
    int32_t GetCoherentPointCount4To24() const { return m_screening.coherentPointCount4To24; }
    int32_t GetFirstCoherentIndex() const { return m_screening.firstCoherentIndex; }
    int32_t GetLastCoherentIndex() const { return m_screening.lastCoherentIndex; }
    double GetLowerFitFrequency() const { return m_screening.lowerFitFrequency; }
    double GetUpperFitFrequency() const { return m_screening.upperFitFrequency; }
    const std::vector<int32_t>& GetCoherenceMask() const { return m_screening.coherenceMask; }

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
        // The filter has been subtracted from this table; a new table or a
        // new filter starts again.
        bool filterCompensated = false;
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
