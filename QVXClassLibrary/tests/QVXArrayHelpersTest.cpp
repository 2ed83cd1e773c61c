/*
 * Checks the array statistics and filters against tables of small inputs whose results can be
 * worked out by hand. The window functions first clip a start and count to the array, and the
 * percent, minimum, maximum and filter rows expect the same clipping, so a change to that rule
 * shows up in several tests at once. Input with nothing left to measure is expected to give 0
 * rather than an error. Several tests hand over outputs filled with stale values, so that a result
 * left unwritten or a size left unadjusted is noticed.
 */
#include "QVXArrayHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace
{
using Values = std::vector<double>;

// A row of the mean and median tables. It holds its own copy of the array, so a row can take a
// literal list as well as a named one.
struct WindowCase
{
    Values array;
    int start;
    int count;
    double expected;
};
} // namespace

TEST(QVXArrayHelpers, WindowMeanClipsTheWindowToTheArray)
{
    const Values oneToFour = {1, 2, 3, 4};
    const Values oneToTen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // With a negative start, start + count - 1 elements remain at the front: -1 + 3 - 1 = 1 for
    // oneToFour and -2 + 5 - 1 = 2 for oneToTen. At start -4 and count 3 the sum is -2, so nothing
    // is left and the mean is 0. INT_MIN with INT_MAX comes to -2 as well.
    const WindowCase cases[] = {
        {oneToFour, 1, 2, 2.5},
        {oneToFour, 0, 100, 2.5},     // longer than the array
        {oneToFour, -1, 3, 1.0},      // a negative start drops one more: only [1]
        {oneToTen, -2, 5, 1.5},       // elements 0 and 1
        {oneToFour, 3, 5, 4.0},       // runs past the end
        {oneToFour, 9, 2, 4.0},       // starts past the end: the last value
        {oneToFour, 2, INT_MAX, 3.5}, // start + count beyond int
        {oneToFour, 0, 0, 0.0},       // nothing left
        {oneToFour, 0, -1, 0.0},
        {oneToFour, -4, 3, 0.0}, // reaches back further than the count
        {oneToFour, INT_MIN, INT_MAX, 0.0},
        {{}, 0, 3, 0.0}, // empty array
    };
    for (const WindowCase& test : cases)
        EXPECT_DOUBLE_EQ(WindowMean(test.array, test.start, test.count), test.expected)
            << "start " << test.start << ", count " << test.count;
    EXPECT_DOUBLE_EQ(ArrayMean(oneToTen), 5.5);
    // An empty array has to be caught before the division, since 0.0 / 0 would give NaN and not 0.
    EXPECT_DOUBLE_EQ(ArrayMean({}), 0.0);
}

TEST(QVXArrayHelpers, WindowMedianTakesTheMiddleOfTheSortedWindow)
{
    const Values fourValues = {5, 1, 4, 2};
    // The window is cut from the array in its given order and sorted afterwards. Start 1, count 2
    // takes 1 and 4 and gives 2.5; sorting the whole array first would take 2 and 4 and give 3.
    const WindowCase cases[] = {
        {fourValues, 0, 4, 3.0}, // even: mean of 2 and 4
        {{5, 1, 4}, 0, 3, 4.0},  // odd: the middle value
        {{3, 1, 2, 4}, 0, 4, 2.5},       {{5}, 0, 1, 5.0},
        {{-3, 7, -3, 0, 10}, 0, 5, 0.0}, // duplicates and negatives
        {fourValues, 1, 2, 2.5},         // [1, 4]
        {fourValues, -1, 3, 5.0},        // [5]
        {fourValues, 2, 10, 3.0},        // [4, 2]
        {fourValues, 0, 0, 0.0},         {{}, 0, 1, 0.0},
    };
    for (const WindowCase& test : cases)
        EXPECT_DOUBLE_EQ(WindowMedian(test.array, test.start, test.count), test.expected)
            << "start " << test.start << ", count " << test.count;
    EXPECT_DOUBLE_EQ(ArrayMedian(fourValues), 3.0);
    EXPECT_DOUBLE_EQ(ArrayMedian({}), 0.0);
}

