/*
 * Expected averages are worked out by hand here and held against the rows that synthetic::Compute
 * fills for averaging types 0 to 7. The hand calculation starts from an unaveraged computation
 * (type 0) or from the breaths fed in, picks the breaths of a window and takes their mean, middle
 * or median. A second group grows a test record by record: the raw record goes in first,
 * AddNewBreath follows, and the resulting rows, markers and breath bookkeeping are compared with a
 * fresh computation of the same records. Throughout, row 0 is the first record and stands apart
 * from the breaths, which start at row 1; a window that holds no breath becomes an empty row.
 */
#include "QVXGXDerivedData.h"

#include "QVXCapturedReports.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
constexpr int BREATHS = 850;
// This and the next two are calc numbers as GetCellValue takes them, not positions in a row;
// CalcToColumn does that mapping.
constexpr int TIME = 22;
// Tidal volume: an averaged column.
constexpr int TIDAL_VOLUME = 28;
// The value by which the middle-of-seven and median-of-seven windows are put in order. The
// averaged column itself plays no part in choosing their breaths.
constexpr int SORT_KEY = 2;

// The unaveraged rows of the 850-breath ramp, row 0 included, read from a
// computation without averaging.
struct Row
{
    double time;
    double tidalVolume;
    double key;
};

// Holds one ramp test and its unaveraged rows. The tests average the same raw data again in an
// object of their own and compare the result with means taken over the stored rows.
class QVXGXAveraging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw data has to be filled before the computation below reads it. A failed ASSERT in
        // SetUp also keeps the test body from running, so no test indexes into rows that were not
        // filled.
        synthetic::FillRampTest(test, BREATHS);
        QVXGXDerivedData plain;
        ASSERT_TRUE(synthetic::Compute(test, plain, 0));
        for (int row = 0; row < plain.GetRowCount(); ++row)
            rows.push_back({plain.GetCellValue(row, TIME, false),
                            plain.GetCellValue(row, TIDAL_VOLUME, false),
                            plain.GetCellValue(row, SORT_KEY, false)});
        // The tests name rows by number up to 849, so the ramp has to give one row for each of its
        // 850 breaths, row 0 included.
        ASSERT_EQ(rows.size(), static_cast<size_t>(BREATHS));
    }

    // Computes into a fresh object at each call, so two calls share nothing but the raw data.
    // EXPECT is used since googletest allows ASSERT only in functions that return void.
    double Averaged(int16_t type, int row, int calc, int32_t x = 0, int32_t y = 0)
    {
        QVXGXDerivedData derived;
        EXPECT_TRUE(synthetic::Compute(test, derived, type, x, y));
        return derived.GetCellValue(row, calc, false);
    }

    // Expects row numbers within the stored rows. An empty list divides 0.0 by 0 and gives NaN,
    // which EXPECT_NEAR rejects, so a window that unexpectedly holds no breath fails its test.
    double MeanOfRows(const std::vector<int>& indexes) const
    {
        double sum = 0.0;
        for (int index : indexes)
            sum += rows[index].tidalVolume;
        return sum / indexes.size();
    }

    // Exercise starts at 120 s and recovery at 1500 s.
    GXVisit test{120, 1500};
    std::vector<Row> rows;
};

// The breath at times[index] of a steady tidal pattern: its own duration
// (the one after a gap no longer) and a volume that varies a little.
synthetic::Breath TidalBreathAt(const std::vector<double>& times, size_t index)
{
    synthetic::Breath breath;
    breath.time = times[index];
    // The index test comes first because breath 0 has no breath before it. After a pause of 15 s
    // the difference would be 15, and the limit of 3.2 keeps the pause out of the breath's own
    // duration; an ordinary step of 2.9 s passes unchanged.
    breath.totalTime = index == 0 ? 3.0 : std::min(3.2, times[index] - times[index - 1]);
    breath.inspiratoryTime = 0.42 * breath.totalTime;
    breath.expiredVolume = 900.0 + 40.0 * std::sin(1.7 * index);
    return breath;
}
} // namespace

TEST_F(QVXGXAveraging, RunningMeanOfUpToEightBreathsNeverTakesRowZero)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 1));
    // The rows cover a window of one breath, a part-filled one, the first full one, one in the
    // middle and the last row of the ramp.
    for (int row : {1, 3, 8, 400, 849})
    {
        std::vector<int> indexes;
        // Row 3 gives rows 3, 2 and 1, row 8 gives 8 down to 1, and row 400 gives 400 down to 393.
        // The lower bound of 1 is what leaves out row 0.
        for (int index = row; index >= std::max(1, row - 7); --index)
            indexes.push_back(index);
        EXPECT_NEAR(derived.GetCellValue(row, TIDAL_VOLUME, false), MeanOfRows(indexes), 1e-2) << row;
    }
}

TEST_F(QVXGXAveraging, MiddleOfSevenLeavesOutTheExtremeKeys)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 2));
    for (int row : {2, 6, 7, 500})
    {
        // Row 2 stands for itself, row 6 has a window of six, and rows 7 and 500 have the full
        // seven.
        const int count = row <= 2 ? 1 : std::min(row, 7);
        std::vector<int> window(static_cast<size_t>(count));
        // The window ends at the row itself: row 6 takes rows 1 to 6 and row 500 takes rows 494 to
        // 500.
        std::iota(window.begin(), window.end(), row - count + 1);
        double expected = rows[row].tidalVolume;
        if (count > 2)
        {
            // Ordered by key, the first and the last row drop out whatever their tidal volumes
            // are. Row 6 is thus a mean of four breaths and row 7 a mean of five. A window of one
            // skips this, as nothing would remain of it.
            std::sort(window.begin(), window.end(), [&](int a, int b) { return rows[a].key < rows[b].key; });
            expected = MeanOfRows(std::vector<int>(window.begin() + 1, window.end() - 1));
        }
        EXPECT_NEAR(derived.GetCellValue(row, TIDAL_VOLUME, false), expected, 1e-2) << row;
    }
}

TEST_F(QVXGXAveraging, MedianOfSevenCopiesTheMedianBreath)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 3));
    for (int row : {4, 5, 300})
    {
        // Row 4 is still taken as it is, row 5 is the first with a median and takes it from rows 1
        // to 5, and from seven rows on the window is full: row 300 uses rows 294 to 300.
        const int count = row == 4 ? 1 : (row == 5 ? 5 : 7);
        std::vector<int> window(static_cast<size_t>(count));
        std::iota(window.begin(), window.end(), row - count + 1);
        std::sort(window.begin(), window.end(), [&](int a, int b) { return rows[a].key < rows[b].key; });
        // After the sort, count / 2 is the middle place: 0 of one, 2 of five, 3 of seven. The row
        // holds a copy of one breath and no mean, so the values are compared to within float
        // rounding instead of the 1e-2 used for means.
        EXPECT_FLOAT_EQ(derived.GetCellValue(row, TIDAL_VOLUME, false),
                        static_cast<float>(rows[window[count / 2]].tidalVolume))
            << row;
    }
}

TEST_F(QVXGXAveraging, TimeBinsTakeTheBreathsOfTheirWindow)
{
    struct Case
    {
        int32_t x;
        int32_t y;
    };
    // The pair is tried both ways round: y is the step from one bin to the next, x the stretch
    // averaged, and x counts no further than y.
    for (const Case& item : {Case{30, 15}, Case{15, 30}})
    {
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 4, item.x, item.y));
        // With 30/15 the span is 15 and a bin takes all of its 15 s. With 15/30 it is also 15, so
        // a bin takes just the second half of its 30 s: bin 10 ends at 330 s and averages the
        // breaths from 315 s on.
        const double span = std::min(item.x, item.y);
        const double lastTime = rows.back().time;
        // This count holds while the last breath lies inside a bin. A last breath exactly on an
        // edge closes its bin and opens no further one, which TimeBinsOfATestEndingOnABinEdge
        // covers.
        const int bins = static_cast<int>(lastTime / item.y) + 1;
        ASSERT_EQ(derived.GetRowCount(), bins + 1);
        for (int bin : {0, 10, 40})
        {
            const double end = (bin + 1.0) * item.y;
            std::vector<int> inside;
            // A breath on an edge belongs to the bin that ends there: 165 s falls in the bin from
            // 150 to 165 s and not in the next. The start of the span, in contrast, is inclusive.
            // Row 0 is passed over even if its time lies in the first bin.
            for (int index = 1; index < static_cast<int>(rows.size()); ++index)
                if (rows[index].time <= end && rows[index].time > end - item.y &&
                    rows[index].time >= end - span)
                    inside.push_back(index);
            EXPECT_NEAR(derived.GetCellValue(bin + 1, TIDAL_VOLUME, false), MeanOfRows(inside), 1e-2) << bin;
            EXPECT_FLOAT_EQ(derived.GetCellValue(bin + 1, TIME, false), static_cast<float>(end));
        }
        // The last bin is named by its last breath, since the test stops before the bin's full
        // length is reached.
        EXPECT_FLOAT_EQ(derived.GetCellValue(bins, TIME, false), static_cast<float>(lastTime));
    }
}

