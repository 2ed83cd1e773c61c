/*
 * Tests the curve fitting in three ways: against sums worked by hand, against GSL as an
 * independent reference, and on windows that are refused or treated specially. Most fits come from
 * FitOf, which sets the type before fitting the whole arrays; ReferenceFit repeats the regression
 * forms with GSL on logarithms where the form needs them. Computed numbers are compared within a
 * tolerance, while results that must stay untouched are mostly compared exactly.
 */
#include "QVXCurveFit.h"

#include <gsl/gsl_fit.h>
#include <gsl/gsl_statistics_double.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const std::vector<double> SCATTER_X = {1.0, 2.0, 3.0, 4.0};
const std::vector<double> SCATTER_Y = {1.0, 3.0, 2.0, 5.0};

// The window's last index is inclusive, hence size - 1. A refused fit is recorded as a failure but
// the object is still returned, since gtest's ASSERT macros cannot be used in a function that
// returns a value.
QVXCurveFit FitOf(int32_t fitType, const std::vector<double>& xs, const std::vector<double>& ys)
{
    QVXCurveFit fit;
    fit.SetFitType(fitType);
    EXPECT_TRUE(fit.Fit(xs, ys, 0, static_cast<int>(xs.size()) - 1, true));
    return fit;
}
} // namespace

// Sums of the scatter: Sx 10, Sy 11, Sxy 33, Sxx 30, Syy 39, so SSxx 5,
// SSxy 5.5, SSyy 8.75: slope 1.1, intercept 0, r = 5.5 / sqrt(43.75),
// residuals -0.1, 0.8, -1.3, 0.6 and a standard error of sqrt(2.7 / 2).
TEST(QVXCurveFit, BothLineFormsGiveTheLeastSquaresLineAndItsStatistics)
{
    for (int32_t fitType : {QVXCurveFit::FIT_LINEAR, QVXCurveFit::FIT_NORMAL_EQUATIONS})
    {
        SCOPED_TRACE(fitType);
        const QVXCurveFit fit = FitOf(fitType, SCATTER_X, SCATTER_Y);
        EXPECT_NEAR(fit.GetSlope(), 1.1, 1e-12);
        EXPECT_NEAR(fit.GetIntercept(), 0.0, 1e-12);
        EXPECT_NEAR(fit.GetCorrelation(), 5.5 / std::sqrt(43.75), 1e-12);
        EXPECT_NEAR(fit.GetStandardError(), std::sqrt(1.35), 1e-12);
        // The means are 10 / 4 and 11 / 4.
        EXPECT_DOUBLE_EQ(fit.GetMeanX(), 2.5);
        EXPECT_DOUBLE_EQ(fit.GetMeanY(), 2.75);
        EXPECT_EQ(fit.GetPointCount(), 4);
        EXPECT_NEAR(fit.Evaluate(10.0), 11.0, 1e-12);
    }

    // A falling exact line: r = -1 and no scatter.
    const QVXCurveFit falling = FitOf(QVXCurveFit::FIT_NORMAL_EQUATIONS, {0.0, 1.0, 2.0}, {4.0, 2.0, 0.0});
    EXPECT_NEAR(falling.GetSlope(), -2.0, 1e-12);
    EXPECT_NEAR(falling.GetIntercept(), 4.0, 1e-12);
    EXPECT_NEAR(falling.GetCorrelation(), -1.0, 1e-12);
    EXPECT_NEAR(falling.GetStandardError(), 0.0, 1e-12);
}

TEST(QVXCurveFit, TheLogFormLeavesOutPointsWithoutALogarithm)
{
    // y = 2 + 3 log10 x; x = 0 and x = -1 have no logarithm.
    const QVXCurveFit fit =
        FitOf(QVXCurveFit::FIT_LOG, {1.0, 0.0, 10.0, -1.0, 100.0}, {2.0, 99.0, 5.0, 99.0, 8.0});
    EXPECT_EQ(fit.GetPointCount(), 3);
    EXPECT_NEAR(fit.GetSlope(), 3.0, 1e-12);
    EXPECT_NEAR(fit.GetIntercept(), 2.0, 1e-12);
    EXPECT_NEAR(fit.GetCorrelation(), 1.0, 1e-12);
    EXPECT_NEAR(fit.GetStandardError(), 0.0, 1e-12);
    // The means cover the three kept points and use x itself, not its logarithm: (1 + 10 + 100) /
    // 3 = 37, where the mean logarithm would be 1. The y values of 99 are left out as well.
    EXPECT_DOUBLE_EQ(fit.GetMeanX(), 37.0);
    EXPECT_DOUBLE_EQ(fit.GetMeanY(), 5.0);
    // 2 + 3 * log10(1000) = 11. For an x without a logarithm the value is 0.
    EXPECT_NEAR(fit.Evaluate(1000.0), 11.0, 1e-12);
    EXPECT_EQ(fit.Evaluate(0.0), 0.0);
    EXPECT_EQ(fit.Evaluate(-5.0), 0.0);
}