TEST(QVXArrayHelpers, InsertSortedKeepsTheArrayAscending)
{
    Values array = {1, 2, 3};
    // The result is the index the value landed on: 2.5 goes between 2 and 3, at index 2. The array
    // has to be ascending before the call, and each insertion here builds on the one before.
    EXPECT_EQ(InsertSorted(array, 2.5), 2);
    EXPECT_EQ(array, (Values{1, 2, 2.5, 3}));
    EXPECT_EQ(InsertSorted(array, 9), 4);
    EXPECT_EQ(InsertSorted(array, 0), 0);
    EXPECT_EQ(array, (Values{0, 1, 2, 2.5, 3, 9}));

    Values appended = {1, 2, 3};
    // A value above all others is appended, so the index returned equals the old size.
    EXPECT_EQ(InsertSorted(appended, 9), 3);

    // Among equal values it goes before the first of them.
    Values withEquals = {1, 2, 2, 3};
    // The array looks the same wherever among its equals the new 2 goes, so only the returned
    // index can show that it went in front.
    EXPECT_EQ(InsertSorted(withEquals, 2), 1);
    EXPECT_EQ(withEquals, (Values{1, 2, 2, 2, 3}));

    Values empty;
    EXPECT_EQ(InsertSorted(empty, 4), 0);
    EXPECT_EQ(empty, (Values{4}));
}

TEST(QVXArrayHelpers, PercentMediansTakeTheValuesNearTheExtreme)
{
    struct PercentCase
    {
        Values array;
        int start;
        int count;
        double percent;
        double expectedTop;
        double expectedBottom;
    };
    // The top threshold is max - |max| * percent / 100 and the bottom one min + |min| * percent /
    // 100, both inclusive; the result is the median of the values kept. Taking the magnitude makes
    // the band reach inwards for negative data too: max -2 at 50 % gives -3, where a plain max *
    // 0.5 would give -1 and keep nothing.
    const PercentCase cases[] = {
        // top: threshold 9 keeps 10, 9, 9.5; bottom: threshold 5.5 keeps 5
        {{10, 9, 5, 9.5}, 0, 4, 10, 9.5, 5.0},
        // top: threshold 8 keeps 9, 10, 10; bottom: threshold 1.2 keeps 1
        {{1, 9, 10, 10, 2}, 0, 5, 20, 10.0, 1.0},
        // top: threshold 0 keeps all five; bottom: threshold 2 keeps 1 and 2
        {{1, 9, 10, 10, 2}, 0, 5, 100, 9.0, 1.5},
        // negative data: top threshold -3 keeps -2, -3; bottom threshold -10 keeps -20, -10
        {{-10, -2, -3, -20}, 0, 4, 50, -2.5, -15.0},
        // negative bottom: threshold -9 keeps -10, -9, -9.5
        {{-10, -9, -1, -9.5}, 0, 4, 10, -1.0, -9.5},
        // mixed signs: top threshold 1.5 keeps 3; bottom threshold -1 keeps -2, -1.5
        {{-2, 1, -1.5, 3}, 0, 4, 50, 3.0, -1.75},
        // 0 %: only the extreme values themselves
        {{4, 1, 4, 1}, 0, 4, 0, 4.0, 1.0},
        // a window [1, 2, 3]: top threshold 1.5 keeps 2, 3; bottom threshold 1.5 keeps 1
        {{10, 1, 2, 3, 100}, 1, 3, 50, 2.5, 1.0},
        {{1, 2, 3}, 0, 0, 50, 0.0, 0.0},
        {{}, 0, 3, 50, 0.0, 0.0},
    };
    for (const PercentCase& test : cases)
    {
        EXPECT_DOUBLE_EQ(TopPercentMedian(test.array, test.start, test.count, test.percent), test.expectedTop)
            << test.percent << " %, start " << test.start;
        EXPECT_DOUBLE_EQ(BottomPercentMedian(test.array, test.start, test.count, test.percent),
                         test.expectedBottom)
            << test.percent << " %, start " << test.start;
    }
    EXPECT_DOUBLE_EQ(ArrayTopPercentMedian({-10, -2, -3, -20}, 50), -2.5);
    EXPECT_DOUBLE_EQ(ArrayBottomPercentMedian({-10, -9, -1, -9.5}, 10), -9.5);
    // The threshold is 3 + 0.3 = 3.3, which keeps 3 and 3.2, and their mean is 3.1.
    EXPECT_DOUBLE_EQ(ArrayBottomPercentMedian({3, 5, 3.2, 8}, 10), 3.1);
    EXPECT_DOUBLE_EQ(ArrayTopPercentMedian({}, 10), 0.0);
}

