/*
 * Checks a least-squares line fit that gathers points one at a time and gives slope and intercept
 * on request. The cases cover exact and scattered points, points far from the origin, sets with no
 * usable line, and reuse after clearing. Points add up until Clear(), so each data set gets its
 * own object except where clearing itself is tested.
 */
#include "QVXLinearRegression.h"

#include <gtest/gtest.h>

namespace
{
struct Line
{
    double slope;
    double intercept;
};

// GetLine() answers through two references. The -99 start values would show through if it returned
// without writing, so the zeros expected for unfittable points are real results.
Line LineOf(const QVXLinearRegression& regression)
{
    Line line{-99.0, -99.0};
    regression.GetLine(line.slope, line.intercept);
    return line;
}
} // namespace

TEST(QVXLinearRegression, FitsALine)
{
    // The points lie on y = 2x + 1.
    QVXLinearRegression exact;
    exact.AddPoint(1.0, 3.0);
    exact.AddPoint(2.0, 5.0);
    exact.AddPoint(3.0, 7.0);
    EXPECT_NEAR(LineOf(exact).slope, 2.0, 1e-12);
    EXPECT_NEAR(LineOf(exact).intercept, 1.0, 1e-12);

    // Means (1, 2); deviations in x -1, 0, 1 against y -1, 1, 0: slope 1/2.
    QVXLinearRegression scattered;
    scattered.AddPoint(0.0, 1.0);
    scattered.AddPoint(1.0, 3.0);
    scattered.AddPoint(2.0, 2.0);
    EXPECT_NEAR(LineOf(scattered).slope, 0.5, 1e-12);
    EXPECT_NEAR(LineOf(scattered).intercept, 1.5, 1e-12);

    // The x values average 0, so the intercept is the mean of y, 0; the slope is -8 / 4 = -2.
    QVXLinearRegression falling;
    falling.AddPoint(-2.0, 4.0);
    falling.AddPoint(2.0, -4.0);
    EXPECT_NEAR(LineOf(falling).slope, -2.0, 1e-12);
    EXPECT_NEAR(LineOf(falling).intercept, 0.0, 1e-12);
}

TEST(QVXLinearRegression, FitsPointsFarFromTheOrigin)
{
    // n * Sxx - Sx^2 is 1 against Sxx of 2e12, so the first form's
    // denominator falls below 1e-10 and the centred one takes over.
    QVXLinearRegression regression;
    regression.AddPoint(1e6, 3.0);
    regression.AddPoint(1e6 + 1.0, 5.0);
    EXPECT_NEAR(LineOf(regression).slope, 2.0, 1e-9);
    // The intercept is 3 - 2 * 1e6. A slope error of 1e-9 is multiplied by x = 1e6, hence the
    // wider tolerance of 1e-3.
    EXPECT_NEAR(LineOf(regression).intercept, -1999997.0, 1e-3);
}

TEST(QVXLinearRegression, UnfittableLinesAreZero)
{
    EXPECT_EQ(LineOf(QVXLinearRegression()).slope, 0.0);
    EXPECT_EQ(LineOf(QVXLinearRegression()).intercept, 0.0);

    QVXLinearRegression atZero;
    atZero.AddPoint(0.0, 1.0);
    atZero.AddPoint(0.0, 5.0);
    EXPECT_EQ(LineOf(atZero).slope, 0.0);
    EXPECT_EQ(LineOf(atZero).intercept, 0.0);

    // All x are equal, so there is no spread to divide by, although the sums are large: 3 * 3e6 -
    // 3000^2 = 0. The result is exactly zero, not infinity or NaN.
    QVXLinearRegression vertical;
    vertical.AddPoint(1000.0, 1.0);
    vertical.AddPoint(1000.0, 2.0);
    vertical.AddPoint(1000.0, 6.0);
    EXPECT_EQ(LineOf(vertical).slope, 0.0);
    EXPECT_EQ(LineOf(vertical).intercept, 0.0);
}

TEST(QVXLinearRegression, ClearStartsAgain)
{
    QVXLinearRegression regression;
    // Points at x = 1000 would pull the later fit far from y = 2x + 1 if any of their sums
    // survived Clear().
    regression.AddPoint(1000.0, 1.0);
    regression.AddPoint(1000.0, 9.0);
    regression.Clear();
    EXPECT_EQ(LineOf(regression).slope, 0.0);
    EXPECT_EQ(LineOf(regression).intercept, 0.0);
    regression.AddPoint(1.0, 3.0);
    regression.AddPoint(2.0, 5.0);
    regression.AddPoint(3.0, 7.0);
    EXPECT_NEAR(LineOf(regression).slope, 2.0, 1e-12);
    EXPECT_NEAR(LineOf(regression).intercept, 1.0, 1e-12);
}
