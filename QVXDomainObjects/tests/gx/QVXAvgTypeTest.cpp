/*
 * Pins down how an averaging setting clears, compares and copies, starting from a helper that
 * builds type 4 with a span in X and a step in Y. Equality rests on type, X and Y; the exists and
 * new flags play no part in it.
 */
#include "QVXAvgType.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXAvgType TimeAverage(int32_t spanSeconds, int32_t stepSeconds)
{
    QVXAvgType average;
    average.SetType(4);
    average.SetX(spanSeconds);
    average.SetY(stepSeconds);
    return average;
}
} // namespace

TEST(QVXAvgType, ClearedAverageIsNone)
{
    QVXAvgType average = TimeAverage(30, 10);
    average.Clear();
    EXPECT_EQ(average.GetType(), 0);
    EXPECT_EQ(average.GetX(), 0);
    EXPECT_EQ(average.GetY(), 0);
    EXPECT_TRUE(average == QVXAvgType());
}

TEST(QVXAvgType, EqualityComparesTheSettingsNotTheFlags)
{
    QVXAvgType modified = TimeAverage(30, 10);
    modified.SetExists(true);
    modified.MarkAsNew();
    EXPECT_TRUE(modified == TimeAverage(30, 10));

    EXPECT_FALSE(TimeAverage(30, 10) == TimeAverage(30, 15));
    EXPECT_FALSE(TimeAverage(30, 10) == TimeAverage(20, 10));
    QVXAvgType otherType = TimeAverage(30, 10);
    otherType.SetType(2);
    EXPECT_TRUE(otherType != TimeAverage(30, 10));

    QVXAvgType copy(modified);
    EXPECT_TRUE(copy == modified);
    // The copy constructor takes the settings but not the exists flag, which was set on the source
    // above.
    EXPECT_FALSE(copy.Exists());
}

TEST(QVXAvgType, ValidateAndIsModifiedShouldNotBeAsked)
{
    QVXCapturedReports reports;
    QVXAvgType average = TimeAverage(30, 10);
    average.SetModified(true);
    QVXValidationError error;
    // Validate and IsModified both answer false and each files one report, hence two equal
    // messages. The error is left at -1, even though SetModified(true) came first.
    EXPECT_FALSE(average.Validate(error));
    EXPECT_FALSE(average.IsModified());
    EXPECT_EQ(error.errorCode, -1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Should not be here.", "Should not be here."}));
}