TEST(QVXArrayHelpers, PercentMediansPassOverMissingSamples)
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    // The NaN stands first on purpose: a maximum that starts from the first element and is updated
    // with < would stay NaN, because comparisons with NaN are false. Passed over, the maximum is
    // 10, the threshold 9, and 10 and 9 give 9.5.
    EXPECT_DOUBLE_EQ(ArrayTopPercentMedian({missing, 10, 9, 5}, 10), 9.5);
    EXPECT_DOUBLE_EQ(ArrayBottomPercentMedian({missing, 1, 9, 2}, 100), 1.5);
}

TEST(QVXArrayHelpers, MovingFiltersUseTheWindowThatLeansForward)
{
    struct FilterCase
    {
        Values input;
        int width;
        Values expectedAverage;
        Values expectedMedian;
    };
    // The rows fit a window of width elements that starts at i + 1 - width / 2, with integer
    // division, and is then clipped like other windows. For width 5 and i = 0 the start is -1,
    // which leaves 5 - 1 - 1 = 3 elements, so 1, 2, 3 average to 2. For width 1 the start is i +
    // 1, and past the end the last value is repeated.
    const FilterCase cases[] = {
        // width 3: windows i..i+2, shortened at the end
        {{1, 2, 3, 4, 5, 6}, 3, {2, 3, 4, 5, 5.5, 6}, {2, 3, 4, 5, 5.5, 6}},
        {{1, 100, 3, 4, 5, 6}, 3, {104.0 / 3, 107.0 / 3, 4, 5, 5.5, 6}, {3, 4, 4, 5, 5.5, 6}},
        // width 5: window 0..2 first, then i-1..i+3
        {{1, 2, 3, 4, 5, 6}, 5, {2, 3, 4, 4.5, 5, 5.5}, {2, 3, 4, 4.5, 5, 5.5}},
        // wider than the data: every window clips to the whole array
        {{1, 2, 6}, 10, {3, 3, 3}, {2, 2, 2}},
        // width 1 takes the next value
        {{1, 2, 3}, 1, {2, 3, 3}, {2, 3, 3}},
        // no width leaves nothing to average
        {{1, 2, 3}, 0, {0, 0, 0}, {0, 0, 0}},
        {{1, 2, 3}, -3, {0, 0, 0}, {0, 0, 0}},
        {{}, 3, {}, {}},
    };
    for (const FilterCase& test : cases)
    {
        // Eight stale values are more than any row's input holds, so the filter has to shrink the
        // output to the input's size.
        Values average = {99, 99, 99, 99, 99, 99, 99, 99};
        MovingAverageFilter(test.input, test.width, average);
        // The sizes must agree before the loop below indexes the expected list, so a mismatch ends
        // the test here.
        ASSERT_EQ(average.size(), test.expectedAverage.size()) << "width " << test.width;
        for (size_t index = 0; index < average.size(); ++index)
            EXPECT_DOUBLE_EQ(average[index], test.expectedAverage[index]) << "width " << test.width;

        // Here the output starts with a single value, so for most rows the filter has to grow it.
        Values median = {99};
        MovingMedianFilter(test.input, test.width, median);
        EXPECT_EQ(median, test.expectedMedian) << "width " << test.width;
    }
}

TEST(QVXArrayHelpers, FiltersMayWriteOverTheirInput)
{
    Values averaged = {1, 2, 3, 4, 5, 6};
    MovingAverageFilter(averaged, 3, averaged);
    EXPECT_EQ(averaged, (Values{2, 3, 4, 5, 5.5, 6}));

    Values medians = {1, 100, 3, 4, 5, 6};
    MovingMedianFilter(medians, 3, medians);
    EXPECT_EQ(medians, (Values{3, 4, 4, 5, 5.5, 6}));

    // The slope reads two samples behind the one it writes, so the original values have to outlast
    // the writes. At index 3 it is 2*5 + 4 - 2 - 2*1 = 10; with index 2 already overwritten by 10
    // it would come to 2.
    Values slopes = {0, 1, 2, 3, 4, 5};
    SlopeFilter(slopes, slopes);
    EXPECT_EQ(slopes, (Values{0, 1, 10, 10, 4, 5}));
}

