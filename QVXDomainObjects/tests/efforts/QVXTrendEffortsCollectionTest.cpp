/*
 * Checks the trend point collection and the points it holds. The collection tests append points
 * with distinct values, move the current index, and compare the whole sequence through Values, so
 * a misplaced or lost point shows up at once. The point tests cover default values, copying,
 * clearing, and the calls that take a variable id, which a trend point answers with a report.
 */
#include "QVXTrendEffortsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
QVXTrendEffort Point(double value)
{
    QVXTrendEffort point;
    point.SetValue(value);
    return point;
}

std::vector<double> Values(QVXTrendEffortsCollection& points)
{
    // Reads by index, so the result keeps the collection's order.
    std::vector<double> values;
    for (int index = 0; index < points.GetCount(); ++index)
        values.push_back(points.GetItemAs(index)->GetValue());
    return values;
}

TEST(QVXTrendEffortsCollectionTest, AnIndexOutsideIsReportedAndGivesNoPoint)
{
    QVXTrendEffortsCollection points;
    points.Append(Point(1.0));
    points.Append(Point(2.0));
    QVXCapturedReports reports;
    // With two points the valid indexes are 0 and 1, so -1 and 2 are the nearest misses on either
    // side.
    EXPECT_EQ(points.GetItem(-1), nullptr);
    EXPECT_EQ(points.GetItem(2), nullptr);
    points.SetCurrentIndex(-1);
    EXPECT_EQ(points.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid trend effort index: -1.", "Invalid trend effort index: 2.",
                                        "Invalid current trend effort index: -1."}));
}

TEST(QVXTrendEffortsCollectionTest, InsertAndRemoveAtTheCurrentIndex)
{
    QVXTrendEffortsCollection points;
    for (double value : {1.0, 2.0, 3.0, 4.0, 5.0})
        points.Append(Point(value));
    points.SetCurrentIndex(2);
    points.Insert(Point(9.0));
    // 9.0 takes index 2, and the former 3.0 moves up to 3.
    EXPECT_EQ(Values(points), (std::vector<double>{1.0, 2.0, 9.0, 3.0, 4.0, 5.0}));
    // Index 5 is the last of six points; removing it pulls the current index back to 4.
    points.SetCurrentIndex(5);
    points.Remove();
    EXPECT_EQ(Values(points), (std::vector<double>{1.0, 2.0, 9.0, 3.0, 4.0}));
    EXPECT_EQ(points.GetCurrentIndex(), 4);
}

TEST(QVXTrendEffortTest, ANewOrClearedPointAndACopy)
{
    QVXTrendEffort point;
    EXPECT_EQ(point.GetVariableNumber(), -1);
    EXPECT_EQ(point.GetValue(), 0.0);
    EXPECT_EQ(point.GetDosage(), 0.0);

    point.SetEffortTime(QVXOleDateTime(2024, 5, 2, 7, 25, 0));
    point.SetEffortTypeID(QVXPFEffort::KindChallenge);
    point.SetEffortCDUs(13.88);
    point.SetValue(3.24);
    point.SetVariableNumber(20);
    point.SetDosage(12.5);
    QVXTrendEffort copy;
    copy = point;
    EXPECT_EQ(copy.GetEffortTime(), point.GetEffortTime());
    EXPECT_EQ(copy.GetEffortTypeID(), QVXPFEffort::KindChallenge);
    EXPECT_EQ(copy.GetEffortCDUs(), 13.88);
    EXPECT_EQ(copy.GetValue(), 3.24);
    EXPECT_EQ(copy.GetVariableNumber(), 20);
    EXPECT_EQ(copy.GetDosage(), 12.5);

    point.Clear();
    // Clear returns the variable number to -1, not 0, just as in a new point.
    EXPECT_EQ(point.GetVariableNumber(), -1);
    EXPECT_EQ(point.GetValue(), 0.0);
    EXPECT_EQ(point.GetDosage(), 0.0);
}

TEST(QVXTrendEffortTest, AskingAPointByVariableIdIsReported)
{
    QVXTrendEffort point;
    point.SetValue(2.0);
    QVXCapturedReports reports;
    double value = 7.0;
    EXPECT_EQ(point.GetVariable(20), 0.0);
    // The output argument keeps its 7.0 on this path, so a caller must set it beforehand.
    point.GetVariable(20, value);
    point.SetVariable(20, 5.0);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(point.GetValue(), 2.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>(3, "Should never get here."));
}
} // namespace
