/*
 * Checks the least squares routines directly, without equation texts or handles. Nonlinear models
 * supply a value function and its derivatives and are fitted from start values; linear ones are
 * given as a list of basis functions. Three published datasets with certified results serve as the
 * reference, and their typed data are tested separately from the fits. The remaining tests cover
 * the iteration limit, an exact start, undefined trial steps and refused input, where a failure
 * has to come with a readable reason.
 */
#include "QVXLeastSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// NIST Statistical Reference Datasets for nonlinear regression
// (https://www.itl.nist.gov/div898/strd/nls/nls_main.shtml), typed from the
// published .dat files: data, both start values, certified parameters and
// residual sum of squares.
struct ReferenceDataset
{
    const char* name;
    // The model, both starts and the certified values use the same parameter order.
    QVXNonlinearModel model;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> start1;
    std::vector<double> start2;
    std::vector<double> certified;
    double certifiedResidualSum;
};

// y = b1 * (1 - exp(-b2 * x))
QVXNonlinearModel Misra1aModel()
{
    // A model consists of the number of parameters, the value at x and the partial derivatives at
    // x. The derivative function fills d in the order of b, one entry per parameter, and a wrong
    // entry would mislead the steps of the fit.
    return {2, [](double x, std::span<const double> b) { return b[0] * (1.0 - std::exp(-b[1] * x)); },
            [](double x, std::span<const double> b, std::span<double> d)
            {
                d[0] = 1.0 - std::exp(-b[1] * x);
                d[1] = b[0] * x * std::exp(-b[1] * x);
            }};
}

// y = b1 * x^b2
QVXNonlinearModel DanWoodModel()
{
    return {2, [](double x, std::span<const double> b) { return b[0] * std::pow(x, b[1]); },
            [](double x, std::span<const double> b, std::span<double> d)
            {
                d[0] = std::pow(x, b[1]);
                // The derivative with respect to the exponent contains log(x), so this model needs
                // x > 0; the DanWood data start at 1.309.
                d[1] = b[0] * std::pow(x, b[1]) * std::log(x);
            }};
}

// y = exp(-b1 * x) / (b2 + b3 * x)
QVXNonlinearModel Chwirut2Model()
{
    return {3, [](double x, std::span<const double> b) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); },
            [](double x, std::span<const double> b, std::span<double> d)
            {
                // exp(-b1 * x) and the denominator appear in all three derivatives, so they are
                // computed once. d[2] is x times d[1], because b3 enters the denominator
                // multiplied by x.
                const double decay = std::exp(-b[0] * x);
                const double denominator = b[1] + b[2] * x;
                d[0] = -x * decay / denominator;
                d[1] = -decay / (denominator * denominator);
                d[2] = -x * decay / (denominator * denominator);
            }};
}

