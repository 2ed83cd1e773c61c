/*
 * Checks how a QVXFOTEffort turns 23 rows of frequency, coherence, resistance R and reactance X
 * into fitted polynomials and indices. Table builds the rows and EffortWith puts them into an
 * effort. From there a test either runs Calculate, or calls ScreenCoherence and then FitImpedance
 * itself and reads the coefficients back. Many expected values come from model curves with known
 * means, slopes and resonance, or from a separate GSL fit. Results are read as numbered variables
 * between 334 and 410, and the last test averages such variables over a collection.
 */
#include "QVXFOTEffort.h"
#include "QVXFOTEffortsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit.h>
#include <gsl/gsl_vector.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Literals further down, such as 23, 48 Hz and the variable numbers, presume the value 23: the
// last point, 22, is then 4 + 2 * 22 = 48 Hz.
constexpr int POINTS = QVXFOTEffort::PointsPerSeries;

// Points count from 0, so 24 Hz is point 10 and 26 Hz is point 11. The coherence lambdas below
// take the point, not the frequency, and use that edge.
double FrequencyOf(int point)
{
    return 4.0 + 2.0 * point;
}

// A measured table of the 23 frequencies 4 .. 48 Hz.
QVXFOTFilterData Table(
    const std::function<double(double)>& R, const std::function<double(double)>& X,
    const std::function<double(int)>& coherence = [](int) { return 0.99; })
{
    QVXFOTFilterData table;
    std::vector<double> f, c, r, x;
    for (int point = 0; point < POINTS; ++point)
    {
        f.push_back(FrequencyOf(point));
        c.push_back(coherence(point));
        r.push_back(R(FrequencyOf(point)));
        x.push_back(X(FrequencyOf(point)));
    }
    // Coherence belongs in column 2, R in column 3 and X in column 4. The four columns must stay
    // equally long, as a table whose columns disagree gets no fit.
    table.SetFrequencies(f);
    table.SetColumn2(c);
    table.SetColumn3(r);
    table.SetColumn4(x);
    // The type code matters for filter compensation: a measured table has the filter subtracted, a
    // predicted row does not.
    table.SetTypeCode(QVXFOTFilterData::MeasuredEffort);
    return table;
}

// The effort holds its table but is neither screened nor fitted yet; that is left to the test.
QVXFOTEffort EffortWith(const QVXFOTFilterData& table)
{
    QVXFOTEffort effort;
    effort.SetResults(table);
    return effort;
}

// A resistance-inertance-compliance model of the respiratory system:
// R falling with frequency, X = 2 pi f I - 1 / (2 pi f C), resonant where
// both terms meet.
constexpr double INERTANCE = 0.01;
constexpr double RESONANCE = 11.3;
const double COMPLIANCE = 1.0 / (std::pow(2.0 * std::numbers::pi * RESONANCE, 2) * INERTANCE);
// A straight line, so a fit of degree 1 or more can reproduce it, and its mean over an interval is
// its value at the midpoint.
double ModelR(double f)
{
    return 3.0 - 0.02 * f;
}
// Negative below 11.3 Hz (about -1.75 at 4 Hz) and positive above. The 1 / f term keeps it from
// being a polynomial, so tests on X need wider tolerances than those on R, and f must not be 0.
double ModelX(double f)
{
    const double w = 2.0 * std::numbers::pi * f;
    return w * INERTANCE - 1.0 / (w * COMPLIANCE);
}