TEST_F(QVXGXAveraging, DataWindowsAverageEveryColumnOfTheirBreaths)
{
    test.visit.GetGXTest().AddDataWindow(200, 260);
    test.visit.GetGXTest().AddDataWindow(600, 630);
    // Lies far behind the end of the ramp, so it takes no breath, yet it still gets a row of its
    // own below.
    test.visit.GetGXTest().AddDataWindow(90000, 90100);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 5));
    // Row 0 and one row for each of the three windows, with window n in row n + 1.
    ASSERT_EQ(derived.GetRowCount(), 4);
    const int windows[][2] = {{200, 260}, {600, 630}};
    for (int window = 0; window < 2; ++window)
    {
        std::vector<int> inside;
        // Both ends of a data window are inclusive, unlike the start of a time bin.
        for (int index = 1; index < static_cast<int>(rows.size()); ++index)
            if (rows[index].time >= windows[window][0] && rows[index].time <= windows[window][1])
                inside.push_back(index);
        EXPECT_NEAR(derived.GetCellValue(window + 1, TIDAL_VOLUME, false), MeanOfRows(inside), 1e-2);
        // Named by its end, as a time bin is.
        EXPECT_FLOAT_EQ(derived.GetCellValue(window + 1, TIME, false),
                        static_cast<float>(windows[window][1]));
    }
    // A window without a breath is empty, not zeros.
    EXPECT_EQ(derived.GetCellValue(3, TIDAL_VOLUME, true), QVXGXDerivedData::EMPTY);
    // Calc 58 is the VO2, so the emptiness is seen in the gas exchange as well as in the volume.
    EXPECT_EQ(derived.GetCellValue(3, 58, true), QVXGXDerivedData::EMPTY);
}

TEST_F(QVXGXAveraging, SecondBySecondInterpolatesThenAveragesTenSeconds)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 6));
    // The straight line between the two breaths around a second. With breaths at 50 s and 53 s,
    // second 51 gets the first volume plus a third of the difference. A second that falls exactly
    // on a breath fits two pairs, and both give that breath's own volume. The search starts at row
    // 1, so row 0 lends no value to the seconds before the first breath.
    auto interpolated = [&](double second)
    {
        for (size_t index = 1; index + 1 < rows.size(); ++index)
            if (rows[index].time <= second && second <= rows[index + 1].time)
                return rows[index].tidalVolume + (rows[index + 1].tidalVolume - rows[index].tidalVolume) *
                                                     (second - rows[index].time) /
                                                     (rows[index + 1].time - rows[index].time);
        // Reached for a second outside the breaths; the records read below lie within the ramp.
        return 0.0;
    };
    // Record 5 covers seconds 50 to 59, is named by its middle, 55 s, and stands in row 6. That
    // numbering counts on no decade having been dropped at the front.
    for (int record : {5, 100, 180})
    {
        double sum = 0.0;
        for (int second = record * 10; second < record * 10 + 10; ++second)
            sum += interpolated(second);
        EXPECT_NEAR(derived.GetCellValue(record + 1, TIDAL_VOLUME, false), sum / 10.0, 1e-2) << record;
        EXPECT_FLOAT_EQ(derived.GetCellValue(record + 1, TIME, false), record * 10.0F + 5.0F);
    }
}

TEST_F(QVXGXAveraging, TimeWindowTakesTheFortyNearestBreaths)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 7));
    for (int row : {1, 20, 425, 849})
    {
        // Row 0 takes part in this window, unlike in the running mean.
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        auto distance = [&](int index) { return std::fabs(rows[index].time - rows[row].time); };
        // A stable sort leaves the lower row first when two breaths are equally far away, which
        // settles who gets the fortieth place. Rows 1 and 849 sit at the ends of the ramp, so
        // their forty nearest lie mostly on one side.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
        EXPECT_NEAR(derived.GetCellValue(row, TIDAL_VOLUME, false),
                    MeanOfRows(std::vector<int>(order.begin(), order.begin() + 40)), 1e-2)
            << row;
    }
}

// Rows whose windows take the same breaths hold the same averages, to the
// last bit, whatever their distances to those breaths.
TEST_F(QVXGXAveraging, TimeWindowsOfTheSameBreathsAverageAlike)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 7));
    // Gives the forty row numbers a window takes, so that two neighbouring rows can be asked
    // whether they average the same breaths.
    auto window = [&](int row)
    {
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        auto distance = [&](int index) { return std::fabs(rows[index].time - rows[row].time); };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
        order.resize(40);
        // Back in row order, two lists are equal exactly when they hold the same breaths. In order
        // of distance the same forty would mostly be listed differently.
        std::sort(order.begin(), order.end());
        return order;
    };
    int pairs = 0;
    // Windows of neighbouring rows coincide near the ends of the test, where they can no longer
    // slide. The second stretch compares 848 with 849 as its last pair, the end of the 850 rows.
    for (int first : {1, 800})
        for (int row = first; row < first + 49; ++row)
            if (window(row) == window(row + 1))
            {
                ++pairs;
                // Compared exactly, without a tolerance: floating-point sums depend on the order
                // of their terms, so adding the breaths in order of distance could change the last
                // bit between the two rows.
                EXPECT_EQ(derived.GetCellValue(row, TIDAL_VOLUME, true),
                          derived.GetCellValue(row + 1, TIDAL_VOLUME, true))
                    << row;
            }
    // Without a single matching pair the loop would have compared nothing and the test would pass
    // without having tested anything.
    EXPECT_GT(pairs, 0);
}

TEST_F(QVXGXAveraging, UnknownTypeIsReportedAndRunsTheRunningMean)
{
    // Has to exist before the computation to catch what it reports. The messages are checked
    // before the second computation, so the one report belongs to type 9.
    QVXCapturedReports reports;
    const double running = Averaged(9, 300, TIDAL_VOLUME);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid average type: 9."});
    EXPECT_DOUBLE_EQ(running, Averaged(1, 300, TIDAL_VOLUME));
}

// Breaths arriving one by one give the rows a whole computation gives.
TEST_F(QVXGXAveraging, NewBreathsMatchTheWholeComputation)
{
    // These are the averagings that keep one row for each record, so a row number means the same
    // breath in both computations.
    for (int16_t type : {0, 1, 2, 3, 7})
    {
        GXVisit running(30, 100);
        QVXGXDerivedData derived;
        const QVXGXSourceData& full = test.RawData();
        auto addRecord = [&](int record) { synthetic::CopyRecord(full, record, running.RawData()); };
        for (int record = 0; record < 40; ++record)
            addRecord(record);
        ASSERT_TRUE(synthetic::Compute(running, derived, type));
        // The record goes into the raw data first: AddNewBreath is handed the averaging alone and
        // has to find the new breath there.
        for (int record = 40; record < 70; ++record)
        {
            addRecord(record);
            derived.AddNewBreath(synthetic::Average(type));
        }
        QVXGXDerivedData whole;
        ASSERT_TRUE(synthetic::Compute(running, whole, type));
        ASSERT_EQ(derived.GetRowCount(), whole.GetRowCount()) << type;
        // These rows were all built by AddNewBreath, since the first computation ended at row 39.
        // Row 69 is the newest and 45 has had later breaths arrive on top of it.
        for (int row : {45, 55, 65, 69})
            for (int calc : {TIDAL_VOLUME, 58, 60, 1, 78, 114, 123})
            {
                EXPECT_NEAR(derived.GetCellValue(row, calc, false), whole.GetCellValue(row, calc, false),
                            1e-2)
                    << type << " " << row << " " << calc;
            }
    }
}