// Builds the table anew on each call. x and y are paired by position alone: the Chwirut2 points
// are unsorted and repeat x values, such as 0.5 with 92.9 and later with 81.5, so one list must
// not be sorted or edited without the other.
std::vector<ReferenceDataset> ReferenceDatasets()
{
    return {
        {"Misra1a",
         Misra1aModel(),
         {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0},
         {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78},
         {500.0, 0.0001},
         {250.0, 0.0005},
         {2.3894212918E+02, 5.5015643181E-04},
         1.2455138894E-01},
        {"DanWood",
         DanWoodModel(),
         {1.309, 1.471, 1.490, 1.565, 1.611, 1.680},
         {2.138, 3.421, 3.597, 4.340, 4.882, 5.660},
         {1.0, 5.0},
         {0.7, 4.0},
         {7.6886226176E-01, 3.8604055871E+00},
         4.3173084083E-03},
        {"Chwirut2",
         Chwirut2Model(),
         {0.500, 1.000, 1.750, 3.750, 5.750, 0.875, 2.250, 3.250, 5.250, 0.750, 1.750, 2.750, 4.750, 0.625,
          1.250, 2.250, 4.250, 0.500, 3.000, 0.750, 3.000, 1.500, 6.000, 3.000, 6.000, 1.500, 3.000, 0.500,
          2.000, 4.000, 0.750, 2.000, 5.000, 0.750, 2.250, 3.750, 5.750, 3.000, 0.750, 2.500, 4.000, 0.750,
          2.500, 4.000, 0.750, 2.500, 4.000, 0.500, 6.000, 3.000, 0.500, 2.750, 0.500, 1.750},
         {92.9000, 57.1000, 31.0500, 11.5875, 8.0250,  63.6000, 21.4000, 14.2500, 8.4750,  63.8000, 26.8000,
          16.4625, 7.1250,  67.3000, 41.0000, 21.1500, 8.1750,  81.5000, 13.1200, 59.9000, 14.6200, 32.9000,
          5.4400,  12.5600, 5.4400,  32.0000, 13.9500, 75.8000, 20.0000, 10.4200, 59.5000, 21.6700, 8.5500,
          62.0000, 20.2000, 7.7600,  3.7500,  11.8100, 54.7000, 23.7000, 11.5500, 61.3000, 17.7000, 8.7400,
          59.2000, 16.3000, 8.6200,  81.0000, 4.8700,  14.6200, 81.7000, 17.1700, 81.3000, 28.9000},
         {0.1, 0.01, 0.02},
         {0.15, 0.008, 0.010},
         {1.6657666537E-01, 5.1653291286E-03, 1.2150007096E-02},
         5.1304802941E+02},
    };
}

// Sums the squared residuals straight from the model, without the fitting code, so the typed data
// can be judged independently of it. y must be at least as long as x, since the loop runs over x.
double ResidualSum(const ReferenceDataset& data, std::span<const double> parameters)
{
    double sum = 0.0;
    for (size_t i = 0; i < data.x.size(); ++i)
    {
        const double residual = data.y[i] - data.model.value(data.x[i], parameters);
        sum += residual * residual;
    }
    return sum;
}

// Agreement to at least 8 significant digits (the certified values have 11).
void ExpectCertified(double value, double certified, const std::string& what)
{
    // A relative bound suits parameters of very different size: for Misra1a it is about 2.4e-6 for
    // b1 = 238.9 and 5.5e-12 for b2 = 0.00055. A certified value of zero would leave no tolerance
    // at all.
    EXPECT_NEAR(value, certified, 1e-8 * std::fabs(certified)) << what;
}

// Basis functions for a straight line. Their order in the list sets the order of the parameters,
// so {Identity, One} gives the slope first and then the intercept.
const QVXBasisFunction One = [](double) { return 1.0; };
const QVXBasisFunction Identity = [](double x) { return x; };

} // namespace

TEST(QVXLeastSquares, TypedReferenceDataReproduceTheCertifiedResidualSum)
{
    // Guards against a mistyped point: the certified parameters must give the
    // certified residual sum of squares on the data as typed.
    for (const ReferenceDataset& data : ReferenceDatasets())
    {
        // The lengths are checked first because ResidualSum indexes y with the positions of x.
        ASSERT_EQ(data.x.size(), data.y.size()) << data.name;
        // The certified parameters are rounded, but the sum is flat at its minimum, so this
        // rounding hardly moves it and a narrow bound of 1e-9 can be used.
        EXPECT_NEAR(ResidualSum(data, data.certified), data.certifiedResidualSum,
                    1e-9 * data.certifiedResidualSum)
            << data.name;
    }
}

TEST(QVXLeastSquares, NonlinearFitsMatchTheCertifiedValuesFromBothStarts)
{
    for (const ReferenceDataset& data : ReferenceDatasets())
    {
        for (const std::vector<double>& start : {data.start1, data.start2})
        {
            const std::string what = std::string(data.name) + " from " + std::to_string(start[0]);
            const QVXLeastSquaresResult result = LeastSquaresFitNonlinear(data.model, data.x, data.y, start);
            // A failed fit returns an empty parameter list, so the test has to stop here before
            // the loop indexes it.
            ASSERT_TRUE(result.succeeded) << what << ": " << result.error;
            ASSERT_EQ(result.parameters.size(), data.certified.size());
            for (size_t k = 0; k < data.certified.size(); ++k)
                ExpectCertified(result.parameters[k], data.certified[k], what + " b" + std::to_string(k + 1));
            ExpectCertified(result.residualSumOfSquares, data.certifiedResidualSum, what + " RSS");
            // Neither published start is the solution, so a fit that reports no iterations would
            // not have worked for its result.
            EXPECT_GT(result.iterations, 0);
        }
    }
}