// The least-squares polynomial of a degree through the points, by GSL.
std::vector<double> ReferenceFit(const std::vector<double>& f, const std::vector<double>& y, int degree)
{
    const size_t n = f.size();
    const size_t p = static_cast<size_t>(degree) + 1;
    gsl_matrix* design = gsl_matrix_alloc(n, p);
    gsl_vector* values = gsl_vector_alloc(n);
    gsl_vector* coefficients = gsl_vector_alloc(p);
    gsl_matrix* covariance = gsl_matrix_alloc(p, p);
    for (size_t i = 0; i < n; ++i)
    {
        // Row i of the design matrix holds the powers 1, f, f^2 and so on, for example 1, 4, 16 at
        // 4 Hz and degree 2. Coefficient j thus belongs to f^j, the order EvaluatePolynomial
        // expects.
        gsl_vector_set(values, i, y[i]);
        for (size_t j = 0; j < p; ++j)
            gsl_matrix_set(design, i, j, std::pow(f[i], static_cast<double>(j)));
    }
    double chiSquared = 0.0;
    gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(n, p);
    gsl_multifit_linear(design, values, coefficients, covariance, &chiSquared, work);
    std::vector<double> result(p);
    for (size_t j = 0; j < p; ++j)
        result[j] = gsl_vector_get(coefficients, j);
    // The coefficients are already copied into the vector, so the GSL objects, which have no
    // destructors, can be released by hand.
    gsl_multifit_linear_free(work);
    gsl_matrix_free(covariance);
    gsl_vector_free(coefficients);
    gsl_vector_free(values);
    gsl_matrix_free(design);
    return result;
}

// Turns the output parameter into a return value, so a fit can be used inside an expectation. An
// empty vector means there is no fit.
std::vector<double> Resistance(const QVXFOTEffort& effort)
{
    std::vector<double> coefficients;
    effort.GetResistanceFitCoefficients(coefficients);
    return coefficients;
}
std::vector<double> Reactance(const QVXFOTEffort& effort)
{
    std::vector<double> coefficients;
    effort.GetReactanceFitCoefficients(coefficients);
    return coefficients;
}
} // namespace

TEST(QVXFOTEffortFit, DegreeRuleFollowsTheResidualVariances)
{
    // Residual sums of 23 points whose variances are the listed values.
    const auto Sums = [](const std::vector<double>& variances)
    {
        // Undoes the division that makes a variance from a residual sum: a polynomial of degree j
        // uses j + 1 of the 23 degrees of freedom. A variance of 10 at degree 0 becomes 10 * 22 =
        // 220, and 2 at degree 1 becomes 2 * 21 = 42.
        std::vector<double> sums;
        for (size_t j = 0; j < variances.size(); ++j)
            sums.push_back(variances[j] * (23 - 1 - static_cast<double>(j)));
        return sums;
    };
    struct Case
    {
        std::vector<double> variances;
        int degree;
    } cases[] = {
        // Lowest at 5: the first real improvement going down is 10 / 2.
        {{10, 2, 1.9999, 1.9998, 1.9997, 1.9996}, 2},
        // Lowest strictly inside.
        {{10, 2, 1, 1.5, 1.6, 1.7}, 2},
        // Lowest at 0 and nothing improves: the highest degree.
        {{1, 2, 3, 4, 5, 6}, 5},
    };
    // The third variance differs in each case (1.9999, 1 and 3), so it serves as the label of a
    // failure.
    for (const Case& c : cases)
        EXPECT_EQ(QVXFOTEffort::ChooseFitDegree(Sums(c.variances), 23), c.degree) << c.variances[2];
}