namespace
{
// Adds breaths whose volume is 800 plus their time, so that a mean tells which breaths went into
// it: 825 can come from the breaths at 20 s and 30 s. The VCO2 follows the VO2 at a ratio of 0.85.
void AddMeasured(GXVisit& test, const std::vector<double>& times, double VO2 = 300.0)
{
    for (double time : times)
    {
        MeasuredBreath breath;
        breath.time = time;
        breath.VO2 = VO2;
        breath.VCO2 = 0.85 * VO2;
        breath.tidalVolume = 800.0 + time;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
}
} // namespace

TEST(QVXGXAveragingEdges, TimeBinsOfATestEndingOnABinEdge)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0.0, 10.0, 20.0, 30.0});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 4, 15, 15));
    // Row 0 and two bins. The breath at 30 s lies on the end of the second bin and does not start
    // a third.
    ASSERT_EQ(derived.GetRowCount(), 3);
    // The first bin runs to 15 s and holds the breath at 10 s; the record at 0 s is row 0 and is
    // not averaged. The second holds those at 20 s and 30 s. The factor 863/693 lies between the
    // volume put in and the column read.
    EXPECT_FLOAT_EQ(derived.GetCellValue(1, TIDAL_VOLUME, false), 810.0F * 863.0F / 693.0F);
    EXPECT_NEAR(derived.GetCellValue(2, TIDAL_VOLUME, false), (820.0 + 830.0) / 2.0 * 863.0 / 693.0, 1e-2);
    EXPECT_FLOAT_EQ(derived.GetCellValue(2, TIME, false), 30.0F);
}

TEST(QVXGXAveragingEdges, SecondBySecondDropsTheDecadesBeforeTheFirstBreath)
{
    GXVisit test(120, 1500, true);
    // The breath at 23 s decides which decade comes first, not the record at 0 s. Two of the six
    // records therefore fall away, and with row 0 five rows remain.
    AddMeasured(test, {0.0, 23.0, 26.0, 40.0, 55.0});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 6));
    // Records at 5, 15, 25, 35, 45, 55 s; those below 20 s go.
    ASSERT_EQ(derived.GetRowCount(), 5);
    EXPECT_FLOAT_EQ(derived.GetCellValue(1, TIME, false), 25.0F);
    // Seconds 23 to 29 carry data (the tidal volume is 800 mL + the time,
    // interpolated between the breaths); the record is divided by those 7.
    double sum = 0.0;
    // Seconds 20 to 22 lie before the first breath and are left out of the divisor too. Divided by
    // ten, the mean of about 826 would shrink to about 578 before the factor.
    for (int second = 23; second <= 29; ++second)
        sum += (800.0 + second) * 863.0 / 693.0;
    EXPECT_NEAR(derived.GetCellValue(1, TIDAL_VOLUME, false), sum / 7.0, 1e-2);
}

TEST(QVXGXAveragingEdges, TimeWindowOfFewBreathsTakesThemAll)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 7));
    double sum = 0.0;
    for (int index = 0; index < 10; ++index)
        sum += (800.0 + 3.0 * index) * 863.0 / 693.0;
    // Ten records are fewer than the forty the window asks for, so each row averages all of them,
    // row 0 included, and all rows agree: 813.5 before the factor.
    for (int row = 1; row < 10; ++row)
        EXPECT_NEAR(derived.GetCellValue(row, TIDAL_VOLUME, false), sum / 10.0, 1e-2);
}

// A test starts with a window that no breath falls into (the flow is zeroed)
// and may have one later (a cough). Each such window is an empty row at its
// time; every other row is the mean of its own breaths, its dead space
// starting from the last row that has breaths.
TEST(QVXGXAveragingEdges, TimeBinsWithoutABreathAreEmptyRows)
{
    GXVisit test(60, 1500);
    // A dead space other than zero brings the correction for it into the averaged values.
    test.visit.GetGXTest().SetExternalDeadspace(100.0);
    std::vector<double> times;
    // The time runs on through the pause and only the breaths between 75 and 90 s are left out.
    // The first record, at 16.3 s, is row 0, so the windows ending at 15 s and at 90 s stay
    // without a breath.
    for (double time = 16.3; time < 150.0; time += 2.9 + 0.2 * std::sin(time))
        if (time < 75.0 || time > 90.0)
            times.push_back(time);
    for (size_t index = 0; index < times.size(); ++index)
    {
        synthetic::Breath breath = TidalBreathAt(times, index);
        // Neighbouring breaths differ in their oxygen, so a window that takes a breath too many or
        // too few ends at another mean.
        breath.expiredO2Fraction = 0.166 + 0.001 * std::cos(index);
        breath.endTidalO2 = breath.expiredO2Fraction - 0.015;
        breath.endTidalCO2 = breath.expiredCO2Fraction + 0.012;
        synthetic::AddBreath(test.RawData(), breath);
    }
    // The same raw data unaveraged supplies the single breaths from which each bin's mean is taken
    // below.
    QVXGXDerivedData breaths;
    ASSERT_TRUE(synthetic::Compute(test, breaths, 0));
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 4, 15, 15));
    // Breaths run to just before 150 s, which makes ten bins of 15 s, and row 0 comes on top. The
    // empty windows are counted in.
    ASSERT_EQ(derived.GetRowCount(), 11);

    int emptyRows = 0;
    for (int row = 1; row < derived.GetRowCount(); ++row)
    {
        const double end = 15.0 * row;
        double VO2 = 0.0, VCO2 = 0.0;
        int count = 0;
        for (int breath = 1; breath < breaths.GetRowCount(); ++breath)
        {
            const double time = breaths.GetCellValue(breath, TIME, false);
            if (time > end - 15.0 && time <= end)
            {
                VO2 += breaths.GetCellValue(breath, 58, false);
                VCO2 += breaths.GetCellValue(breath, 57, false);
                ++count;
            }
        }
        const bool last = row == derived.GetRowCount() - 1;
        // All bins are named by their end, empty ones included, except the last, which takes the
        // time of the last breath.
        EXPECT_FLOAT_EQ(derived.GetCellValue(row, TIME, false), last ? times.back() : end) << row;
        // Decided from the breath times alone, without asking derived, so HoldsBreaths is checked
        // against an independent count. Leaving the loop here also keeps the divisions below from
        // dividing by zero.
        if (count == 0)
        {
            ++emptyRows;
            EXPECT_FALSE(derived.HoldsBreaths(row)) << row;
            for (int calc : {58, 57, 60, 28, 73, 1})
                EXPECT_EQ(derived.GetCellValue(row, calc, true), QVXGXDerivedData::EMPTY)
                    << row << " " << calc;
            continue;
        }
        ASSERT_TRUE(derived.HoldsBreaths(row)) << row;
        EXPECT_NEAR(derived.GetCellValue(row, 58, false), VO2 / count, 0.01 * VO2 / count) << row;
        EXPECT_NEAR(derived.GetCellValue(row, 57, false), VCO2 / count, 0.01 * VCO2 / count) << row;
        // The RER is formed from the averaged gases and not averaged itself. For two breaths with
        // VCO2/VO2 of 100/100 and 300/200 that is 400/300, about 1.33, where the mean of the two
        // ratios would be 1.25.
        EXPECT_FLOAT_EQ(derived.GetCellValue(row, 60, false),
                        derived.GetCellValue(row, 57, false) / derived.GetCellValue(row, 58, false))
            << row;
    }
    // The first window and the cough's.
    EXPECT_EQ(emptyRows, 2);
    // An empty row is no extreme of the test.
    EXPECT_TRUE(derived.HoldsBreaths(derived.GetMinBreath(3058) + 1));
}