TEST(QVXLeastSquares, MisraWithoutEnoughIterationsIsAFailureNotAResult)
{
    const ReferenceDataset misra = ReferenceDatasets()[0];
    // The last argument limits the iterations. From the start (500, 0.0001) three steps are too
    // few to reach about (238.9, 0.00055), and the values reached so far must not be handed out as
    // a result.
    const QVXLeastSquaresResult result =
        LeastSquaresFitNonlinear(misra.model, misra.x, misra.y, misra.start1, 3);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.parameters.empty());
    EXPECT_EQ(result.error, "No convergence within 3 iterations.");
}

TEST(QVXLeastSquares, AStartAtTheExactSolutionSucceedsAtOnce)
{
    const QVXNonlinearModel model = Misra1aModel();
    const std::vector<double> x = {100.0, 200.0, 400.0, 800.0};
    // The y values come from the same function and the same parameters that the fit starts with.
    // The residuals are therefore exactly zero and not just small, which is why the sum can be
    // compared with 0.0 and no iteration is expected.
    std::vector<double> y;
    const std::vector<double> truth = {240.0, 0.0005};
    for (double value : x)
        y.push_back(model.value(value, truth));
    const QVXLeastSquaresResult result = LeastSquaresFitNonlinear(model, x, y, truth);
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.iterations, 0);
    EXPECT_DOUBLE_EQ(result.parameters[0], 240.0);
    EXPECT_DOUBLE_EQ(result.parameters[1], 0.0005);
    EXPECT_EQ(result.residualSumOfSquares, 0.0);
}

TEST(QVXLeastSquares, TrialStepsWhereTheModelIsUndefinedAreRefused)
{
    // y = ln(b1 x): from a start far above the solution the full Gauss-Newton
    // step lands on b1 < 0, where the logarithm is undefined. The fit must
    // step back and still find b1 = 2.
    int undefinedEvaluations = 0;
    const QVXNonlinearModel model = {1,
                                     [&](double x, std::span<const double> b)
                                     {
                                         // Counts the evaluations at which the logarithm has no
                                         // finite value: a negative argument gives NaN and zero
                                         // gives minus infinity. The check at the end uses the
                                         // count to prove that the fit really tried such a step.
                                         if (b[0] * x <= 0.0)
                                             ++undefinedEvaluations;
                                         return std::log(b[0] * x);
                                     },
                                     [](double, std::span<const double> b, std::span<double> d)
                                     { d[0] = 1.0 / b[0]; }};
    const std::vector<double> x = {1.0, 2.0, 3.0, 4.0};
    std::vector<double> y;
    for (double value : x)
        y.push_back(std::log(2.0 * value));
    // At b1 = 1e6 each residual is ln(2e-6), about -13.1, and each derivative is 1e-6. The full
    // step is thus about -13.1e6 and lands near -12.1e6, well below zero.
    const QVXLeastSquaresResult result = LeastSquaresFitNonlinear(model, x, y, std::vector<double>{1e6});
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_NEAR(result.parameters[0], 2.0, 1e-10);
    EXPECT_GT(undefinedEvaluations, 0);
}