TEST(QVXArrayHelpers, MissingSampleStaysInTheWindowsThatHoldIt)
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    Values medians;
    MovingMedianFilter({1, 2, 3, missing, 5, 6, 7, 8}, 3, medians);
    // Indexes 1 to 3 are not checked, because their windows hold the NaN at index 3. From index 4
    // on the windows are past it, so the results have to be ordinary medians again: 5, 6, 7 give
    // 6.
    ASSERT_EQ(medians.size(), 8u);
    EXPECT_EQ(medians[0], 2.0);
    EXPECT_EQ(medians[4], 6.0);
    EXPECT_EQ(medians[5], 7.0);
    EXPECT_EQ(medians[6], 7.5);
    EXPECT_EQ(medians[7], 8.0);
}

TEST(QVXArrayHelpers, SlopeFilterTakesTheFivePointSlopeAndCopiesTheEnds)
{
    // The slope is the weighted sum 2*y[i+2] + y[i+1] - y[i-1] - 2*y[i-2], not divided by
    // anything, so a line rising by 1 per sample gives 10. The first two and last two samples lack
    // the neighbours for it and are copied, and so is the whole of an input shorter than five.
    const struct
    {
        Values input;
        Values expected;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, {0, 1, 10, 10, 4, 5}},
        {{1, 4, 9, 16, 25}, {1, 4, 60, 16, 25}}, // 2*25 + 16 - 4 - 2*1
        {{3, 1, 4, 1}, {3, 1, 4, 1}},            // too short for a slope
        {{7}, {7}},
        {{}, {}},
    };
    for (const auto& test : cases)
    {
        Values output = {99, 99, 99, 99, 99, 99, 99};
        SlopeFilter(test.input, output);
        EXPECT_EQ(output, test.expected);
    }
}

TEST(QVXArrayHelpers, LongestStableRunCountsTheValueThatBreaksIt)
{
    // The length includes the value that ends the run. In the second row 0, 0 and the breaking 5
    // count 3, as many as the later 5, 5, 5, and the earlier run wins the tie.
    const struct
    {
        Values array;
        double tolerance;
        int expectedStart;
        int expectedLength;
    } cases[] = {
        {{1, 1.1, 5, 5.05, 5.1, 9}, 0.2, 2, 4}, // 5, 5.05, 5.1 and the breaking 9
        {{0, 0, 5, 5, 5}, 1, 0, 3},             // the first of two equally long runs
        {{1, 1.1, 1.2}, 1, 0, 3},               // never broken: runs to the end
        {{1, 50}, 0.5, 0, 2},
        {{4}, 1, 0, 1},
        {{}, 1, 0, 0},
    };
    for (const auto& test : cases)
    {
        // Neither -7 is a possible result, so both outputs have to be written, also for the empty
        // array.
        int start = -7;
        int length = -7;
        FindLongestStableRun(test.array, test.tolerance, start, length);
        EXPECT_EQ(start, test.expectedStart) << "size " << test.array.size();
        EXPECT_EQ(length, test.expectedLength) << "size " << test.array.size();
    }
}

TEST(QVXArrayHelpers, WindowMinAndMaxUseTheClippedWindow)
{
    const Values values = {4, -2, 7, 0, 3};
    // Start -1 with count 4 leaves 4 - 1 - 1 = 2 elements, the 4 and the -2. An empty window gives
    // 0 for both, although 0 need not lie within the data.
    const struct
    {
        int start;
        int count;
        double expectedMin;
        double expectedMax;
    } cases[] = {
        {0, 5, -2, 7}, {2, 2, 0, 7}, {-1, 4, -2, 4}, // [4, -2]
        {3, 10, 0, 3}, {9, 4, 3, 3},                 // past the end: the last value
        {1, 0, 0, 0},                                // nothing left
    };
    for (const auto& test : cases)
    {
        EXPECT_DOUBLE_EQ(WindowMin(values, test.start, test.count), test.expectedMin)
            << "start " << test.start;
        EXPECT_DOUBLE_EQ(WindowMax(values, test.start, test.count), test.expectedMax)
            << "start " << test.start;
    }
    EXPECT_DOUBLE_EQ(ArrayMin(values), -2.0);
    EXPECT_DOUBLE_EQ(ArrayMax(values), 7.0);
    EXPECT_DOUBLE_EQ(ArrayMin({}), 0.0);
    EXPECT_DOUBLE_EQ(ArrayMax({}), 0.0);
}

