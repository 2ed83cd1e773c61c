/*
 * Checks a table of (X, Y) points that converts in both directions by linear interpolation. Points
 * are added one at a time, keep their order and widen the X and Y ranges; XFromY and YFromX then
 * pick a segment and follow its line, also beyond the ends of the table. The expected numbers
 * cover rising and falling tables, and the cases without a usable segment, which read zero.
 * Copying and emptying are checked for both the points and the ranges.
 */
#include "QVXChanModel.h"

#include "testing/QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The first number of a pair is X. The order given here is the order in the table, and it decides
// which segment counts as the first or last when extrapolating.
QVXChanModel ModelOf(const std::vector<std::pair<double, double>>& points)
{
    QVXChanModel model;
    for (const auto& [x, y] : points)
        model.AddPoint(x, y);
    return model;
}
} // namespace

TEST(QVXChanModel, PointsKeepTheirOrderAndWidenTheRanges)
{
    QVXChanModel model = ModelOf({{2.0, -1.0}, {-3.0, 4.0}, {1.0, 0.5}});
    ASSERT_EQ(model.GetSize(), 3);
    EXPECT_EQ(model.GetPointX(1), -3.0);
    EXPECT_EQ(model.GetPointY(2), 0.5);
    EXPECT_EQ(model.GetMinX(), -3.0);
    EXPECT_EQ(model.GetMaxX(), 2.0);
    EXPECT_EQ(model.GetMinY(), -1.0);
    EXPECT_EQ(model.GetMaxY(), 4.0);

    // Emptying keeps the old ranges; the next first point sets them anew.
    model.RemoveAllPoints();
    EXPECT_EQ(model.GetSize(), 0);
    EXPECT_EQ(model.GetMinX(), -3.0);
    EXPECT_EQ(model.GetMaxY(), 4.0);
    model.AddPoint(10.0, 20.0);
    EXPECT_EQ(model.GetMinX(), 10.0);
    EXPECT_EQ(model.GetMaxX(), 10.0);
    EXPECT_EQ(model.GetMinY(), 20.0);
    EXPECT_EQ(model.GetMaxY(), 20.0);
}

TEST(QVXChanModel, InvalidPointIndexIsReportedAndReadsZero)
{
    QVXCapturedReports reports;
    QVXChanModel model = ModelOf({{1.0, 2.0}, {3.0, 4.0}});
    // Neither point has a zero coordinate, so 0.0 here can only be the fallback. A caller cannot
    // tell it from a stored zero except by the report.
    EXPECT_EQ(model.GetPointX(2), 0.0);
    EXPECT_EQ(model.GetPointY(-1), 0.0);
    EXPECT_EQ(QVXChanModel().GetPointX(0), 0.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid point index = 2, size = 2\n",
                                                            "Invalid point index = -1, size = 2\n",
                                                            "Invalid point index = 0, size = 0\n"}));
}

TEST(QVXChanModel, CopyTakesPointsAndRanges)
{
    QVXChanModel source = ModelOf({{0.0, 0.0}, {10.0, 1.0}});
    source.RemoveAllPoints(); // leaves ranges 0..10 / 0..1 behind
    source.AddPoint(5.0, 0.5);
    source.AddPoint(7.0, 0.7);

    QVXChanModel target = ModelOf({{-1.0, -1.0}, {-2.0, -2.0}, {-3.0, -3.0}});
    // The target starts with more points than the source: a size of 2 shows that they are
    // replaced, not appended to or partly kept. Its minimum X becomes 5, neither its own -3 nor
    // the 0 that the source had before it was emptied.
    target = source;
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.GetPointX(1), 7.0);
    EXPECT_EQ(target.GetPointY(0), 0.5);
    EXPECT_EQ(target.GetMinX(), 5.0);
    EXPECT_EQ(target.GetMaxY(), 0.7);

    const QVXChanModel copied(source);
    EXPECT_EQ(copied.GetSize(), 2);
    // 0.6 lies halfway between the Y values 0.5 and 0.7, so X lies halfway between 5 and 7.
    EXPECT_EQ(copied.XFromY(0.6), 6.0);
}