TEST(QVXCurveFit, WindowsThatCannotBeFittedAnswerFalse)
{
    const std::vector<double> sameX = {2.0, 2.0, 2.0};
    const std::vector<double> ys = {1.0, 2.0, 3.0};

    // The linear form keeps its earlier line when x has no spread.
    QVXCurveFit linear = FitOf(QVXCurveFit::FIT_LINEAR, SCATTER_X, SCATTER_Y);
    EXPECT_FALSE(linear.Fit(sameX, ys, 0, 2, true));
    // Only the line survives the refused fit: the slope is still that of the scatter, but the
    // correlation is back to 0.
    EXPECT_NEAR(linear.GetSlope(), 1.1, 1e-12);
    EXPECT_EQ(linear.GetCorrelation(), 0.0);
    // A window of a single point is refused too, as it does not determine a slope.
    EXPECT_FALSE(linear.Fit(SCATTER_X, SCATTER_Y, 1, 1, true));

    // The normal-equation form gives the line 0, 0 instead.
    QVXCurveFit normal = FitOf(QVXCurveFit::FIT_NORMAL_EQUATIONS, SCATTER_X, SCATTER_Y);
    // Unlike the linear form, this one answers true for the same points, so its result does not
    // tell whether x had any spread.
    EXPECT_TRUE(normal.Fit(sameX, ys, 0, 2, true));
    EXPECT_EQ(normal.GetSlope(), 0.0);
    EXPECT_EQ(normal.GetIntercept(), 0.0);

    // Disabled, empty, outside the arrays, an unknown type: nothing changes.
    struct Case
    {
        const char* name;
        int32_t fitType;
        int first;
        int last;
        bool enabled;
    };
    // The scatter has valid indexes 0 to 3, so a last index of 4 is just past the end, and a last
    // index below the first makes the window empty.
    const Case cases[] = {
        {"disabled", QVXCurveFit::FIT_LINEAR, 0, 3, false},
        {"empty window", QVXCurveFit::FIT_LINEAR, 2, 1, true},
        {"negative first", QVXCurveFit::FIT_LINEAR, -1, 2, true},
        {"past the end", QVXCurveFit::FIT_LINEAR, 0, 4, true},
        {"unknown type", 42, 0, 3, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXCurveFit fit = FitOf(QVXCurveFit::FIT_LINEAR, SCATTER_X, SCATTER_Y);
        if (test.fitType != QVXCurveFit::FIT_LINEAR)
            fit.SetFitType(test.fitType);
        // Read after the type is set, so the comparison covers only what Fit itself does.
        const double slope = fit.GetSlope();
        EXPECT_FALSE(fit.Fit(SCATTER_X, SCATTER_Y, test.first, test.last, test.enabled));
        EXPECT_EQ(fit.GetSlope(), slope);
        EXPECT_EQ(fit.GetFitType(), test.fitType);
    }

    // With no type ever set, Fit still answers true and the curve evaluates to 0.
    QVXCurveFit none;
    EXPECT_TRUE(none.Fit(SCATTER_X, SCATTER_Y, 0, 3, true));
    EXPECT_EQ(none.Evaluate(2.0), 0.0);
}

namespace
{
// GSL's least-squares line through the points a form fits on, turned back
// into the form's coefficients and its standard error in the units of y.
struct Reference
{
    double slope = 0.0;
    double intercept = 0.0;
    // Measured on the transformed points, while the standard error is measured on y as given.
    double correlation = 0.0;
    double standardError = 0.0;
    int points = 0;
};

// Fits Y = c0 + c1 X, where X, Y or both are base-10 logarithms depending on the form. At least
// three points must remain, because the standard error divides by the count less 2.
Reference ReferenceFit(int32_t fitType, const std::vector<double>& xs, const std::vector<double>& ys)
{
    const bool logX = fitType == QVXCurveFit::FIT_LOG || fitType == QVXCurveFit::FIT_POWER;
    const bool logY = fitType == QVXCurveFit::FIT_EXPONENTIAL || fitType == QVXCurveFit::FIT_POWER;
    std::vector<double> X, Y, keptX, keptY;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        // A point is dropped whole when a logarithm it needs does not exist. Of the seven points
        // in the "zeros" set, the log form loses x = 0, the exponential form loses y = 0 and the
        // power form loses both, leaving 6, 6 and 5.
        if ((logX && xs[i] <= 0.0) || (logY && ys[i] <= 0.0))
            continue;
        X.push_back(logX ? std::log10(xs[i]) : xs[i]);
        Y.push_back(logY ? std::log10(ys[i]) : ys[i]);
        // The untransformed pairs are kept in step with X and Y, because the residuals below are
        // taken in the units of y.
        keptX.push_back(xs[i]);
        keptY.push_back(ys[i]);
    }
    Reference ref;
    ref.points = static_cast<int>(X.size());
    double c0 = 0, c1 = 0, cov00 = 0, cov01 = 0, cov11 = 0, sumsq = 0;
    gsl_fit_linear(X.data(), 1, Y.data(), 1, X.size(), &c0, &c1, &cov00, &cov01, &cov11, &sumsq);
    ref.slope = c1;
    // When Y is a logarithm, log10 y = c0 + c1 X, so y is 10^c0 times a power; the form's
    // intercept is therefore 10^c0. The slope needs no such step.
    ref.intercept = logY ? std::pow(10.0, c0) : c0;
    ref.correlation = gsl_stats_correlation(X.data(), 1, Y.data(), 1, X.size());
    double squared = 0.0;
    for (size_t i = 0; i < keptX.size(); ++i)
    {
        // In order: power, log, exponential and straight line, each evaluated with the
        // coefficients turned back above.
        const double fitted =
            logX ? (logY ? ref.intercept * std::pow(keptX[i], c1) : c0 + c1 * X[i])
                 : (logY ? ref.intercept * std::pow(10.0, c1 * keptX[i]) : c0 + c1 * keptX[i]);
        squared += (keptY[i] - fitted) * (keptY[i] - fitted);
    }
    // Two fitted coefficients take two degrees of freedom from the points.
    ref.standardError = std::sqrt(squared / (ref.points - 2));
    if (!logX && !logY)
    {
        // Without logarithms GSL's own residual sum is already in the units of y, so it must agree
        // with the loop above. With a logarithm of y it would measure something else.
        EXPECT_NEAR(ref.standardError, std::sqrt(sumsq / (ref.points - 2)), 1e-12);
    }
    return ref;
}

struct DataSet
{
    const char* name;
    std::vector<double> xs;
    std::vector<double> ys;
};

// Rising with scatter, falling, curved (a VE-like climb), and one with points
// that have no logarithm (x 0, y 0) which the log forms leave out.
const DataSet DATA_SETS[] = {
    {"rising", {1, 2, 3, 4, 5, 6, 7, 8}, {2.1, 3.9, 6.2, 7.8, 10.3, 11.7, 14.4, 15.8}},
    {"falling", {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}, {9.6, 7.1, 5.4, 3.9, 3.1, 2.2}},
    {"curved", {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2, 3.6}, {12, 15, 19, 23, 29, 36, 45, 57, 74}},
    {"zeros", {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {1.0, 1.5, 0.0, 2.6, 3.1, 3.3, 4.0}},
};
} // namespace

TEST(QVXCurveFit, EveryRegressionFormAgreesWithGSLOnTheSamePoints)
{
    for (const DataSet& data : DATA_SETS)
    {
        for (int32_t fitType : {QVXCurveFit::FIT_LINEAR, QVXCurveFit::FIT_EXPONENTIAL, QVXCurveFit::FIT_LOG,
                                QVXCurveFit::FIT_POWER, QVXCurveFit::FIT_NORMAL_EQUATIONS})
        {
            SCOPED_TRACE(std::string(data.name) + " type " + std::to_string(fitType));
            // Both line forms solve the same least-squares problem, so they share one reference.
            const Reference ref =
                ReferenceFit(fitType == QVXCurveFit::FIT_NORMAL_EQUATIONS ? QVXCurveFit::FIT_LINEAR : fitType,
                             data.xs, data.ys);
            const QVXCurveFit fit = FitOf(fitType, data.xs, data.ys);
            EXPECT_EQ(fit.GetPointCount(), ref.points);
            // The tolerance is absolute near 0 and grows with the reference: a value of 9 allows a
            // difference of 1e-8.
            EXPECT_NEAR(fit.GetSlope(), ref.slope, 1e-9 * (1 + std::fabs(ref.slope)));
            EXPECT_NEAR(fit.GetIntercept(), ref.intercept, 1e-9 * (1 + std::fabs(ref.intercept)));
            EXPECT_NEAR(fit.GetCorrelation(), ref.correlation, 1e-9);
            EXPECT_NEAR(fit.GetStandardError(), ref.standardError, 1e-9 * (1 + ref.standardError));
            // Every window point is kept as given, also those left out of the sums.
            EXPECT_EQ(fit.GetInputX(), data.xs);
            EXPECT_EQ(fit.GetInputY(), data.ys);
        }

        // The best form is the one whose |r| lies nearest 1, with its own coefficients.
        SCOPED_TRACE(std::string(data.name) + " best");
        int32_t bestType = 0;
        // Larger than any real distance, which is at most 1 for a correlation between -1 and 1, so
        // the first form is always taken as a start.
        double bestDistance = 2.0;
        // The loop needs the form constants from linear to power to be consecutive. The strict
        // comparison below keeps the earlier form on a tie.
        for (int32_t fitType = QVXCurveFit::FIT_LINEAR; fitType <= QVXCurveFit::FIT_POWER; ++fitType)
        {
            const double distance =
                std::fabs(std::fabs(ReferenceFit(fitType, data.xs, data.ys).correlation) - 1);
            if (distance < bestDistance)
            {
                bestType = fitType;
                bestDistance = distance;
            }
        }
        const QVXCurveFit best = FitOf(QVXCurveFit::FIT_BEST, data.xs, data.ys);
        // After a best fit the type is that of the chosen form, no longer FIT_BEST.
        EXPECT_EQ(best.GetFitType(), bestType);
        const Reference ref = ReferenceFit(bestType, data.xs, data.ys);
        EXPECT_NEAR(best.GetSlope(), ref.slope, 1e-9 * (1 + std::fabs(ref.slope)));
        EXPECT_NEAR(best.GetStandardError(), ref.standardError, 1e-9 * (1 + ref.standardError));
    }
    // The curved set really is best fitted by the exponential form.
    EXPECT_EQ(FitOf(QVXCurveFit::FIT_BEST, DATA_SETS[2].xs, DATA_SETS[2].ys).GetFitType(),
              QVXCurveFit::FIT_EXPONENTIAL);
}

TEST(QVXCurveFit, ExactLinesFitWithoutErrorAndBestKeepsTheLinearFormOnATie)
{
    // y = 2x is also an exact power curve (r = 1 for both): the linear form wins.
    const std::vector<double> xs = {1, 2, 3, 4};
    const std::vector<double> ys = {2, 4, 6, 8};
    for (int32_t fitType : {QVXCurveFit::FIT_LINEAR, QVXCurveFit::FIT_POWER})
    {
        const QVXCurveFit fit = FitOf(fitType, xs, ys);
        EXPECT_NEAR(fit.GetCorrelation(), 1.0, 1e-12);
        EXPECT_NEAR(fit.GetStandardError(), 0.0, 1e-12);
    }
    QVXCurveFit best = FitOf(QVXCurveFit::FIT_BEST, xs, ys);
    EXPECT_EQ(best.GetFitType(), QVXCurveFit::FIT_LINEAR);
    // The intercept comes first, and both numbers have two decimals.
    EXPECT_EQ(best.GetEquationText(), "0.00 + 2.00 X");
}

TEST(QVXCurveFit, OnePointWindows)
{
    const std::vector<double> xs = {1.0, 2.0};
    const std::vector<double> ys = {5.0, 7.0};
    // The regression forms refuse a single point and leave the correlation at 0. The window 1 to 1
    // holds only the point (2, 7).
    for (int32_t fitType = QVXCurveFit::FIT_LINEAR; fitType <= QVXCurveFit::FIT_POWER; ++fitType)
    {
        SCOPED_TRACE(fitType);
        QVXCurveFit fit;
        fit.SetFitType(fitType);
        EXPECT_FALSE(fit.Fit(xs, ys, 1, 1, true));
        EXPECT_EQ(fit.GetCorrelation(), 0.0);
    }
    // The fixed slopes put their line through the single point.
    QVXCurveFit one = FitOf(QVXCurveFit::FIT_SLOPE_ONE, {2.0}, {7.0});
    // The intercept is y - slope * x: 7 - 1 * 2 = 5 here and 7 - 10 * 2 = -13 below.
    EXPECT_DOUBLE_EQ(one.GetIntercept(), 5.0);
    QVXCurveFit ten = FitOf(QVXCurveFit::FIT_SLOPE_TEN, {2.0}, {7.0});
    EXPECT_DOUBLE_EQ(ten.GetIntercept(), -13.0);
}

TEST(QVXCurveFit, FixedSlopeLinesRunOnOrBelowEveryPoint)
{
    QVXCurveFit fit = FitOf(QVXCurveFit::FIT_SLOPE_ONE, {1.0, 2.0, 3.0}, {3.0, 3.5, 3.2});
    // The intercept is the smallest y - x of the points: 2.0, 1.5 and 0.2 give 0.2, so the line
    // touches the third point and runs below the others.
    EXPECT_NEAR(fit.GetIntercept(), 0.2, 1e-12);
    EXPECT_EQ(fit.GetSlope(), 1.0);
    EXPECT_EQ(fit.GetEquationText(), "0.20 + 1.00 X");
    EXPECT_NEAR(fit.Evaluate(5.0), 5.2, 1e-12);
    // No statistics and no kept points for these lines.
    EXPECT_EQ(fit.GetCorrelation(), 0.0);
    EXPECT_EQ(fit.GetStandardError(), 0.0);
    EXPECT_TRUE(fit.GetInputX().empty());

    // Points far above the line never lift the intercept past its starting value.
    QVXCurveFit high = FitOf(QVXCurveFit::FIT_SLOPE_TEN, {0.0}, {200000.0});
    // Here y - 10 x is 200000, above the starting 99999, so the starting value stands.
    EXPECT_EQ(high.GetIntercept(), 99999.0);
}

TEST(QVXCurveFit, EquationTextsFollowTheFormsPattern)
{
    // Texts are matched character for character: a negative slope keeps the plus sign before it,
    // and the power text ends in a space.
    const struct
    {
        int32_t fitType;
        const char* text;
    } cases[] = {
        {QVXCurveFit::FIT_LINEAR, "1.20 + -0.35 X"},
        {QVXCurveFit::FIT_NORMAL_EQUATIONS, "1.20 + -0.35 X"},
        {QVXCurveFit::FIT_EXPONENTIAL, "1.20 * 10^(-0.35 X)"},
        {QVXCurveFit::FIT_LOG, "1.20 + -0.35 log(X)"},
        {QVXCurveFit::FIT_POWER, "1.20 * X^-0.35 "},
        {QVXCurveFit::FIT_BEST, ""},
        {QVXCurveFit::FIT_REFERENCE, ""},
    };
    // Points on each form's curve with intercept 1.2 and slope -0.35.
    const std::vector<double> xs = {0.5, 1.0, 2.0, 4.0};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.fitType);
        QVXCurveFit shape;
        // This object only carries the type that selects the generating formula. The best and
        // reference forms have no formula of their own here and borrow the straight line.
        shape.SetFitType(test.fitType == QVXCurveFit::FIT_BEST || test.fitType == QVXCurveFit::FIT_REFERENCE
                             ? QVXCurveFit::FIT_LINEAR
                             : test.fitType);
        std::vector<double> ys;
        for (double x : xs)
        {
            switch (shape.GetFitType())
            {
            case QVXCurveFit::FIT_EXPONENTIAL:
                ys.push_back(1.2 * std::pow(10.0, -0.35 * x));
                break;
            case QVXCurveFit::FIT_LOG:
                ys.push_back(1.2 - 0.35 * std::log10(x));
                break;
            case QVXCurveFit::FIT_POWER:
                ys.push_back(1.2 * std::pow(x, -0.35));
                break;
            default:
                ys.push_back(1.2 - 0.35 * x);
            }
        }
        QVXCurveFit fit;
        fit.SetFitType(test.fitType);
        // Fitting with the best form would replace the type with the chosen one, so its empty text
        // is read right after the type is set, without a fit.
        if (test.fitType != QVXCurveFit::FIT_BEST)
        {
            ASSERT_TRUE(fit.Fit(xs, ys, 0, 3, true));
            EXPECT_EQ(fit.GetEquationText(), test.text);
        }
        else
            EXPECT_EQ(fit.GetEquationText(), test.text);
    }
    // No form, no text; setting a type empties what was written.
    QVXCurveFit none;
    EXPECT_EQ(none.GetEquationText(), "");
}