TEST(QVXArrayHelpers, PercentToWindowTruncatesAndRefusesStartsOutside0To100)
{
    const Values hundred(100, 1.0);
    const Values seven(7, 1.0);
    const Values empty;
    // Start and length are turned into elements separately, each rounded down. For seven elements,
    // 50 % and 50 % give start 3 and count 3, so the window covers elements 3 to 5 and leaves out
    // the last one. A start of exactly 100 % is still accepted and keeps its position with a count
    // of 0; beyond it both outputs are 0.
    const struct
    {
        // Only a reference, so the arrays named in the table have to be variables that outlive it;
        // a literal list here would not do.
        const Values& array;
        int startPercent;
        int lengthPercent;
        int expectedStart;
        int expectedCount;
    } cases[] = {
        {hundred, 90, 50, 90, 10},  // the length stops at 100 %
        {hundred, 0, 100, 0, 100},  // the whole array
        {hundred, 100, 10, 100, 0}, // nothing left after 100 %
        {hundred, 101, 10, 0, 0},   // starts outside 0 .. 100 %
        {hundred, -1, 10, 0, 0},    // and below
        {hundred, 10, -5, 10, 0},   // a negative length covers nothing
        {seven, 50, 50, 3, 3},      // 3.5 and 3.5, truncated
        {seven, 30, 40, 2, 2},      // 2.1 and 2.8
        {empty, 50, 50, 0, 0},
    };
    for (const auto& test : cases)
    {
        int start = -7;
        int count = -7;
        PercentToWindow(test.array, test.startPercent, test.lengthPercent, start, count);
        EXPECT_EQ(start, test.expectedStart) << test.startPercent << " %, " << test.lengthPercent << " %";
        EXPECT_EQ(count, test.expectedCount) << test.startPercent << " %, " << test.lengthPercent << " %";
    }
}

TEST(QVXArrayHelpers, PercentWindowStatisticsTakeTheWindowOfTheirPercentages)
{
    // 0 % .. 50 % is [1, 2, 30, 4, 5], 50 % .. 100 % is [-6, -7, -8, -9, -10].
    const Values values = {1, 2, 30, 4, 5, -6, -7, -8, -9, -10};
    EXPECT_DOUBLE_EQ(PercentWindowMean(values, 0, 50), 8.4);
    // The second percentage is a length, not an end: 100 % from the middle is cut to the remaining
    // 50 %, and -40 / 5 gives -8.
    EXPECT_DOUBLE_EQ(PercentWindowMean(values, 50, 100), -8.0);
    // The last argument is the percentage for the threshold and works on the window's own extreme:
    // the maximum is 30, so 90 % puts the threshold at 3.
    EXPECT_DOUBLE_EQ(PercentWindowTopMedian(values, 0, 50, 90), 5.0);      // 30, 4, 5 are >= 3
    EXPECT_DOUBLE_EQ(PercentWindowTopMedian(values, 50, 50, 50), -7.5);    // -6 .. -9 are >= -9
    EXPECT_DOUBLE_EQ(PercentWindowBottomMedian(values, 0, 50, 100), 1.5);  // 1, 2 are <= 2
    EXPECT_DOUBLE_EQ(PercentWindowBottomMedian(values, 50, 50, 20), -9.0); // -8 .. -10 are <= -8
    // A refused start and a length of 0 both leave an empty window, whose statistics are 0.
    EXPECT_DOUBLE_EQ(PercentWindowMean(values, 101, 10), 0.0);
    EXPECT_DOUBLE_EQ(PercentWindowTopMedian(values, -5, 10, 10), 0.0);
    EXPECT_DOUBLE_EQ(PercentWindowBottomMedian(values, 20, 0, 10), 0.0);
}

TEST(QVXArrayHelpers, TopAndBottomMedianAreTheSamePercentMedians)
{
    const Values values = {-10, -2, -3, -20, 4};
    for (double percent : {0.0, 20.0, 50.0})
    {
        // Compared with plain equality rather than to within rounding, since both names have to
        // give the very same number.
        EXPECT_EQ(ArrayTopMedian(values, percent), ArrayTopPercentMedian(values, percent)) << percent;
        EXPECT_EQ(ArrayBottomMedian(values, percent), ArrayBottomPercentMedian(values, percent)) << percent;
    }
}