// Readers of the averaged rows take a window without a breath for no row at
// all: not a 0 in a mean, a deviation, a smoothing window or a count, not a
// resting heart rate, not an RER at or below 1. Each is held against the same
// reading of the rows that hold breaths. The exercise starts in an empty
// window, and a cough leaves one while the RER is above 1.
TEST(QVXGXAveragingEdges, ReadersOfTimeBinsSkipWindowsWithoutABreath)
{
    GXVisit test(60, 1500);
    // The heart rate up to which the regression further down extends its line.
    test.visit.GetGXPredicteds().HR = 180.0;
    std::vector<double> times;
    // Together with the stretch before the first breath, three windows stay empty: those ending at
    // 15 s, 45 s and 210 s.
    for (double time = 16.3; time < 260.0; time += 2.9 + 0.2 * std::sin(time))
        if (!(time > 30.0 && time <= 45.0) && !(time > 195.0 && time <= 210.0))
            times.push_back(time);
    for (size_t index = 0; index < times.size(); ++index)
    {
        synthetic::Breath breath = TidalBreathAt(times, index);
        // The RER rises above 1 from 2:30.
        const bool above = breath.time >= 150.0;
        // More carbon dioxide out and less oxygen used from 150 s on push the RER over 1. The gap
        // from 195 to 210 s then lies well inside that part.
        breath.expiredO2Fraction = (above ? 0.171 : 0.166) + 0.001 * std::cos(index);
        breath.expiredCO2Fraction = above ? 0.047 : 0.04;
        breath.endTidalO2 = breath.expiredO2Fraction - 0.015;
        breath.endTidalCO2 = breath.expiredCO2Fraction + 0.012;
        // The heart rate is 80 at rest and climbs by 0.2 a second after 60 s, reaching about 120
        // at the end, so a 0 taken from an empty row would stand out in any mean.
        breath.heartRate = 80.0 + 0.2 * std::max(0.0, breath.time - 60.0);
        breath.watts = breath.time < 60.0 ? 0.0 : breath.time - 60.0;
        synthetic::AddBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 4, 15, 15));
    const int last = derived.GetRowCount() - 1;
    std::vector<int> full;
    for (int row = 1; row <= last; ++row)
        if (derived.HoldsBreaths(row))
            full.push_back(row);
    // Fixes the premise that exactly three rows are empty. The rows collected in full are the ones
    // each expected value below is built from.
    ASSERT_EQ(full.size() + 3, static_cast<size_t>(last));
    ASSERT_TRUE(derived.HoldsBreaths(last));
    auto cell = [&derived](int row, int calc)
    { return static_cast<double>(derived.GetCellValue(row, calc, false)); };
    auto mean = [&](int calc)
    {
        double sum = 0.0;
        for (int row : full)
            sum += cell(row, calc);
        return sum / full.size();
    };
    // The sample deviation, divided by the number of rows less one.
    auto deviation = [&](int calc)
    {
        double sum = 0.0;
        for (int row : full)
            sum += (cell(row, calc) - mean(calc)) * (cell(row, calc) - mean(calc));
        return std::sqrt(sum / (full.size() - 1));
    };

    const int exerciseStart = derived.GetExerciseStartBreath();
    // The test needs the exercise to start in an empty row; otherwise the search for the resting
    // row below would have nothing to skip.
    ASSERT_FALSE(derived.HoldsBreaths(exerciseStart));
    int rest = exerciseStart;
    // Steps back to the nearest row with breaths. It ends at row 0 at the latest, as that row
    // counts as holding one.
    while (!derived.HoldsBreaths(rest))
        --rest;
    int RERAtOrBelowOne = last;
    // Searches back from the end for the last row whose RER is not above 1. HoldsBreaths is asked
    // first, so the empty row among the high ones cannot end the search.
    while (!derived.HoldsBreaths(RERAtOrBelowOne) || cell(RERAtOrBelowOne, 60) > 1.0)
        --RERAtOrBelowOne;
    ASSERT_GT(cell(last, 60), 1.0);
    // Shows that the search went past the gap to the rows before 150 s, where the RER is clearly
    // lower.
    ASSERT_LT(cell(RERAtOrBelowOne, 60), 0.9);
    // The largest distance between the smoothed heart rate (calc 78) and the row's own (calc 68).
    // Rows near the two ends are left out. The case table allows it 4 beats, small against heart
    // rates of 80 and more.
    double smoothingError = 0.0;
    for (int row : full)
        if (row > 2 && row < last)
            smoothingError = std::max(smoothingError, std::abs(cell(row, 78) - cell(row, 68)));

    // VO2/kg at the predicted maximum heart rate, by least squares on the
    // heart rate over the exercise rows, from the last rest row with breaths.
    std::string text;
    // The text argument is needed for the call and not read afterwards.
    const double predictedMaxHR = derived.GetConstantValue(534, text);
    double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0, samples = 0.0;
    int lastExercise = exerciseStart;
    // Empty rows are passed over, and the last resting row with breaths is the first sample.
    // lastExercise ends as the last row used, where the result is read further down.
    for (int row : full)
        if (row >= rest && row <= derived.GetRecoveryStartBreath())
        {
            lastExercise = row;
            sumX += cell(row, 68);
            sumY += cell(row, 59);
            sumXX += cell(row, 68) * cell(row, 68);
            sumXY += cell(row, 68) * cell(row, 59);
            ++samples;
        }
    // The usual least-squares line through the means. For the points (80, 10) and (100, 14) the
    // slope is (2200 - 2160) / (16400 - 16200) = 0.2, and at a heart rate of 180 the line gives 12
    // + 0.2 * 90 = 30. Two different heart rates are needed, or the divisor becomes zero.
    const double slope = (sumXY - sumX * sumY / samples) / (sumXX - sumX * sumX / samples);
    const double atPredictedMaxHR = sumY / samples + slope * (predictedMaxHR - sumX / samples);

    // The fat zone: from the highest fat oxidation down to where it falls to
    // 80 % of it.
    int fatPeak = 0;
    // The comparison is strict, so of several equally high rows the first is taken.
    for (int row = 0; row <= last; ++row)
        if (cell(row, 86) > cell(fatPeak, 86))
            fatPeak = row;
    int fatZoneStart = fatPeak;
    // Walks back from the peak across rows above 80 % and across empty rows alike; an empty row
    // must not pass for a low value and end the zone early. The first row at or below the limit
    // still belongs to the zone, and row 0 ends the walk in any case.
    while (fatZoneStart > 0 &&
           (!derived.HoldsBreaths(fatZoneStart) || cell(fatZoneStart, 86) > 0.8 * cell(fatPeak, 86)))
        --fatZoneStart;
    double fatZoneSum = 0.0;
    int fatZoneRows = 0;
    for (int row = fatZoneStart; row <= fatPeak; ++row)
        if (row == 0 || derived.HoldsBreaths(row))
        {
            fatZoneSum += cell(row, 58);
            ++fatZoneRows;
        }

    // One reading of the averaged rows with its expected value. The tolerance is absolute, so most
    // means and deviations are given a thousandth of themselves; the reader's name identifies the
    // case when it fails.
    struct Case
    {
        const char* reader;
        double value;
        double expected;
        double tolerance;
    };
    // The running values are read in the last row, where they cover all the rows with breaths and
    // so have to equal the mean or the variation over full.
    const Case cases[] = {
        {"resting heart rate", derived.GetRestHR(), cell(rest, 68), 1e-4},
        {"running mean of VO2 a breath", cell(last, 3), mean(187), 1e-3 * mean(187)},
        {"running mean of the energy", cell(last, 6), mean(81), 1e-3 * mean(81)},
        {"variation of VO2 a breath", cell(last, 5), deviation(187) / mean(187) * 100.0, 1e-2},
        {"Std Dev Value", derived.GetSummaryValue(3058, 10217), deviation(58), 1e-3 * deviation(58)},
        {"Mean Value", derived.GetSummaryValue(3058, 10218), mean(58), 1e-3 * mean(58)},
        {"RER = 1", derived.GetSummaryValue(3058, 10221), cell(RERAtOrBelowOne, 58), 1e-4},
        {"smoothed heart rate", smoothingError, 0.0, 4.0},
        {"VO2/kg at the predicted maximum heart rate", cell(lastExercise, 48), atPredictedMaxHR,
         1e-3 * atPredictedMaxHR},
        {"VO2maxE", derived.GetSummaryValue(3059, 10228), atPredictedMaxHR, 1e-3 * atPredictedMaxHR},
        {"Mean in Fat Zone", derived.GetSummaryValue(3058, 10220), fatZoneSum / fatZoneRows,
         1e-3 * fatZoneSum / fatZoneRows},
    };
    for (const Case& check : cases)
        EXPECT_NEAR(check.value, check.expected, check.tolerance) << check.reader;
}

TEST(QVXGXNewBreath, RejectedBreathChangesNoRows)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0, 3, 6});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 1));
    // A VO2 of 20 where the other breaths have 300 is what gets the breath turned down. It still
    // stands in the raw data, while the rows and the source rows stay at three and the earlier
    // result stays valid.
    AddMeasured(test, {9}, 20.0);
    derived.AddNewBreath(synthetic::Average(1));
    EXPECT_EQ(derived.GetRowCount(), 3);
    EXPECT_EQ(derived.GetSourceRowCount(), 3);
    EXPECT_TRUE(derived.IsComputed());
}

TEST(QVXGXNewBreath, WithoutAveragingTheRowIsTakenAsItIs)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0, 3, 6});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Kept to show that the marker is not searched again without averaging: the new breath brings
    // 900 against 300, and the largest VO2 stays as the first computation left it.
    const float maxVO2 = derived.GetMaxVO2();
    AddMeasured(test, {9}, 900.0);
    derived.AddNewBreath(synthetic::Average(0));
    ASSERT_EQ(derived.GetRowCount(), 4);
    EXPECT_FLOAT_EQ(derived.GetCellValue(3, 58, false), 900.0F);
    EXPECT_EQ(derived.GetMaxVO2(), maxVO2);
}