TEST(QVXCurveFit, ADisabledFitChangesNothing)
{
    // Index 2 is the curved set; reordering DATA_SETS would change what this test and the
    // best-form check above work on.
    QVXCurveFit fit = FitOf(QVXCurveFit::FIT_EXPONENTIAL, DATA_SETS[2].xs, DATA_SETS[2].ys);
    const QVXCurveFit before = fit;
    for (int32_t fitType : {QVXCurveFit::FIT_EXPONENTIAL, QVXCurveFit::FIT_BEST, QVXCurveFit::FIT_REFERENCE})
    {
        SCOPED_TRACE(fitType);
        QVXCurveFit same = before;
        if (fitType != QVXCurveFit::FIT_EXPONENTIAL)
            same.SetFitType(fitType);
        // Copied after the type change, so any effect of SetFitType is in both objects and only
        // the disabled Fit is judged.
        const QVXCurveFit copy = same;
        // The scatter differs from the points fitted before, so any coefficient or input written
        // by mistake would show.
        EXPECT_FALSE(same.Fit(SCATTER_X, SCATTER_Y, 0, 3, false));
        EXPECT_EQ(same.GetFitType(), copy.GetFitType());
        EXPECT_EQ(same.GetSlope(), copy.GetSlope());
        EXPECT_EQ(same.GetIntercept(), copy.GetIntercept());
        EXPECT_EQ(same.GetStandardError(), copy.GetStandardError());
        EXPECT_EQ(same.GetInputX(), copy.GetInputX());
    }
}

