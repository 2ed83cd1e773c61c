#include "QVXCurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const std::vector<double> SCATTER_X = {1.0, 2.0, 3.0, 4.0};
const std::vector<double> SCATTER_Y = {1.0, 3.0, 2.0, 5.0};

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
    EXPECT_DOUBLE_EQ(fit.GetMeanX(), 37.0);
    EXPECT_DOUBLE_EQ(fit.GetMeanY(), 5.0);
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
    EXPECT_NEAR(linear.GetSlope(), 1.1, 1e-12);
    EXPECT_EQ(linear.GetCorrelation(), 0.0);
    EXPECT_FALSE(linear.Fit(SCATTER_X, SCATTER_Y, 1, 1, true));

    // The normal-equation form gives the line 0, 0 instead.
    QVXCurveFit normal = FitOf(QVXCurveFit::FIT_NORMAL_EQUATIONS, SCATTER_X, SCATTER_Y);
    EXPECT_TRUE(normal.Fit(sameX, ys, 0, 2, true));
    EXPECT_EQ(normal.GetSlope(), 0.0);
    EXPECT_EQ(normal.GetIntercept(), 0.0);

    // Disabled, empty, outside the arrays, a type not built: nothing changes.
    struct Case
    {
        const char* name;
        int32_t fitType;
        int first;
        int last;
        bool enabled;
    };
    const Case cases[] = {
        {"disabled", QVXCurveFit::FIT_LINEAR, 0, 3, false},
        {"empty window", QVXCurveFit::FIT_LINEAR, 2, 1, true},
        {"negative first", QVXCurveFit::FIT_LINEAR, -1, 2, true},
        {"past the end", QVXCurveFit::FIT_LINEAR, 0, 4, true},
        {"exponential", 2, 0, 3, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXCurveFit fit = FitOf(QVXCurveFit::FIT_LINEAR, SCATTER_X, SCATTER_Y);
        if (test.fitType != QVXCurveFit::FIT_LINEAR)
            fit.SetFitType(test.fitType);
        const double slope = fit.GetSlope();
        EXPECT_FALSE(fit.Fit(SCATTER_X, SCATTER_Y, test.first, test.last, test.enabled));
        EXPECT_EQ(fit.GetSlope(), slope);
        EXPECT_EQ(fit.GetFitType(), test.fitType);
    }

    QVXCurveFit none;
    EXPECT_TRUE(none.Fit(SCATTER_X, SCATTER_Y, 0, 3, true));
    EXPECT_EQ(none.Evaluate(2.0), 0.0);
}