TEST(QVXGXNewBreath, RunningMeanStartsAtFourSourceRows)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0, 3});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 1));
    AddMeasured(test, {6}, 600.0);
    derived.AddNewBreath(synthetic::Average(1));
    ASSERT_EQ(derived.GetRowCount(), 3);
    // With three source rows the new row is still the breath itself, 806. Had the mean begun
    // already, the breath at 3 s would pull it down to 804.5.
    EXPECT_FLOAT_EQ(derived.GetCellValue(2, TIDAL_VOLUME, false), 806.0F * 863.0F / 693.0F);
    AddMeasured(test, {9}, 600.0);
    derived.AddNewBreath(synthetic::Average(1));
    // The fourth source row starts the mean: rows 1 to 3, without the record at 0 s.
    EXPECT_NEAR(derived.GetCellValue(3, TIDAL_VOLUME, false), (803.0 + 806.0 + 809.0) / 3.0 * 863.0 / 693.0,
                1e-2);
}

TEST(QVXGXNewBreath, TimeBinsAreRebuiltForEveryBreath)
{
    GXVisit test(120, 1500, true);
    AddMeasured(test, {0, 3, 6, 9, 12});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 4, 10, 10));
    // Row 0 and the bins up to 10 s and 20 s. The second bin is the last so far and holds the
    // breath at 12 s.
    ASSERT_EQ(derived.GetRowCount(), 3);
    AddMeasured(test, {21});
    derived.AddNewBreath(synthetic::Average(4, 10, 10));
    // The breath at 21 s opens a third bin. The second keeps its one breath, and the new last bin
    // is named by its breath at 21 s and not by its edge at 30 s.
    ASSERT_EQ(derived.GetRowCount(), 4);
    EXPECT_NEAR(derived.GetCellValue(2, TIDAL_VOLUME, false), 812.0 * 863.0 / 693.0, 1e-2);
    EXPECT_FLOAT_EQ(derived.GetCellValue(3, TIME, false), 21.0F);
}

namespace
{
// One averaging to try. The two times matter for the time bins of type 4; the other types are
// given zeros.
struct IncrementalCase
{
    int16_t type;
    int32_t x;
    int32_t y;
};

// Types 0 to 3 and 7 keep a row for each record, while 4 to 6 make rows of windows, where a new
// breath can change a row already there or start several new ones.
const IncrementalCase EVERY_AVERAGING[] = {{0, 0, 0},   {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 30, 15},
                                           {4, 10, 10}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};

// Breaths every three seconds, so that times fall on bin edges and on the
// seconds that two breath pairs share; exercise from 30 s, recovery from 100 s.
void FillWholeSecondBreaths(GXVisit& test, int count)
{
    for (int record = 0; record < count; ++record)
    {
        MeasuredBreath breath;
        breath.time = record * 3.0;
        // The cycles of 11, 7 and 13 records come together again only after 1001 records, so no
        // two records of these shorter tests share all three values, and a row built from the
        // wrong breath shows.
        breath.VO2 = 300.0 + 7.0 * (record % 11);
        breath.VCO2 = 0.85 * breath.VO2;
        breath.tidalVolume = 800.0 + 5.0 * (record % 7);
        breath.heartRate = 80.0 + record % 13;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
}

void AddDataWindows(GXVisit& test)
{
    // The second and third window overlap from 200 to 210 s, so a breath there has to count in two
    // rows. The later windows start out empty and fill as breaths arrive.
    for (auto [start, end] : {std::pair{20, 80}, {150, 210}, {200, 260}, {300, 330}})
        test.visit.GetGXTest().AddDataWindow(start, end);
}

// Every derived cell, every marker, on every averaging: a breath added to
// the rows must leave exactly what a whole computation of the same breaths
// gives.
void ExpectSameRows(const QVXGXDerivedData& added, const QVXGXDerivedData& whole, int16_t type, int breaths)
{
    // A failed ASSERT leaves this function and not the calling test. It keeps the loops below from
    // reading rows that one of the two sides does not have.
    ASSERT_EQ(added.GetRowCount(), whole.GetRowCount()) << "type " << type << " after " << breaths;
    int mismatches = 0;
    for (int calc = 0; calc <= QVXGXDerivedData::MAX_CALC_NUMBER; ++calc)
    {
        // Calc numbers without a column have nothing to compare.
        if (QVXGXDerivedData::CalcToColumn(calc) < 0)
            continue;
        for (int row = 0; row < whole.GetRowCount(); ++row)
            if (added.GetCellValue(row, calc, true) != whole.GetCellValue(row, calc, true) &&
                ++mismatches <= 5)
                ADD_FAILURE() << "type " << type << " after " << breaths << " breaths: row " << row
                              << " calc " << calc << ": " << added.GetCellValue(row, calc, true)
                              << " instead of " << whole.GetCellValue(row, calc, true);
    }
    EXPECT_EQ(added.GetMaxVO2(), whole.GetMaxVO2()) << type;
    EXPECT_EQ(added.GetMaxVO2Breath(), whole.GetMaxVO2Breath()) << type;
    EXPECT_EQ(added.GetMaxHR(), whole.GetMaxHR()) << type;
    EXPECT_EQ(added.GetRestHR(), whole.GetRestHR()) << type;
    EXPECT_EQ(added.GetMaxWork(), whole.GetMaxWork()) << type;
    EXPECT_EQ(added.GetMaxWorkBreath(), whole.GetMaxWorkBreath()) << type;
}

// Feeds the records of a finished test one by one into a running one (which
// rests 30 s and recovers from 100 s, so the first computation has seen both
// starts), comparing with a whole computation as it goes.
void ExpectNewBreathsMatchWholeComputation(GXVisit& finished, bool measuredChannels, int firstComputed,
                                           int recordCount)
{
    const QVXGXSourceData& full = finished.RawData();
    for (const IncrementalCase& average : EVERY_AVERAGING)
    {
        // A fresh visit for each averaging, since the records are added to its raw data as the
        // loop goes on.
        GXVisit running(30, 100, measuredChannels);
        AddDataWindows(running);
        auto addRecord = [&](int record) { synthetic::CopyRecord(full, record, running.RawData()); };
        for (int record = 0; record < firstComputed; ++record)
            addRecord(record);
        QVXGXDerivedData added;
        ASSERT_TRUE(synthetic::Compute(running, added, average.type, average.x, average.y));
        for (int record = firstComputed; record < recordCount; ++record)
        {
            addRecord(record);
            added.AddNewBreath(synthetic::Average(average.type, average.x, average.y));
            // Compares after every fifteenth added breath and after the last. Starting from 60
            // records with 160 in all, that is after 75, 90, 105, 120, 135, 150 and 160. A
            // difference that arises in between still shows if the rows carry it on.
            if ((record - firstComputed) % 15 != 14 && record != recordCount - 1)
                continue;
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(running, whole, average.type, average.x, average.y));
            ExpectSameRows(added, whole, average.type, record + 1);
        }
    }
}
} // namespace

TEST_F(QVXGXAveraging, EveryAveragingExtendsItsRowsAsAWholeComputationBuildsThem)
{
    ExpectNewBreathsMatchWholeComputation(test, false, 60, 160);
}

// Whole-second times put breaths on bin edges and on the seconds that two
// breath pairs share.
TEST(QVXGXNewBreath, BreathsOnWholeSecondsExtendTheRowsAsAWholeComputation)
{
    GXVisit finished(30, 100, true);
    // The last of the 130 records lies at 387 s, behind all the data windows.
    FillWholeSecondBreaths(finished, 130);
    ExpectNewBreathsMatchWholeComputation(finished, true, 50, 130);
}