TEST(QVXCurveFit, ReferenceCurveKeepsThePointsAndZeroResults)
{
    // Starts from a linear fit with slope 1.1 and a nonzero correlation, which must not show
    // through in the reference form's results.
    QVXCurveFit fit = FitOf(QVXCurveFit::FIT_LINEAR, SCATTER_X, SCATTER_Y);
    fit.SetFitType(QVXCurveFit::FIT_REFERENCE);
    ASSERT_TRUE(fit.Fit(SCATTER_X, SCATTER_Y, 1, 2, true));
    // Both window ends are included, so 1 to 2 keeps the second and third points.
    EXPECT_EQ(fit.GetInputX(), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(fit.GetInputY(), (std::vector<double>{3.0, 2.0}));
    EXPECT_EQ(fit.GetSlope(), 0.0);
    EXPECT_EQ(fit.GetCorrelation(), 0.0);
    // The curve does not depend on the points: the same value for any window.
    const double value = fit.Evaluate(0.3);
    ASSERT_TRUE(fit.Fit(SCATTER_X, SCATTER_Y, 0, 3, true));
    EXPECT_EQ(fit.Evaluate(0.3), value);
    // Only a broad range is checked, not the curve's exact value.
    EXPECT_GT(value, 150.0);
    EXPECT_LT(value, 270.0);
}

TEST(QVXCurveFit, GeneratedCurvesSpanTheRequestedRange)
{
    QVXCurveFit fit = FitOf(QVXCurveFit::FIT_LOG, {1.0, 10.0, 100.0}, {2.0, 5.0, 8.0});
    // Marker values that show whether the call below touches the vectors: a request for one point
    // must leave them alone.
    std::vector<double> xs = {42.0};
    std::vector<double> ys = {43.0};
    fit.GenerateCurve(1, 0.0, 10.0, xs, ys);
    EXPECT_EQ(xs, std::vector<double>{42.0});
    EXPECT_EQ(ys, std::vector<double>{43.0});

    fit.GenerateCurve(1000, 0.0, 100.0, xs, ys);
    // The marker is gone: the curve replaces earlier contents instead of being appended, which
    // would give 1001 values.
    ASSERT_EQ(xs.size(), 1000u);
    ASSERT_EQ(ys.size(), 1000u);
    EXPECT_EQ(xs[0], 0.0);
    EXPECT_EQ(ys[0], 0.0); // the log form has no value at 0
    // The last point lies on the end of the range, where the curve gives 2 + 3 * log10(100) = 8.
    EXPECT_NEAR(xs[999], 100.0, 1e-9);
    EXPECT_NEAR(ys[999], 8.0, 1e-9);
    // A point inside the range must match Evaluate at its own x.
    EXPECT_NEAR(ys[9], fit.Evaluate(xs[9]), 1e-12);
}