// Compares the values of the two curves, not their coefficients. At 48 Hz f^5 is about 2.5e8, so a
// difference of 1e-14 in the highest coefficient already moves the curve by some 2.5e-6.
TEST(QVXFOTEffortFit, FixedDegreesMatchOrdinaryLeastSquares)
{
    // Scattered values, so every degree leaves a residual.
    const auto R = [](double f) { return 2.0 + 0.03 * f + 0.4 * std::sin(f); };
    const auto X = [](double f) { return -1.5 + 0.08 * f + 0.3 * std::cos(1.7 * f); };
    QVXFOTEffort effort = EffortWith(Table(R, X));
    // The default coherence of 0.99 passes at every point, so the effort fits the same 23 points
    // that the reference fit gets below.
    effort.ScreenCoherence();
    std::vector<double> f, r, x;
    for (int point = 0; point < POINTS; ++point)
    {
        f.push_back(FrequencyOf(point));
        r.push_back(R(FrequencyOf(point)));
        x.push_back(X(FrequencyOf(point)));
    }
    for (int degree = 0; degree <= 5; ++degree)
    {
        // The last argument fixes the degree, and -1 leaves the choice to the fit. A fixed degree
        // gives degree + 1 coefficients, which the size checks rely on before the curves are
        // compared.
        effort.FitImpedance(4.0, 48.0, 5, degree);
        const std::vector<double> expectedR = ReferenceFit(f, r, degree);
        const std::vector<double> expectedX = ReferenceFit(f, x, degree);
        ASSERT_EQ(Resistance(effort).size(), expectedR.size()) << degree;
        ASSERT_EQ(Reactance(effort).size(), expectedX.size()) << degree;
        for (double frequency : f)
        {
            EXPECT_NEAR(QVXFOTEffort::EvaluatePolynomial(Resistance(effort), frequency),
                        QVXFOTEffort::EvaluatePolynomial(expectedR, frequency), 1e-6)
                << degree << " " << frequency;
            EXPECT_NEAR(QVXFOTEffort::EvaluatePolynomial(Reactance(effort), frequency),
                        QVXFOTEffort::EvaluatePolynomial(expectedX, frequency), 1e-6)
                << degree << " " << frequency;
        }
    }
    // The automatic fit over all 23 points keeps six coefficients, whatever
    // degree it chose.
    effort.FitImpedance(4.0, 48.0, 5, -1);
    EXPECT_EQ(Resistance(effort).size(), 6u);
    EXPECT_EQ(Reactance(effort).size(), 6u);
}