// The work efficiency (calc 124) of a row reads the row 45 s before it, found
// by time, and the markers come from searches kept row by row: while breaths
// arrive both stay what a whole computation of the same breaths gives. The
// first computation ends just after Start Rec, so the rows the next breaths
// change are work rows at first and the largest VO2 moves.
TEST(QVXGXNewBreath, WorkEfficiencyMarkersAndBreathTimesFollowEachNewBreath)
{
    constexpr int WORK_EFFICIENCY = 124;
    GXVisit finished(30, 200);
    synthetic::FillRampTest(finished, 110);
    const QVXGXSourceData& full = finished.RawData();
    int firstAdded = 0;
    // Finds the first record at 205 s or later, 5 s after the start of recovery. The ramp has to
    // reach that time for the search to end; the line after it makes sure that more than twenty
    // records are left to add.
    while (full.GetValue(CHAN_Time, firstAdded) < 205.0)
        ++firstAdded;
    ASSERT_LT(firstAdded + 20, full.GetTracePointCount());

    for (const IncrementalCase& average : {IncrementalCase{0, 0, 0}, {7, 0, 0}, {4, 15, 15}})
    {
        GXVisit running(30, 200);
        auto addRecord = [&](int record) { synthetic::CopyRecord(full, record, running.RawData()); };
        for (int record = 0; record < firstAdded; ++record)
            addRecord(record);
        QVXGXDerivedData added;
        ASSERT_TRUE(synthetic::Compute(running, added, average.type, average.x, average.y));
        const float firstMaxVO2 = added.GetMaxVO2();
        bool maxVO2Moved = false;
        // The efficiencies as the first computation left them, kept to see later whether new
        // breaths changed any of those rows.
        std::vector<float> firstEfficiencies;
        for (int row = 0; row < added.GetRowCount(); ++row)
            firstEfficiencies.push_back(added.GetCellValue(row, WORK_EFFICIENCY, true));
        bool efficiencyChanged = false;
        for (int record = firstAdded; record < full.GetTracePointCount(); ++record)
        {
            addRecord(record);
            added.AddNewBreath(synthetic::Average(average.type, average.x, average.y));
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(running, whole, average.type, average.x, average.y));
            ExpectSameRows(added, whole, average.type, record + 1);
            // The times asked for run from before the test to a little past its last breath, so
            // the answers outside the rows are compared too.
            const int lastSecond = static_cast<int>(full.GetValue(CHAN_Time, record)) + 2;
            for (int seconds = -1; seconds <= lastSecond; ++seconds)
                ASSERT_EQ(added.GetBreathIndexFromTime(seconds), whole.GetBreathIndexFromTime(seconds))
                    << "type " << average.type << " after " << record + 1 << " breaths, " << seconds << " s";
            maxVO2Moved = maxVO2Moved || added.GetMaxVO2() != firstMaxVO2;
            // A zero at first is passed over, so a row that merely receives its first efficiency
            // does not count as one computed again.
            for (size_t row = 1; row < firstEfficiencies.size(); ++row)
                efficiencyChanged =
                    efficiencyChanged || (firstEfficiencies[row] != 0.0F &&
                                          added.GetCellValue(static_cast<int>(row), WORK_EFFICIENCY, true) !=
                                              firstEfficiencies[row]);
        }
        // The roads this test is for were taken: a largest VO2 that moved
        // and, where a new breath's window reaches back over the work rows,
        // their work efficiency computed again.
        EXPECT_TRUE(maxVO2Moved || average.type == 0) << "type " << average.type;
        EXPECT_TRUE(efficiencyChanged || average.type != 7);
    }
}

// The phase starts found by one computation must not leak into the next:
// row 0 of the rebuilt averagings once kept running sums from the previous
// computation's starts.
TEST(QVXGXAveragingTypes, ComputingAgainGivesWhatTheFirstComputationGave)
{
    GXVisit test(30, 100, true);
    FillWholeSecondBreaths(test, 130);
    AddDataWindows(test);
    for (const IncrementalCase& average : EVERY_AVERAGING)
    {
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, average.type, average.x, average.y));
        std::vector<float> first;
        // The values are stored row by row, calc by calc, and the second pass reads them back in
        // the same order with one running index.
        for (int row = 0; row < derived.GetRowCount(); ++row)
            for (int calc = 0; calc <= QVXGXDerivedData::MAX_CALC_NUMBER; ++calc)
                first.push_back(derived.GetCellValue(row, calc, true));
        // Runs on the same object on purpose: a fresh one could not hold anything left over from
        // an earlier run.
        derived.Compute(synthetic::Average(average.type, average.x, average.y), true);
        // Stops before the loop if the number of rows has changed, since the index would then run
        // past the stored values.
        ASSERT_EQ(static_cast<size_t>(derived.GetRowCount()) * (QVXGXDerivedData::MAX_CALC_NUMBER + 1),
                  first.size());
        int mismatches = 0;
        size_t index = 0;
        for (int row = 0; row < derived.GetRowCount(); ++row)
            for (int calc = 0; calc <= QVXGXDerivedData::MAX_CALC_NUMBER; ++calc, ++index)
                if (derived.GetCellValue(row, calc, true) != first[index] && ++mismatches <= 5)
                    ADD_FAILURE() << "type " << average.type << ": row " << row << " calc " << calc << ": "
                                  << derived.GetCellValue(row, calc, true) << " instead of " << first[index];
    }
}

namespace
{
// The first record at 16 s, then breaths about every three seconds from
// 19.5 s to 200 s with nothing between 70 and 110 s: time windows before the
// first breath and inside the stretch hold none.
std::vector<double> BreathTimesWithAGap()
{
    std::vector<double> times{16.0};
    // The steps vary between 2.3 and 3.1 s, so the times do not settle on bin edges.
    for (double time = 19.5; time < 200.0; time += 2.7 + 0.4 * std::sin(time))
        if (time <= 70.0 || time >= 110.0)
            times.push_back(time);
    return times;
}

// Which working rows hold breaths, worked out from the breath times as each
// averaging makes its windows; row 0, the first record, always counts.
std::vector<bool> RowsHoldingBreaths(const IncrementalCase& average, const std::vector<double>& times,
                                     const std::vector<std::pair<int, int>>& dataWindows, int rowCount)
{
    // All true to begin with, which is already the answer for the types with one row for each
    // record; the three kinds of window below overwrite their rows.
    std::vector<bool> holds(static_cast<size_t>(rowCount), true);
    // Leaves out the first time, which belongs to row 0 and fills no window.
    auto anyBreath = [&](auto inside)
    { return std::any_of(times.begin() + 1, times.end(), [&](double time) { return inside(time); }); };
    const double last = times.back();
    for (int row = 1; row < rowCount; ++row)
    {
        const int window = row - 1;
        if (average.type == 4)
        {
            const double end = (window + 1.0) * average.y;
            double start = end - std::min(average.x, average.y);
            if (row == rowCount - 1)
                start = std::max(last - std::min(average.x, average.y), window * double(average.y));
            holds[row] =
                anyBreath([&](double time)
                          { return time > window * double(average.y) && time <= end && time >= start; });
        }
        else if (average.type == 5)
            holds[row] = anyBreath(
                [&](double time)
                { return time >= dataWindows[window].first && time <= dataWindows[window].second; });
        else if (average.type == 6)
        {
            // The records of ten seconds from the decade of the first breath
            // on; a second carries data from the first breath's on.
            const double start = 10.0 * std::floor(times[1] / 10.0) + 10.0 * window;
            // The first breath at 19.5 s puts the first record at 10 to 19 s. Its last second, 19,
            // lies before 20, the first whole second with data, so that row is empty. Later
            // records count as filled even inside the pause, since seconds there are interpolated.
            holds[row] = start + 9.0 >= std::ceil(times[1]);
        }
    }
    return holds;
}

// Every answer about which rows hold breaths, for every row and a row past
// the end.
struct BreathIndex
{
    std::vector<bool> holds;
    std::vector<int> previous;
    std::vector<int> countFromFirst;
    std::vector<int> countToLast;

    // Asks for one row more than there are, so the answers for a row past the end are compared as
    // well.
    explicit BreathIndex(const QVXGXDerivedData& derived)
    {
        const int rowCount = derived.GetRowCount();
        for (int row = 0; row <= rowCount; ++row)
        {
            holds.push_back(derived.HoldsBreaths(row));
            previous.push_back(derived.PreviousRowWithBreaths(row));
            countFromFirst.push_back(derived.CountRowsWithBreaths(1, row));
            countToLast.push_back(derived.CountRowsWithBreaths(row, rowCount - 1));
        }
    }
    // Two indexes are equal when all four lists are, lengths included.
    bool operator==(const BreathIndex&) const = default;
};
} // namespace