// Points (X, Y): ascending (0,0) (10,1) (30,2); descending in Y
// (0,2) (10,1) (30,0). Worked by hand along each segment.
TEST(QVXChanModel, InterpolatesAndExtrapolatesAlongTheEndSegments)
{
    // Beyond the table the nearest end segment is prolonged. For Y = 3 the rising table uses
    // (10,1) to (30,2), 20 in X for each 1 in Y: 10 + 2 * 20 = 50. For Y = 3 the falling table
    // uses (0,2) to (10,1), which runs backwards to X = -10.
    const QVXChanModel rising = ModelOf({{0.0, 0.0}, {10.0, 1.0}, {30.0, 2.0}});
    const QVXChanModel falling = ModelOf({{0.0, 2.0}, {10.0, 1.0}, {30.0, 0.0}});
    struct Case
    {
        const char* what;
        double result;
        double expected;
    };
    const Case cases[] = {
        {"rising X from Y inside first segment", rising.XFromY(0.25), 2.5},
        {"rising X from Y inside second segment", rising.XFromY(1.5), 20.0},
        {"rising X from Y at an inner point", rising.XFromY(1.0), 10.0},
        {"rising X from Y below the table", rising.XFromY(-1.0), -10.0},
        {"rising X from Y above the table", rising.XFromY(3.0), 50.0},
        {"rising X from Y at the top", rising.XFromY(2.0), 30.0},
        {"rising Y from X inside", rising.YFromX(20.0), 1.5},
        {"rising Y from X below", rising.YFromX(-10.0), -1.0},
        {"rising Y from X above", rising.YFromX(40.0), 2.5},
        {"falling X from Y inside second segment", falling.XFromY(0.5), 20.0},
        {"falling X from Y inside first segment", falling.XFromY(1.5), 5.0},
        {"falling X from Y below: last segment", falling.XFromY(-1.0), 50.0},
        {"falling X from Y above: first segment", falling.XFromY(3.0), -10.0},
        {"falling X from Y at the bottom", falling.XFromY(0.0), 30.0},
        {"falling Y from X (X rises)", falling.YFromX(20.0), 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.result, c.expected) << c.what;
}

TEST(QVXChanModel, DescendingXTableSearchesFromTheOtherEnd)
{
    // X falls: (30,0) (10,1) (0,2).
    const QVXChanModel model = ModelOf({{30.0, 0.0}, {10.0, 1.0}, {0.0, 2.0}});
    // Halfway from X = 10 to X = 0, so Y is halfway between 1 and 2. Below the table Y grows by 1
    // for every 10 that X falls, which gives 3 at X = -10.
    EXPECT_DOUBLE_EQ(model.YFromX(5.0), 1.5);
    EXPECT_DOUBLE_EQ(model.YFromX(20.0), 0.5);
    EXPECT_DOUBLE_EQ(model.YFromX(-10.0), 3.0); // below: last segment
    EXPECT_DOUBLE_EQ(model.YFromX(40.0), -0.5); // above: first segment
}

TEST(QVXChanModel, TooFewPointsOrZeroWidthGiveZero)
{
    EXPECT_EQ(QVXChanModel().XFromY(1.0), 0.0);
    EXPECT_EQ(QVXChanModel().YFromX(1.0), 0.0);
    const QVXChanModel single = ModelOf({{4.0, 2.0}});
    // One point is not enough even when asked for exactly its own Y.
    EXPECT_EQ(single.XFromY(2.0), 0.0);
    EXPECT_EQ(single.YFromX(4.0), 0.0);

    // Equal Y: only exactly that Y finds the first point's X.
    const QVXChanModel flatY = ModelOf({{3.0, 5.0}, {7.0, 5.0}});
    // With equal Y values the slope would divide by zero, so anything but the exact match gives 0.
    EXPECT_EQ(flatY.XFromY(5.0), 3.0);
    EXPECT_EQ(flatY.XFromY(4.0), 0.0);
    EXPECT_EQ(flatY.XFromY(6.0), 0.0);

    // Equal X: YFromX has no exact-match shortcut.
    const QVXChanModel flatX = ModelOf({{2.0, 0.0}, {2.0, 1.0}});
    EXPECT_EQ(flatX.YFromX(2.0), 0.0);
    EXPECT_EQ(flatX.YFromX(9.0), 0.0);
}

TEST(QVXChanModel, NotANumberStaysInsideTheTable)
{
    const QVXChanModel model = ModelOf({{0.0, 0.0}, {10.0, 1.0}, {30.0, 2.0}});
    // Comparisons with NaN are false, so a search by comparison finds no matching segment, yet
    // must not index outside the points. The results are tested with isnan because NaN is not
    // equal to itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(model.XFromY(nan)));
    EXPECT_TRUE(std::isnan(model.YFromX(nan)));
}