TEST(QVXLeastSquares, ModelsThatCannotBeEvaluatedFailWithTheirPoint)
{
    // The square root fails at x = -3, the third point, which the message counts as point 2.
    const QVXNonlinearModel root = {
        1, [](double x, std::span<const double> b) { return b[0] * std::sqrt(x); },
        [](double x, std::span<const double>, std::span<double> d) { d[0] = std::sqrt(x); }};
    // The values of this model are finite at all points and only its derivative is NaN above 1.5.
    // The first such point is x = 2, at index 1, so the message must blame the derivatives and not
    // the equation.
    const QVXNonlinearModel brokenSlope = {1, [](double x, std::span<const double> b) { return b[0] * x; },
                                           [](double x, std::span<const double>, std::span<double> d)
                                           { d[0] = x > 1.5 ? NAN : x; }};
    const std::vector<double> x = {1.0, 2.0, -3.0};
    const std::vector<double> y = {1.0, 2.0, 3.0};
    const std::vector<double> start = {1.0};

    QVXLeastSquaresResult result = LeastSquaresFitNonlinear(root, x, y, start);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.error, "The equation cannot be evaluated at point 2 (x = -3) with the start values.");

    result = LeastSquaresFitNonlinear(brokenSlope, x, y, start);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.error, "The derivatives of the equation cannot be evaluated at point 1 (x = 2).");

    // A linear fit has no start values, so its message for the same point ends without mentioning
    // them.
    result = LeastSquaresFitLinear({[](double x) { return std::log(x); }}, x, y);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.error, "The equation cannot be evaluated at point 2 (x = -3).");
}

TEST(QVXLeastSquares, PointsThatCannotBeFittedAreRefused)
{
    // These short lists serve as points and also as start values. In the two Misra1a calls, two is
    // a start of the right length with one point too few, and one is a start that is too short for
    // enough points, so each call breaks a single rule.
    const std::vector<double> one = {1.0};
    const std::vector<double> two = {1.0, 2.0};
    const std::vector<double> withNaN = {1.0, NAN};
    const std::vector<QVXBasisFunction> line = {Identity, One};
    EXPECT_EQ(LeastSquaresFitLinear(line, two, one).error, "The x and y lists differ in length (2 and 1).");
    EXPECT_EQ(LeastSquaresFitLinear(line, one, one).error, "Too few points: 1 for 2 parameters.");
    EXPECT_EQ(LeastSquaresFitLinear(line, two, withNaN).error, "Point 1 is not a finite number.");
    EXPECT_EQ(LeastSquaresFitNonlinear(Misra1aModel(), one, one, two).error,
              "Too few points: 1 for 2 parameters.");
    EXPECT_EQ(LeastSquaresFitNonlinear(Misra1aModel(), two, two, one).error,
              "Expected 2 start values, got 1.");
}

TEST(QVXLeastSquares, LinearFitOfAWorkedExample)
{
    // Through (0, 1), (1, 3), (2, 4): slope Sxy / Sxx = 3 / 2, intercept
    // 8/3 - 3/2 = 7/6, residuals -1/6, 1/3, -1/6, so the sum of squares is 1/6.
    const std::vector<double> x = {0.0, 1.0, 2.0};
    const std::vector<double> y = {1.0, 3.0, 4.0};
    const QVXLeastSquaresResult result = LeastSquaresFitLinear({Identity, One}, x, y);
    ASSERT_TRUE(result.succeeded) << result.error;
    // The parameters follow the basis list, slope before intercept. The bound of 1e-14 is some 45
    // times the spacing of doubles near 1.5, which leaves room for rounding but not for an
    // iteration that stops early.
    EXPECT_NEAR(result.parameters[0], 1.5, 1e-14);
    EXPECT_NEAR(result.parameters[1], 7.0 / 6.0, 1e-14);
    EXPECT_NEAR(result.residualSumOfSquares, 1.0 / 6.0, 1e-14);
}

TEST(QVXLeastSquares, PointsThatDoNotDetermineTheParametersFail)
{
    // One x value cannot fix a slope and an intercept.
    const std::vector<double> x = {2.0, 2.0, 2.0};
    const std::vector<double> y = {1.0, 2.0, 3.0};
    // The Identity column is (2, 2, 2), twice the One column, so the two cannot be told apart.
    // Slope 0 with intercept 2 and slope 1 with intercept 0 both give the mean 2 at x = 2, and the
    // fit must report this instead of picking one.
    const QVXLeastSquaresResult result = LeastSquaresFitLinear({Identity, One}, x, y);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.error, "The points do not determine the parameters.");
}