// Which rows hold breaths is kept as the rows are built: a whole computation
// and one extended breath by breath answer alike, and both answer what the
// windows of each averaging hold.
namespace live_marks
{
constexpr int VO2 = 3058;

// A ramp: rest to restEnd, VO2 rising 5 mL/min a second to recovery,
// VCO2 bending up at 420 s, breaths every period seconds from first on.
void FillRamp(GXVisit& test, double first, double end, double period = 2.0, double restEnd = 120.0,
              double recovery = 720.0)
{
    for (double time = first; time <= end; time += period)
    {
        // Seconds of ramp so far: 0 during rest, and held at its highest value once recovery has
        // begun, so the gases stay up while the watts drop to 0.
        const double ramp = std::clamp(time - restEnd, 0.0, recovery - restEnd);
        MeasuredBreath breath;
        breath.time = time;
        breath.totalTime = period;
        breath.VO2 = 400.0 + 5.0 * ramp;
        // The VO2 after 300 s of ramp, 1900. A ramp shorter than that stays on the first line:
        // with recovery at 300 s after a rest of 120 s the VO2 ends at 1300.
        const double bend = 400.0 + 5.0 * 300.0;
        // The two lines meet at the bend, where both give 1745, so the VCO2 changes its slope
        // without a jump. At a VO2 of 2000 it is 1745 + 135 = 1880.
        breath.VCO2 =
            breath.VO2 <= bend ? 0.95 * breath.VO2 - 60.0 : 0.95 * bend - 60.0 + 1.35 * (breath.VO2 - bend);
        // Ventilation follows the VCO2 up to 600 s and then rises faster than it, by a factor of
        // up to 1.48 at 720 s.
        breath.ventilation =
            breath.VCO2 * 0.025 * (1.0 + 0.004 * std::max(0.0, std::min(time, recovery) - 600.0));
        // Litres a minute turned into millilitres a breath: at a period of 3 s there are 20
        // breaths a minute, so 20 L/min makes 1000 mL.
        breath.tidalVolume = breath.ventilation * 1000.0 / (60.0 / period);
        breath.heartRate = 70.0 + 0.15 * ramp;
        breath.watts = time >= restEnd && time < recovery ? 20.0 + 0.4 * ramp : 0.0;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
}
float Cell(const QVXGXDerivedData& derived, int row, int calc)
{
    return derived.GetCellValue(row, calc, true);
}

// Every cell and marker of two computations; the first few differences.
void ExpectSame(const QVXGXDerivedData& added, const QVXGXDerivedData& whole, const std::string& where)
{
    ASSERT_EQ(added.GetRowCount(), whole.GetRowCount()) << where;
    int mismatches = 0;
    for (int calc = 0; calc <= QVXGXDerivedData::MAX_CALC_NUMBER; ++calc)
    {
        const int column = QVXGXDerivedData::CalcToColumn(calc);
        if (column < 0)
            continue;
        for (int row = 0; row < whole.GetRowCount(); ++row)
        {
            const float a = Cell(added, row, calc);
            const float w = Cell(whole, row, calc);
            // Two NaN count as equal here. A plain comparison would call them different, as NaN is
            // unequal even to itself.
            if (a != w && !(std::isnan(a) && std::isnan(w)) && ++mismatches <= 4)
                ADD_FAILURE() << where << ": row " << row << " calc " << calc << ": " << a << " instead of "
                              << w;
        }
    }
    // Says how many cells differ in all, as the lines above stop after four.
    if (mismatches > 4)
        ADD_FAILURE() << where << ": " << mismatches << " cells differ in all";
    EXPECT_EQ(added.GetExerciseStartBreath(), whole.GetExerciseStartBreath()) << where;
    EXPECT_EQ(added.GetRecoveryStartBreath(), whole.GetRecoveryStartBreath()) << where;
    EXPECT_EQ(added.GetMaxVO2(), whole.GetMaxVO2()) << where;
    EXPECT_EQ(added.GetMaxVO2Breath(), whole.GetMaxVO2Breath()) << where;
    EXPECT_EQ(added.GetRestHR(), whole.GetRestHR()) << where;
    // The summaries are read as well, since they come from searches over the rows and could differ
    // while the cells agree.
    for (int type : {10202, 10205, 10207, 10218, 10228})
        EXPECT_EQ(added.GetSummaryValue(VO2, type), whole.GetSummaryValue(VO2, type))
            << where << " summary " << type;
}

struct Averaging
{
    int16_t type;
    int32_t x;
    int32_t y;
};
// Leaves out type 0, whose markers are not searched again for a new breath.
const Averaging AVERAGINGS[] = {{1, 0, 0},   {2, 0, 0}, {3, 0, 0}, {4, 15, 15},
                                {4, 30, 10}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
} // namespace live_marks

// A run starts with neither Start Exercise nor Start Rec marked (both 0);
// the technician marks them as breaths come in, between breaths or on a
// breath's second. The rows built breath by breath are what a whole
// computation of the same breaths and marks gives, on every averaging.
TEST(QVXGXNewBreath, MarksSetDuringARunReachEveryRowAsAWholeComputation)
{
    GXVisit finished(0, 0, true);
    live_marks::FillRamp(finished, 0.0, 400.0, 3.0, 120.0, 300.0);
    const QVXGXSourceData& full = finished.RawData();
    struct Marks
    {
        int exercise;
        int recovery;
        const char* name;
    };
    // Breaths fall on every third second: 121 between breaths, 120 on one.
    for (const Marks marks : {Marks{121, 301, "between breaths"}, Marks{120, 300, "at a breath's second"}})
        for (const live_marks::Averaging& averaging : live_marks::AVERAGINGS)
        {
            GXVisit running(0, 0, true);
            // The first window ends at the start of exercise and the second lies before recovery,
            // so both hold breaths by the end of the run.
            running.visit.GetGXTest().AddDataWindow(90, 120);
            running.visit.GetGXTest().AddDataWindow(250, 280);
            QVXGXDerivedData added;
            const QVXAvgType average = synthetic::Average(averaging.type, averaging.x, averaging.y);
            int record = 0;
            auto addRecord = [&] { synthetic::CopyRecord(full, record++, running.RawData()); };
            // The counter moves on inside addRecord. Three records are enough for a first
            // computation, and all later rows come from AddNewBreath.
            for (; record < 3;)
                addRecord();
            ASSERT_TRUE(synthetic::Compute(running, added, averaging.type, averaging.x, averaging.y));
            while (record < full.GetTracePointCount())
            {
                const double time = full.GetValue(CHAN_Time, record);
                // A mark is set before the first breath at or after it is added: a mark at 121 s
                // before the breath at 123 s, one at 120 s before the breath at 120 s itself. The
                // comparison with 0 sets each mark once and relies on 0 meaning that it has not
                // been set.
                if (time >= marks.exercise && running.visit.GetGXTest().GetStartExerciseTime() == 0)
                    running.visit.GetGXTest().SetStartExerciseTime(marks.exercise);
                if (time >= marks.recovery && running.visit.GetGXTest().GetStartRecoveryTime() == 0)
                    running.visit.GetGXTest().SetStartRecoveryTime(marks.recovery);
                addRecord();
                added.AddNewBreath(average);
            }
            // Compared once, at the end. Rows built before a mark was known are in the comparison
            // too, so they must have been brought up to date when it came.
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(running, whole, averaging.type, averaging.x, averaging.y));
            live_marks::ExpectSame(added, whole,
                                   std::string(marks.name) + ", averaging " + std::to_string(averaging.type) +
                                       " " + std::to_string(averaging.x) + "/" + std::to_string(averaging.y));
        }
}

// A damaged time far past any test makes no bin for every step up to it:
// the bins end at a day, as second-by-second records do, and say why.
TEST(QVXGXAveragingLimits, ABreathTimePastADayEndsTheTimeBinsThere)
{
    for (const double lastTime : {1e6, 1e9})
    {
        GXVisit test(120, 300, true);
        // Thirty ordinary breaths up to 87 s come before the one with the damaged time.
        for (int index = 0; index < 30; ++index)
            synthetic::AddMeasuredBreath(test.RawData(), MeasuredBreath{3.0 * index});
        synthetic::AddMeasuredBreath(test.RawData(), MeasuredBreath{lastTime});
        QVXCapturedReports reports;
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 4, 30, 30));
        // A day has 2880 bins of 30 s, and the limit leaves room for row 0 and one bin more.
        // Unlimited, a time of 1e6 s would already make 33333 bins, and 1e9 s more than 33
        // million.
        EXPECT_LE(derived.GetRowCount(), 86400 / 30 + 2) << lastTime;
        // Has to stop the test when nothing was reported, as front() on an empty vector is
        // undefined.
        ASSERT_FALSE(reports.Messages().empty()) << lastTime;
        // Searching backwards from position 0 can match at the very start alone, so this tests the
        // beginning of the message and leaves the rest of its text open.
        EXPECT_EQ(reports.Messages().front().rfind("Invalid breath time: ", 0), 0U)
            << reports.Messages().front();
    }
}

