/*
 * Tests an accumulator that takes values one at a time through Add and keeps only count, sum, sum
 * of squares, minimum and maximum. Mean and standard deviation are worked out from those when
 * asked for, and Clear sets them all back to 0.
 */
#include "QVXRunningStats.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QVXRunningStats, SummarisesTheValuesAdded)
{
    QVXRunningStats stats;
    stats.Add(2.0);
    stats.Add(4.0);
    stats.Add(9.0);
    EXPECT_EQ(stats.count, 3.0);
    EXPECT_EQ(stats.sum, 15.0);
    EXPECT_EQ(stats.sumOfSquares, 101.0);
    EXPECT_EQ(stats.GetMean(), 5.0);
    EXPECT_EQ(stats.minimum, 2.0);
    EXPECT_EQ(stats.maximum, 9.0);
    // Squared deviations 9 + 1 + 16 over 2: the square root of 13.
    EXPECT_NEAR(stats.GetStdDev(), 3.6055513, 1e-7);
}

// The fields start at 0, which must not count as a value: otherwise -5 and -3 would give a maximum
// of 0, and a lone 7 a minimum of 0.
TEST(QVXRunningStats, TheFirstValueSetsMinimumAndMaximum)
{
    QVXRunningStats negative;
    negative.Add(-5.0);
    negative.Add(-3.0);
    EXPECT_EQ(negative.minimum, -5.0);
    EXPECT_EQ(negative.maximum, -3.0);

    QVXRunningStats positive;
    positive.Add(7.0);
    EXPECT_EQ(positive.minimum, 7.0);
    EXPECT_EQ(positive.maximum, 7.0);
}

TEST(QVXRunningStats, TooFewOrEqualValuesHaveNoSpread)
{
    QVXRunningStats stats;
    EXPECT_EQ(stats.GetMean(), 0.0);
    EXPECT_EQ(stats.GetStdDev(), 0.0);

    stats.Add(4.5);
    EXPECT_EQ(stats.GetMean(), 4.5);
    EXPECT_EQ(stats.GetStdDev(), 0.0);

    // Five times 0.7 leaves the sums a spread just below 0 in doubles.
    QVXRunningStats equal;
    // A root of that negative spread would be NaN, so exactly 0 is expected.
    for (int i = 0; i < 5; ++i)
        equal.Add(0.7);
    EXPECT_EQ(equal.GetStdDev(), 0.0);
}

TEST(QVXRunningStats, ClearStartsAgain)
{
    QVXRunningStats stats;
    stats.Add(-8.0);
    stats.Add(3.0);
    stats.Clear();
    EXPECT_EQ(stats.count, 0.0);
    EXPECT_EQ(stats.sum, 0.0);
    EXPECT_EQ(stats.sumOfSquares, 0.0);
    EXPECT_EQ(stats.minimum, 0.0);
    EXPECT_EQ(stats.maximum, 0.0);
    // The minimum must be 10, neither the cleared 0 nor the earlier -8.
    stats.Add(10.0);
    stats.Add(12.0);
    EXPECT_EQ(stats.minimum, 10.0);
    EXPECT_EQ(stats.GetMean(), 11.0);
    EXPECT_NEAR(stats.GetStdDev(), std::sqrt(2.0), 1e-12);
}