TEST(QVXFOTEffortFit, PointsAndDegreesLimitTheFit)
{
    // R an exact quadratic, X an exact quintic: each fit finds its own.
    const auto R = [](double f) { return 1.0 + 0.1 * f - 0.002 * f * f; };
    // The quintic term grows from about 0.0001 at 4 Hz to about 25.5 at 48 Hz, so no lower degree
    // can follow X over the whole range.
    const auto X = [](double f) { return -2.0 + 1e-7 * std::pow(f, 5); };
    QVXFOTEffort effort = EffortWith(Table(R, X));
    effort.ScreenCoherence();
    effort.FitImpedance(4.0, 48.0, 5, -1);
    const std::vector<double> r = Resistance(effort);
    const std::vector<double> x = Reactance(effort);
    ASSERT_EQ(r.size(), 6u);
    // The table holds even frequencies, so 17 Hz also checks the curve between two measured
    // points.
    for (double f : {4.0, 17.0, 48.0})
    {
        EXPECT_NEAR(QVXFOTEffort::EvaluatePolynomial(r, f), R(f), 1e-7) << f;
        EXPECT_NEAR(QVXFOTEffort::EvaluatePolynomial(x, f), X(f), 1e-6) << f;
    }
    // Index 5 is the coefficient of f^5, which must come back as the 1e-7 put into X.
    EXPECT_NEAR(x[5], 1e-7, 1e-10);

    // 4 points (4 .. 10 Hz): straight lines. 5 points cannot carry degree 3.
    effort.FitImpedance(4.0, 10.0, 5, -1);
    EXPECT_EQ(Resistance(effort).size(), 2u);
    EXPECT_EQ(Reactance(effort).size(), 2u);
    // The range holds 4, 6, 8, 10 and 12 Hz. A refused fit must also wipe the earlier result: the
    // two coefficients left by the previous call are gone afterwards.
    effort.FitImpedance(4.0, 12.0, 5, 3);
    EXPECT_TRUE(Resistance(effort).empty());
    EXPECT_TRUE(Reactance(effort).empty());
    // Three points, or a range between the points: no fit.
    effort.FitImpedance(4.0, 8.0, 5, -1);
    EXPECT_TRUE(Resistance(effort).empty());
    effort.FitImpedance(4.5, 5.5, 5, -1);
    EXPECT_TRUE(Resistance(effort).empty());

    // A table in another order gives the same polynomial.
    QVXFOTFilterData table = Table(R, X);
    std::vector<double> f = table.GetFrequencies(), c = table.GetColumn2(), rr = table.GetColumn3(),
                        xx = table.GetColumn4();
    // Frequencies, R and X are reversed together so that each row keeps its own values. The
    // coherence is 0.99 in every row, so its column suits either order.
    std::reverse(f.begin(), f.end());
    std::reverse(rr.begin(), rr.end());
    std::reverse(xx.begin(), xx.end());
    table.SetFrequencies(f);
    table.SetColumn3(rr);
    table.SetColumn4(xx);
    QVXFOTEffort reversed = EffortWith(table);
    reversed.ScreenCoherence();
    reversed.FitImpedance(4.0, 48.0, 5, 2);
    // The last call on this effort left no coefficients, so it is fitted again before they are
    // read by index. The fixed degree 2 gives both efforts three coefficients that can be compared
    // one by one.
    effort.FitImpedance(4.0, 48.0, 5, 2);
    for (size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(Resistance(reversed)[j], Resistance(effort)[j], 1e-12);
}

TEST(QVXFOTEffortFit, DegenerateFrequenciesGiveNoFit)
{
    QVXFOTFilterData table = Table([](double) { return 2.0; }, [](double) { return -1.0; });
    // All 23 rows lie inside the fit range, so there are enough points, but a single distinct
    // frequency cannot determine even a straight line.
    table.SetFrequencies(std::vector<double>(POINTS, 8.0));
    QVXFOTEffort effort = EffortWith(table);
    effort.ScreenCoherence();
    effort.FitImpedance(4.0, 48.0, 5, -1);
    EXPECT_TRUE(Resistance(effort).empty());
    EXPECT_TRUE(Reactance(effort).empty());
}

// A coherence of 0.95 passes and 0.9499 does not; a NaN counts as not coherent. The cases differ
// in how many points pass in total and in how many of them lie in the band from 4 to 24 Hz.
TEST(QVXFOTEffort, CoherenceScreeningSetsTheFitStatusAndRange)
{
    struct Case
    {
        const char* name;
        std::function<double(int)> coherence;
        int status;
        int coherent;
        // Both ends of the band count, so points 0 to 10 give at most 11.
        int inBand;
        // Lowest and highest coherent frequency. With no coherent point the range comes out
        // inverted, 48 down to 4, so no frequency lies in it; with NoIndices both ends are 0.
        double low;
        double high;
    } cases[] = {
        {"all", [](int) { return 0.95; }, QVXFOTEffort::LowBandFit, 23, 11, 4.0, 48.0},
        {"none", [](int) { return 0.9499; }, QVXFOTEffort::FewCoherentPoints, 0, 0, 48.0, 4.0},
        // 26, 28, 30, 32 Hz only.
        {"four above 24 Hz", [](int p) { return p >= 11 && p <= 14 ? 1.0 : 0.5; },
         QVXFOTEffort::FewCoherentPoints, 4, 0, 26.0, 32.0},
        // 4, 6 and 24 Hz in the band, and 12 points above it.
        {"three in the band", [](int p) { return p <= 1 || p == 10 || p >= 11 ? 0.96 : std::nan(""); },
         QVXFOTEffort::NoIndices, 15, 3, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        QVXFOTEffort effort = EffortWith(Table(ModelR, ModelX, c.coherence));
        effort.ScreenCoherence();
        EXPECT_EQ(effort.GetFitStatus(), c.status) << c.name;
        EXPECT_EQ(effort.GetCoherentPointCount(), c.coherent) << c.name;
        EXPECT_EQ(effort.GetCoherentPointCount4To24(), c.inBand) << c.name;
        EXPECT_EQ(effort.GetLowerFitFrequency(), c.low) << c.name;
        EXPECT_EQ(effort.GetUpperFitFrequency(), c.high) << c.name;
        // The mask has one entry for each row of the table, whether or not the row is coherent.
        EXPECT_EQ(effort.GetCoherenceMask().size(), 23u) << c.name;
    }
}

TEST(QVXFOTEffort, PolynomialMeansSlopesAndResonance)
{
    // 1 + 2x + 3x^2 over [1, 3]: mean (3 + 9 + 27 - 3) / 2, mean slope
    // (p(3) - p(1)) / 2; the interval either way round; at a point, the value.
    const std::vector<double> p = {1.0, 2.0, 3.0};
    EXPECT_DOUBLE_EQ(QVXFOTEffort::PolynomialMean(p, 1.0, 3.0), 18.0);
    EXPECT_DOUBLE_EQ(QVXFOTEffort::PolynomialMean(p, 3.0, 1.0), 18.0);
    // p(3) = 34 and p(1) = 6, so the mean slope is 28 / 2 = 14.
    EXPECT_DOUBLE_EQ(QVXFOTEffort::PolynomialMeanSlope(p, 1.0, 3.0), 14.0);
    // An interval of no length would mean dividing 0 by 0, so the value at the point stands in for
    // the mean (1777) and the derivative there for the mean slope (146).
    EXPECT_DOUBLE_EQ(QVXFOTEffort::PolynomialMean(p, 24.0, 24.0), 1.0 + 48.0 + 3.0 * 576.0);
    EXPECT_DOUBLE_EQ(QVXFOTEffort::PolynomialMeanSlope(p, 24.0, 24.0), 2.0 + 6.0 * 24.0);
    EXPECT_EQ(QVXFOTEffort::PolynomialMean({}, 1.0, 3.0), 0.0);
    EXPECT_EQ(QVXFOTEffort::PolynomialMeanSlope({5.0}, 1.0, 3.0), 0.0);

    // (x - 11.3)(x + 2): negative from 4 Hz, up through zero at 11.3 Hz.
    const std::vector<double> crossing = {-2.0 * 11.3, 2.0 - 11.3, 1.0};
    // The tolerance of 1e-4 requires the crossing itself, not merely the nearest scanned point.
    EXPECT_NEAR(QVXFOTEffort::FindResonanceFrequency(crossing, 4.0, 24.0), 11.3, 1e-4);
    const std::vector<double> positive = {1.0, 0.1};
    // The polynomial is already 1.4 at 4 Hz and keeps rising, so there is no upward crossing, and
    // 0 stands for no resonance.
    EXPECT_EQ(QVXFOTEffort::FindResonanceFrequency(positive, 4.0, 24.0), 0.0);
    // Always negative: the last scanned point.
    const std::vector<double> negative = {-5.0, 0.1};
    // The zero lies at 50 Hz, beyond the range. The scan starts at 4 Hz and its last point is
    // 24.5, as another step would pass 24.7; the upper limit itself is not returned.
    EXPECT_EQ(QVXFOTEffort::FindResonanceFrequency(negative, 4.0, 24.7), 24.5);
    // A lower limit above the upper one leaves nothing to scan, which also gives 0.
    EXPECT_EQ(QVXFOTEffort::FindResonanceFrequency(crossing, 26.0, 24.0), 0.0);
    EXPECT_EQ(QVXFOTEffort::FindResonanceFrequency({}, 4.0, 24.0), 0.0);
}

TEST(QVXFOTEffort, CalculateFindsTheIndicesOfAResistanceInertanceComplianceModel)
{
    QVXFOTEffort effort = EffortWith(Table(ModelR, ModelX));
    // Calculate screens, fits and derives the indices in one call, and needs no visit for it.
    // Variable 335 is the resonance; 336, 337 and 338 are the slope of R, mean R and mean X up to
    // 24 Hz, and 339, 340 and 341 the same up to the highest coherent frequency.
    effort.Calculate(nullptr);
    // R is a line: its means and slope are exact.
    EXPECT_NEAR(effort.GetVariable(337), 3.0 - 0.02 * 14.0, 1e-5);
    EXPECT_NEAR(effort.GetVariable(336), -0.02, 1e-6);
    // The midpoint of 4 to 48 Hz is 26 Hz, giving 2.48; for 4 to 24 Hz above it is 14 Hz, giving
    // 2.72.
    EXPECT_NEAR(effort.GetVariable(340), 3.0 - 0.02 * 26.0, 1e-5);
    EXPECT_NEAR(effort.GetVariable(339), -0.02, 1e-6);
    // X is no polynomial: its fit lands near the model's resonance and
    // means.
    EXPECT_NEAR(effort.GetVariable(335), RESONANCE, 0.3);
    const auto MeanX = [](double a, double b)
    {
        const double pi = std::numbers::pi;
        return (pi * INERTANCE * (b * b - a * a) - std::log(b / a) / (2.0 * pi * COMPLIANCE)) / (b - a);
    };
    EXPECT_NEAR(effort.GetVariable(338), MeanX(4.0, 24.0), 0.05);
    EXPECT_NEAR(effort.GetVariable(341), MeanX(4.0, 48.0), 0.05);
    EXPECT_EQ(effort.GetVariable(334), 0.0);
    EXPECT_TRUE(effort.IsModified());
    // The fitted curves the graph draws.
    EXPECT_NEAR(effort.EvaluateResistanceFit(10.0), ModelR(10.0), 1e-6);
    EXPECT_NEAR(effort.EvaluateReactanceFit(30.0), ModelX(30.0), 0.1);
}

TEST(QVXFOTEffort, IndicesKeepTheirValuesWhereTheScreeningAllowsNone)
{
    // Fills the seven indices with a known value before calculating, so that an index left alone
    // can be told from one that was written.
    const auto Calculated = [](const std::function<double(int)>& coherence, float previous)
    {
        QVXFOTEffort effort = EffortWith(Table(ModelR, ModelX, coherence));
        for (int id = 335; id <= 341; ++id)
            effort.SetVariable(id, previous);
        effort.Calculate(nullptr);
        std::vector<double> indices;
        for (int id = 335; id <= 341; ++id)
            indices.push_back(effort.GetVariable(id));
        return indices;
    };
    // Too few points in the band: nothing is recomputed.
    EXPECT_EQ(Calculated([](int p) { return p <= 1 || p >= 10 ? 0.99 : 0.0; }, 0.0f),
              std::vector<double>(7, 0.0));
    // Repeats the case with 7, because a run that wrote zeros would pass the check above and fail
    // here.
    EXPECT_EQ(Calculated([](int p) { return p <= 1 || p >= 10 ? 0.99 : 0.0; }, 7.0f),
              std::vector<double>(7, 7.0));
    // No coherent point: no fit, the band indices 0, the full-range ones
    // (upper frequency 4 Hz) kept.
    EXPECT_EQ(Calculated([](int) { return 0.0; }, 7.0f), (std::vector<double>{0, 0, 0, 0, 7, 7, 7}));
    // Coherent up to exactly 24 Hz: no full-range indices.
    const std::vector<double> bandOnly = Calculated([](int p) { return p <= 10 ? 0.99 : 0.0; }, 7.0f);
    // Entry 2 is variable 337, the mean of R up to 24 Hz: 3 - 0.02 * 14 = 2.72. Entries 4 to 6 are
    // the full-range variables 339 to 341.
    EXPECT_NEAR(bandOnly[2], 2.72, 1e-5);
    EXPECT_EQ(bandOnly[4], 7.0);
    EXPECT_EQ(bandOnly[5], 7.0);
    EXPECT_EQ(bandOnly[6], 7.0);
}

TEST(QVXFOTEffort, OnlyFourCoherentPointsAboveTheBandGiveLineIndices)
{
    QVXFOTEffort effort =
        EffortWith(Table(ModelR, ModelX, [](int p) { return p >= 11 && p <= 14 ? 1.0 : 0.5; }));
    effort.Calculate(nullptr);
    // Unlike NoIndices, this status still lets the indices be computed, here from the straight
    // lines that four points allow.
    EXPECT_EQ(effort.GetFitStatus(), QVXFOTEffort::FewCoherentPoints);
    EXPECT_EQ(Resistance(effort).size(), 2u);
    // The band means run from 26 Hz down to 24 Hz.
    EXPECT_NEAR(effort.GetVariable(337), ModelR(25.0), 1e-5);
    // The full-range mean follows the coherent points, 26 to 32 Hz, and not the whole table. Its
    // midpoint is 29 Hz, so R is 3 - 0.58 = 2.42.
    EXPECT_NEAR(effort.GetVariable(340), ModelR(29.0), 1e-5);
    // X rises through 26 .. 32 Hz, already positive: no resonance.
    EXPECT_EQ(effort.GetVariable(335), 0.0);
}

TEST(QVXFOTEffort, TheFilterIsSubtractedOnceFromAMeasuredTable)
{
    // R is the same in each filter row while X grows by 0.1 per row, so the X left after the
    // subtraction shows which filter row was used.
    const auto Filter = [](double firstHz, int count)
    {
        QVXFOTFilterData filter;
        std::vector<double> f, r, x;
        for (int i = 0; i < count; ++i)
        {
            f.push_back(firstHz + 2.0 * i);
            r.push_back(0.5);
            x.push_back(0.1 * i);
        }
        filter.SetFrequencies(f);
        filter.SetColumn3(r);
        filter.SetColumn4(x);
        filter.SetTypeCode(QVXFOTFilterData::BacterialFilter);
        return filter;
    };
    const QVXFOTFilterData table = Table([](double) { return 3.0; }, [](double) { return 1.0; });
    struct Case
    {
        double firstHz;
        int typeCode;
        // Expected R at points 0 and 2, and X at points 2 and 22. In the first case X at point 22
        // loses 0.1 * 22 = 2.2 and ends at -1.2.
        double r0, r2, x2, x22;
    } cases[] = {
        {4.0, QVXFOTFilterData::MeasuredEffort, 2.5, 2.5, 0.8, 1.0 - 2.2},
        // From 8 Hz (point 2) on, index by index.
        {8.0, QVXFOTFilterData::MeasuredEffort, 3.0, 2.5, 0.8, 1.0 - 2.2},
        // A predicted row is never compensated; a filter at no measured
        // frequency neither.
        {4.0, QVXFOTFilterData::PredictedOrSDRow, 3.0, 3.0, 1.0, 1.0},
        {5.0, QVXFOTFilterData::MeasuredEffort, 3.0, 3.0, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        QVXFOTFilterData measured = table;
        measured.SetTypeCode(c.typeCode);
        QVXFOTEffort effort = EffortWith(measured);
        effort.SetFilter(Filter(c.firstHz, 23));
        // The second run must change nothing: subtracting again would bring R in the first case
        // from 2.5 down to 2.0.
        for (int run = 0; run < 2; ++run)
        {
            effort.Calculate(nullptr);
            // Variables from 342 on hold R point by point, and X follows 23 later from 365. So 344
            // and 367 are both point 2 (8 Hz), and 387 is point 22.
            EXPECT_DOUBLE_EQ(effort.GetVariable(342), c.r0) << c.firstHz << " run " << run;
            EXPECT_DOUBLE_EQ(effort.GetVariable(344), c.r2) << c.firstHz << " run " << run;
            EXPECT_DOUBLE_EQ(effort.GetVariable(367), c.x2) << c.firstHz << " run " << run;
            EXPECT_DOUBLE_EQ(effort.GetVariable(387), c.x22) << c.firstHz << " run " << run;
        }
        // A copy carries the compensated table and does not subtract again.
        QVXFOTEffort copy(effort);
        copy.Calculate(nullptr);
        EXPECT_DOUBLE_EQ(copy.GetVariable(342), c.r0);
    }
}

TEST(QVXFOTEffort, ManualEffortsAndMissingVisitsAreReported)
{
    QVXCapturedReports reports;
    QVXFOTEffort effort = EffortWith(Table(ModelR, ModelX));
    effort.SetEffortManual(1);
    effort.SetVariable(337, 5.0);
    // A manual effort is reported and left as it is: the entered value stays and no fit is made.
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetVariable(337), 5.0);
    EXPECT_TRUE(Resistance(effort).empty());
    effort.ComputeCrossTestVariables(nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Manually entered FOT effort.", "Visit not initialized."}));
}

TEST(QVXFOTEffort, StoredFitsServeTheGraphAndAFitIsMadeWhenMissing)
{
    QVXFOTEffort loaded = EffortWith(Table(ModelR, ModelX));
    // These coefficients deliberately disagree with the table. At 2 Hz they give 1 + 0.5 * 2 = 2,
    // where a new fit of ModelR would give 2.96, so the checks show that a stored fit is used and
    // not replaced.
    loaded.SetResistanceFitCoefficients({1.0, 0.5});
    loaded.SetReactanceFitCoefficients({-1.0});
    EXPECT_TRUE(loaded.EnsureFit());
    EXPECT_EQ(loaded.EvaluateResistanceFit(2.0), 2.0);
    EXPECT_EQ(loaded.EvaluateReactanceFit(2.0), -1.0);

    QVXFOTEffort unfitted = EffortWith(Table(ModelR, ModelX));
    // Evaluating is enough to make the missing fit, without Calculate or ScreenCoherence before
    // it, and the effort keeps the coefficients afterwards.
    EXPECT_NEAR(unfitted.EvaluateResistanceFit(20.0), ModelR(20.0), 1e-6);
    EXPECT_EQ(Resistance(unfitted).size(), 6u);

    // No table, or columns that disagree: no fit and 0.0.
    QVXFOTEffort empty;
    EXPECT_FALSE(empty.EnsureFit());
    EXPECT_EQ(empty.EvaluateResistanceFit(20.0), 0.0);
    QVXFOTFilterData broken = Table(ModelR, ModelX);
    // One coherence value against 23 frequencies makes the columns disagree.
    broken.SetColumn2({0.99});
    QVXFOTEffort brokenEffort = EffortWith(broken);
    EXPECT_EQ(brokenEffort.EvaluateReactanceFit(20.0), 0.0);
    EXPECT_TRUE(Resistance(brokenEffort).empty());
    // An empty table calculates to no fit and zero indices.
    empty.Calculate(nullptr);
    EXPECT_EQ(empty.GetVariable(337), 0.0);
}

TEST(QVXFOTEffortsCollection, TheBestOfEffortAveragesEveryFOTVariable)
{
    const QVXPFProtocolStage baseline = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);
    const auto Effort = [&](bool selected, double value)
    {
        QVXFOTEffort effort;
        effort.SetProtocolStage(baseline);
        effort.SetSelected(selected, 0);
        for (int id = 334; id <= 410; ++id)
            effort.SetVariable(id, value);
        return effort;
    };
    // The using declaration makes the inherited CalculateArtificialEffort callable from the test.
    class Efforts : public QVXFOTEffortsCollection
    {
    public:
        using QVXFOTEffortsCollection::CalculateArtificialEffort;
    } efforts;
    // The expected mean of 3 comes from 2 and 4 alone. The selected 0 is not counted, as it would
    // pull the mean down to 2; the 9 is not selected; and the 8 stands behind the best-of effort
    // and is left out too.
    efforts.Append(Effort(true, 2.0));
    efforts.Append(Effort(true, 0.0));
    efforts.Append(Effort(false, 9.0));
    efforts.Append(Effort(true, 4.0));
    QVXFOTEffort bestOf;
    bestOf.SetProtocolStage(baseline);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetSelected(true, 0);
    efforts.Append(bestOf);
    efforts.Append(Effort(true, 8.0));

    QVXCapturedReports reports;
    QVXVisit visit;
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&baseline, artificialIndex, &visit);
    // The index is an output: it returns the position of the stage's best-of effort, whatever it
    // held before. The test stops here on a mismatch, since item 4 is dereferenced next.
    ASSERT_EQ(artificialIndex, 4);
    const QVXFOTEffort* target = efforts.GetItemAs(4);
    for (int id = 334; id <= 410; ++id)
        EXPECT_EQ(target->GetVariable(id), 3.0) << id;
    // The best-of effort was appended without a table, so its 23 rows come from the calculation.
    EXPECT_EQ(target->GetResults().GetCount(), 23);
    // Unlike the strap tests, the FOT best-of effort keeps its selection.
    EXPECT_TRUE(target->IsSelected(0));
    EXPECT_TRUE(reports.Messages().empty());
    // Its cross-test step runs: without a visit it says so.
    efforts.CalculateArtificialEffort(&baseline, artificialIndex, nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Visit not initialized."});

    const QVXPFProtocolStage post = testvisits::ProtocolStage("Post", 2, 0, 0.0);
    // No best-of effort belongs to this stage, so the index changes from 4 to -1.
    efforts.CalculateArtificialEffort(&post, artificialIndex, &visit);
    EXPECT_EQ(artificialIndex, -1);
}