TEST(QVXGXNewBreath, RowsHoldingBreathsAreKeptAsTheRowsAreBuilt)
{
    const std::vector<double> times = BreathTimesWithAGap();
    const std::vector<std::pair<int, int>> dataWindows = {{20, 80}, {150, 210}, {200, 260}, {300, 330}};
    // Goes on from the records already there, so the same call fills the first thirty and later
    // adds a single breath.
    auto fill = [&](GXVisit& test, size_t count)
    {
        for (size_t index = test.RawData().GetTracePointCount(); index < count; ++index)
            AddMeasured(test, {times[index]});
    };
    for (const IncrementalCase& average : EVERY_AVERAGING)
    {
        const std::string name = "type " + std::to_string(average.type) + " " + std::to_string(average.x);
        GXVisit running(60, 150, true);
        AddDataWindows(running);
        fill(running, 30);
        QVXGXDerivedData added;
        ASSERT_TRUE(synthetic::Compute(running, added, average.type, average.x, average.y));
        for (size_t count = 31; count <= times.size(); ++count)
        {
            fill(running, count);
            added.AddNewBreath(synthetic::Average(average.type, average.x, average.y));
            // Compares at each full ten of breaths and at the end.
            if (count % 10 != 0 && count != times.size())
                continue;
            QVXGXDerivedData whole;
            ASSERT_TRUE(synthetic::Compute(running, whole, average.type, average.x, average.y));
            ASSERT_EQ(added.GetRowCount(), whole.GetRowCount()) << name;
            EXPECT_TRUE(BreathIndex(added) == BreathIndex(whole)) << name << " after " << count << " breaths";
        }

        QVXGXDerivedData whole;
        ASSERT_TRUE(synthetic::Compute(running, whole, average.type, average.x, average.y));
        const int rowCount = whole.GetRowCount();
        // Worked out from the breath times, so both computations making the same mistake would
        // still be noticed.
        const std::vector<bool> expected = RowsHoldingBreaths(average, times, dataWindows, rowCount);
        int previous = -1;
        int count = 0;
        int emptyRows = 0;
        for (int row = 0; row < rowCount; ++row)
        {
            // The count starts at row 1, so for row 0 the range from 1 to 0 is empty and gives 0.
            if (row >= 1 && expected[row])
                ++count;
            EXPECT_EQ(whole.HoldsBreaths(row), expected[row]) << name << " row " << row;
            // Checked before previous moves on, because the answer must lie before the row asked
            // about. Row 0 has none and gives -1.
            EXPECT_EQ(whole.PreviousRowWithBreaths(row), previous) << name << " row " << row;
            EXPECT_EQ(whole.CountRowsWithBreaths(1, row), count) << name << " row " << row;
            if (expected[row])
                previous = row;
            if (expected[row])
                continue;
            // A window without a breath is empty, never a row of zeros.
            ++emptyRows;
            EXPECT_EQ(whole.GetCellValue(row, 58, true), QVXGXDerivedData::EMPTY) << name << " row " << row;
        }
        // Only the averagings by window, types 4 to 6, can have rows without a breath, and with
        // these times each of them must have some. For the others this demands that there are
        // none.
        EXPECT_EQ(emptyRows > 0, average.type >= 4 && average.type <= 6) << name;
    }
}

namespace
{
// Rest to 60 s, a ramp to 240 s, then a recovery in which the ventilation
// and the gases fall together within a minute: the breaths grow shorter and
// deeper and their gases richer to 240 s and fall back after.
void FillRampWithQuickRecovery(GXVisit& test)
{
    double time = 0.0;
    for (int index = 0; time < 360.0; ++index)
    {
        // Runs from 0 to 1 and back: 0 up to 60 s, 0.5 at 150 s, 1 at 240 s, 0.5 again at 270 s
        // and 0 from 300 s on. All the values below follow from it.
        const double effort = time < 60.0    ? 0.0
                              : time < 240.0 ? (time - 60.0) / 180.0
                                             : std::max(0.0, 1.0 - (time - 240.0) / 60.0);
        synthetic::Breath breath;
        breath.time = time;
        // About 3.5 s at rest and 1.6 s at the peak, give or take 0.15. It stays well above zero,
        // which the loop needs, as the time advances by it.
        breath.totalTime = 3.5 - 1.9 * effort + 0.15 * std::sin(1.3 * index);
        breath.inspiratoryTime = 0.42 * breath.totalTime;
        breath.expiredVolume = 700.0 + 2000.0 * effort + 40.0 * std::sin(2.1 * index);
        breath.expiredO2Fraction = 0.168 - 0.014 * effort + 0.001 * std::cos(index);
        breath.expiredCO2Fraction = 0.036 + 0.016 * effort;
        breath.endTidalO2 = breath.expiredO2Fraction - 0.015;
        breath.endTidalCO2 = breath.expiredCO2Fraction + 0.012;
        breath.heartRate = 70.0 + 100.0 * effort;
        breath.watts = time >= 60.0 && time < 240.0 ? 20.0 + 200.0 * effort : 0.0;
        synthetic::AddBreath(test.RawData(), breath);
        time += breath.totalTime;
    }
}
} // namespace

// An averaged row is the mean of its own window's breaths in rest, ramp and
// recovery alike, and its RER the ratio of its own means.
TEST(QVXGXAveragingEdges, EveryRowIsTheMeanOfItsWindowsBreaths)
{
    GXVisit test(60, 240);
    FillRampWithQuickRecovery(test);
    // One window at rest, one in the ramp, one across the start of recovery at 240 s, one in the
    // quick fall and one mostly after it, so each phase checked below gets a row.
    for (auto [start, end] : {std::pair{20, 50}, {120, 150}, {236, 251}, {255, 270}, {280, 310}})
        test.visit.GetGXTest().AddDataWindow(start, end);
    QVXGXDerivedData breaths;
    ASSERT_TRUE(synthetic::Compute(test, breaths, 0));
    std::vector<double> times;
    for (int row = 0; row < breaths.GetRowCount(); ++row)
        times.push_back(breaths.GetCellValue(row, TIME, false));
    const int breathRows = breaths.GetRowCount();

    struct Case
    {
        int16_t type;
        int32_t x;
        int32_t y;
    };
    for (const Case& average :
         {Case{4, 15, 15}, Case{4, 30, 30}, Case{5, 0, 0}, Case{1, 0, 0}, Case{7, 0, 0}})
    {
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, average.type, average.x, average.y));
        const std::string name = "type " + std::to_string(average.type) + " " + std::to_string(average.x);
        // The breath rows (from 1) each working row averages.
        auto window = [&](int row)
        {
            std::vector<int> inside;
            if (average.type == 4)
            {
                // The last bin closes at the last breath. The span needs no test of its own, as
                // both time-bin cases use the same value for x and y.
                const double end = row == derived.GetRowCount() - 1 ? times.back() : row * double(average.y);
                for (int index = 1; index < breathRows; ++index)
                    if (times[index] > (row - 1) * double(average.y) && times[index] <= end)
                        inside.push_back(index);
            }
            else if (average.type == 5)
            {
                const QVXGXTest::TimeWindow& data = test.visit.GetGXTest().GetDataWindows()[row - 1];
                for (int index = 1; index < breathRows; ++index)
                    if (times[index] >= data.start && times[index] <= data.end)
                        inside.push_back(index);
            }
            else if (average.type == 1)
                for (int index = std::max(1, row - 7); index <= row; ++index)
                    inside.push_back(index);
            else
            {
                std::vector<int> order(static_cast<size_t>(breathRows));
                std::iota(order.begin(), order.end(), 0);
                auto distance = [&](int index) { return std::fabs(times[index] - times[row]); };
                std::stable_sort(order.begin(), order.end(),
                                 [&](int a, int b) { return distance(a) < distance(b); });
                // Takes forty without checking the size: no breath lasts longer than 3.65 s, so
                // 360 s hold well over forty. Row 0 can be among them.
                inside.assign(order.begin(), order.begin() + 40);
            }
            return inside;
        };
        int checked[3] = {};
        for (int row = 1; row < derived.GetRowCount(); ++row)
        {
            const std::vector<int> inside = window(row);
            if (inside.empty())
                continue;
            const double time = times[inside.back()];
            // Sorts the row into rest, ramp or recovery by the last breath in its list. For the
            // forty nearest that is the farthest breath and not the latest, so near a change of
            // phase the row may be counted under its neighbour.
            ++checked[time < 60.0 ? 0 : (time < 240.0 ? 1 : 2)];
            for (int calc : {58, 57, 32})
            {
                double sum = 0.0;
                for (int index : inside)
                    // Row 0 is a record, not a breath: the running
                    // means never take it, the 40 nearest do.
                    sum += breaths.GetCellValue(index, calc, false);
                const double mean = sum / inside.size();
                // A tolerance of one per cent of the mean, so the small gases and the large ones
                // are held equally tightly.
                EXPECT_NEAR(derived.GetCellValue(row, calc, false), mean, 0.01 * mean)
                    << name << " row " << row << " at " << time << " s, calc " << calc;
            }
            EXPECT_FLOAT_EQ(derived.GetCellValue(row, 60, false),
                            derived.GetCellValue(row, 57, false) / derived.GetCellValue(row, 58, false))
                << name << " row " << row;
        }
        // Makes sure that rows of rest, ramp and recovery were all checked; a phase without any
        // would otherwise go unnoticed.
        for (int phase = 0; phase < 3; ++phase)
            EXPECT_GT(checked[phase], 0) << name << " phase " << phase;
    }
}
