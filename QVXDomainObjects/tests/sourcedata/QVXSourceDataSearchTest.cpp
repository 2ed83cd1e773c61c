/*
 * Checks how a recorded trace is searched and evaluated: finding a value in an array or channel,
 * walking to local peaks and valleys, integrating, fitting a line, finding a sustained level and
 * shifting a channel by its minimum. The cases declare the channels first and then add points
 * whose values follow the order of declaration, which keeps the traces small enough to work out by
 * hand. Searches answer with an index, and -1 stands for nothing found, a missing channel or a bad
 * range, except that two options of the array search answer an empty range with 0.
 */
#include "QVXSourceData.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A trace of one channel (and "Time" at 10 samples a second when asked).
QVXSourceData TraceOf(CHANNEL_ID channel, const std::vector<double>& values, bool withTime = false)
{
    QVXSourceData data;
    data.AddChannel(channel, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
    if (withTime)
        data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16);
    for (size_t index = 0; index < values.size(); ++index)
    {
        // The requested channel was declared first and "Time" second, so the values of a point
        // must be listed in that order.
        if (withTime)
            data.AddTracePoint({values[index], index * 0.1});
        else
            data.AddTracePoint({values[index]});
    }
    return data;
}

// Channel "Flow" is twice channel "Volume", filled in as each point is
// completed.
class DerivedFlowSourceData : public QVXSourceData
{
public:
    DerivedFlowSourceData()
    {
        // The order of these two calls fixes the positions that CompleteTracePoint relies on:
        // volume at 0, flow at 1.
        AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
        AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
    }
    // Overwrites whatever the caller passed for the flow, so tests can add points with 0.0 in that
    // place.
    void CompleteTracePoint(std::vector<double>& point) override { point[1] = 2.0 * point[0]; }
};
} // namespace

TEST(QVXSourceDataSearch, FindInChannelOptions)
{
    const std::vector<double> values{3, 1, 4, 1, 5};
    struct Case
    {
        int option;
        double value;
        int16_t found;
    };
    // Options 2 and 3 look for the minimum and maximum and ignore the value. Option 0 wants an
    // equal value and option 1 the nearest, where a tie goes to the earlier point: 2 is as far
    // from 3 as from 1, so index 0 wins. Options 4 to 7 return the first point below or above the
    // value, 8 to 11 the last. Equality decides some rows: option 7 accepts the 4 at index 2,
    // while option 6 passes over the 3 at index 0, and option 11 finds nothing for 5 although the
    // array ends in 5.
    const Case cases[] = {
        {0, 1, 1},  {0, 9, -1}, {1, 2, 0},  {1, 4.4, 2}, {2, 0, 1},   {3, 0, 4},
        {4, 2, 1},  {5, 1, 1},  {6, 3, 2},  {7, 4, 2},   {7, 6, -1},  {8, 2, 3},
        {8, 1, -1}, {9, 1, 3},  {10, 4, 4}, {11, 4, 4},  {11, 5, -1},
    };
    for (const Case& search : cases)
    {
        SCOPED_TRACE(testing::Message() << "option " << search.option << ", value " << search.value);
        EXPECT_EQ(QVXSourceData::FindInChannel(0, 4, values, search.value, search.option), search.found);
    }
    // Within a part of the array.
    EXPECT_EQ(QVXSourceData::FindInChannel(2, 4, values, 0, 2), 3);
    // The end index belongs to the range: 3, 1 and 4 are all below 9, and the last of them is at
    // 2.
    EXPECT_EQ(QVXSourceData::FindInChannel(0, 2, values, 9, 8), 2);
}

TEST(QVXSourceDataSearch, AnEmptyRangeAndUnknownOptions)
{
    const std::vector<double> values{3, 1, 4, 1, 5};
    // With the start behind the end, the minimum and maximum searches still return 0, which looks
    // like a valid index and is not even the start of the range. A caller must check the range
    // itself before using those two.
    for (int option = 0; option <= 11; ++option)
        EXPECT_EQ(QVXSourceData::FindInChannel(3, 2, values, 1, option), option == 2 || option == 3 ? 0 : -1);

    QVXCapturedReports reports;
    EXPECT_EQ(QVXSourceData::FindInChannel(0, 4, values, 1, 12), -1);
    EXPECT_EQ(QVXSourceData::FindInChannel(0, 4, values, 1, -1), -1);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid find option: 12.", "Invalid find option: -1."}));
}

TEST(QVXSourceDataSearch, PointSearchesByChannel)
{
    QVXSourceData data = TraceOf(CHAN_MouthPr, {3, 1, 4, 1, 5});
    // The value comes before the option here: the first point that is at least 4.
    EXPECT_EQ(data.FindPoint(CHAN_MouthPr, 4, 7), 2);
    EXPECT_EQ(data.FindPoint(CHAN_Flow, 4, 7), -1);
    EXPECT_EQ(data.FindPointInRange(3, 4, CHAN_MouthPr, 0, 3), 4);

    // Starts at a value no search returns, so the checks below prove that the index is written.
    int index = -5;
    EXPECT_EQ(data.GetValueAtFoundPoint(CHAN_MouthPr, 3, index), 5.0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(data.GetValueAtFoundPoint(CHAN_MouthPr, 2, index), 1.0);
    EXPECT_EQ(index, 1);

    // Positions in the selected list, not trace indexes.
    EXPECT_EQ(data.FindSelectedPoint(CHAN_MouthPr, 0, 3), -1);
    // Selected in reverse, yet the list is kept as 0, 4 with the values 3 and 5. The maximum is
    // therefore at position 1 and the value 3 at position 0.
    data.SetPointSelected(true, 4);
    data.SetPointSelected(true, 0);
    EXPECT_EQ(data.FindSelectedPoint(CHAN_MouthPr, 0, 3), 1);
    EXPECT_EQ(data.FindSelectedPoint(CHAN_MouthPr, 3, 0), 0);
    EXPECT_EQ(data.FindSelectedPoint(CHAN_Flow, 3, 0), -1);
}

TEST(QVXSourceDataSearch, LocalPeaksStopWhenTheTraceFallsBackByMoreThanTheTolerance)
{
    const QVXSourceData data = TraceOf(CHAN_Volume, {1, 2, 2, 3, 2.9, 1});
    // The candidate 3 at index 3 survives 2.9, a fall of 0.1, and is confirmed by 1, a fall of 2.
    EXPECT_EQ(data.FindLocalPeak(CHAN_Volume, 0, 0.5, true), 3);
    // No fall reaches 5.0, so the walk runs to the end of the trace and still returns the best
    // point it met.
    EXPECT_EQ(data.FindLocalPeak(CHAN_Volume, 0, 5.0, true), 3);
    EXPECT_EQ(data.FindLocalPeak(CHAN_Volume, 5, 0.5, false), 3);
    EXPECT_EQ(data.FindLocalPeak(CHAN_Volume, 6, 0.5, true), -1);
    EXPECT_EQ(data.FindLocalPeak(CHAN_Volume, -1, 0.5, true), -1);
    EXPECT_EQ(data.FindLocalPeak(CHAN_Flow, 0, 0.5, true), -1);

    // On a plateau, forward keeps the first of the equal values and
    // backward walks on to the earliest.
    const QVXSourceData plateau = TraceOf(CHAN_Volume, {1, 3, 3, 1});
    EXPECT_EQ(plateau.FindLocalPeak(CHAN_Volume, 0, 0.5, true), 1);
    EXPECT_EQ(plateau.FindLocalPeak(CHAN_Volume, 3, 0.5, false), 1);
    const QVXSourceData trough = TraceOf(CHAN_Volume, {3, 1, 1, 3});
    EXPECT_EQ(trough.FindLocalMinimum(CHAN_Volume, 0, 0.5, true), 1);
    EXPECT_EQ(trough.FindLocalMinimum(CHAN_Volume, 3, 0.5, false), 1);

    const QVXSourceData falling = TraceOf(CHAN_Volume, {5, 4, 4, 2, 2.1, 5});
    // The mirror image of the peak search: 2.1 rises by 0.1 from the minimum 2 and is tolerated, 5
    // rises by 3 and ends the walk.
    EXPECT_EQ(falling.FindLocalMinimum(CHAN_Volume, 0, 0.5, true), 3);
    EXPECT_EQ(falling.FindLocalMinimum(CHAN_Volume, 0, 5.0, true), 3);
}

TEST(QVXSourceDataSearch, PeaksAndValleysAlternateUntilASearchEndsAtAnEdge)
{
    const QVXSourceData breaths = TraceOf(CHAN_Volume, {0, 1, 3, 1, 0, 2, 4, 2, 0});
    // The old entry has to disappear, as the search replaces the contents instead of appending.
    std::vector<int> indexes{99};
    // The second valley is the last point, which ends the search.
    EXPECT_EQ(breaths.FindPeaksAndValleys(CHAN_Volume, 0, 0.5, true, true, indexes), 1);
    EXPECT_EQ(indexes, (std::vector<int>{2, 4}));
    // Starting on the peak at 2 and asking for a valley first gives the pair 4, 6. The return
    // value counts pairs, not indexes.
    EXPECT_EQ(breaths.FindPeaksAndValleys(CHAN_Volume, 2, 0.5, true, false, indexes), 1);
    EXPECT_EQ(indexes, (std::vector<int>{4, 6}));

    // The highest point is the first and the lowest the last, so no pair lies inside the trace,
    // and the indexes of the previous search are cleared.
    const QVXSourceData peakFirst = TraceOf(CHAN_Volume, {5, 4, 3, 2, 1});
    EXPECT_EQ(peakFirst.FindPeaksAndValleys(CHAN_Volume, 0, 0.5, true, true, indexes), 0);
    EXPECT_TRUE(indexes.empty());
}

TEST(QVXSourceDataSearch, IntegrateChannelIsTrapezoidal)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_Flow, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddTracePoint({0.0, 0.0});
    data.AddTracePoint({1.0, 2.0});
    data.AddTracePoint({2.0, 4.0});
    // Two strips, each 1 wide: (0 + 2) / 2 = 1 and (2 + 4) / 2 = 3, together 4.
    EXPECT_DOUBLE_EQ(data.IntegrateChannel(CHAN_Time, CHAN_Flow, 0, 2), 4.0);
    EXPECT_DOUBLE_EQ(data.IntegrateChannel(CHAN_Time, CHAN_Flow, 1, 2), 3.0);
    // A single point has no width. It fails with -1.0 just like a missing channel or an end index
    // past the last point.
    EXPECT_EQ(data.IntegrateChannel(CHAN_Time, CHAN_Flow, 1, 1), -1.0);
    EXPECT_EQ(data.IntegrateChannel(CHAN_Time, CHAN_Volume, 0, 2), -1.0);
    EXPECT_EQ(data.IntegrateChannel(CHAN_Time, CHAN_Flow, 0, 3), -1.0);
}

TEST(QVXSourceDataSearch, FitLineUsesThePointsBeforeTheEndValue)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_N2Pct, 1, true, QVXSourceData::SAMPLE_WIDTH_16);
    // (1, 3), (2, 5), (3, 7), and a fourth point off the line.
    for (double x : {1.0, 2.0, 3.0})
        data.AddTracePoint({x, 2.0 * x + 1.0});
    data.AddTracePoint({4.0, 100.0});

    // Preset to 9.0 to tell results that were written from results left alone.
    double slope = 9.0, product = 9.0, intercept = 9.0;
    // The fourth point ends the range and is left out.
    EXPECT_TRUE(data.FitLine(CHAN_Time, CHAN_N2Pct, 0.5, 4.0, slope, product, intercept));
    EXPECT_NEAR(slope, 2.0, 1e-12);
    EXPECT_NEAR(intercept, 1.0, 1e-12);
    EXPECT_NEAR(product, -2.0, 1e-12);

    // No time reaches the end value 5.0. This failure sets the three results to zero, whereas the
    // missing channel below leaves them untouched.
    EXPECT_FALSE(data.LinearRegression(CHAN_Time, CHAN_N2Pct, 0.5, 5.0, slope, product, intercept));
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(product, 0.0);
    EXPECT_EQ(intercept, 0.0);

    slope = product = intercept = 9.0;
    EXPECT_FALSE(data.FitLine(CHAN_Time, CHAN_Flow, 0.5, 4.0, slope, product, intercept));
    EXPECT_EQ(slope, 9.0);
    EXPECT_EQ(product, 9.0);
    EXPECT_EQ(intercept, 9.0);
}

TEST(QVXSourceDataSearch, SustainedLevelsHoldForTheWholeWindow)
{
    // 0.5 s of rise, 2 s at 80 +/- 0.5, 0.5 s of fall; 10 samples a second.
    std::vector<double> pressure{0, 15, 30, 45, 60};
    for (int sample = 0; sample < 20; ++sample)
        pressure.push_back(sample % 2 == 0 ? 79.5 : 80.5);
    for (double falling : {60.0, 40.0, 20.0, 0.0, -5.0})
        pressure.push_back(falling);
    const QVXSourceData data = TraceOf(CHAN_MouthPr, pressure, true);
    const int16_t last = static_cast<int16_t>(pressure.size() - 1);

    // The plateau covers samples 5 to 24 and swings by 1.0 in total, which the tolerance of 1.0
    // just admits. Several samples there hold 80.5, so the test accepts any index on the plateau
    // and checks the value.
    const int16_t found = data.FindSustainedMax(0, last, 1.0, CHAN_MouthPr, 1.0);
    ASSERT_GE(found, 5);
    ASSERT_LE(found, 24);
    EXPECT_EQ(data.GetValue(CHAN_MouthPr, found), 80.5);

    std::vector<double> negative;
    for (double value : pressure)
        negative.push_back(-value);
    // Negating the samples turns the plateau into a trough, so the minimum search has to find the
    // mirrored value in the same index range.
    const QVXSourceData suction = TraceOf(CHAN_MouthPr, negative, true);
    const int16_t lowest = suction.FindSustainedMin(0, last, 1.0, CHAN_MouthPr, 1.0);
    ASSERT_GE(lowest, 5);
    ASSERT_LE(lowest, 24);
    EXPECT_EQ(suction.GetValue(CHAN_MouthPr, lowest), -80.5);

    // A recording shorter than the window, bad ranges and missing channels.
    EXPECT_EQ(data.FindSustainedMax(0, 5, 1.0, CHAN_MouthPr, 1.0), -1);
    EXPECT_EQ(data.FindSustainedMax(0, static_cast<int16_t>(last + 1), 1.0, CHAN_MouthPr, 1.0), -1);
    EXPECT_EQ(data.FindSustainedMax(10, 5, 0.1, CHAN_MouthPr, 1.0), -1);
    EXPECT_EQ(data.FindSustainedMax(0, last, 1.0, CHAN_Flow, 1.0), -1);
    // Without a "Time" channel the length of the window cannot be measured.
    EXPECT_EQ(TraceOf(CHAN_MouthPr, pressure).FindSustainedMax(0, last, 1.0, CHAN_MouthPr, 1.0), -1);
}

TEST(QVXSourceDataSearch, OffsetByMinimumShiftsTheChannelAndItsDerivedValues)
{
    DerivedFlowSourceData data;
    for (double volume : {-0.5, 0.25, 1.0})
        data.AddTracePoint({volume, 0.0});
    // Adding points marks the data as modified, so the flag is reset to show that the offset sets
    // it again.
    data.SetModified(false);
    // Returns the amount added, which is the negated minimum. The flow is computed anew from the
    // shifted volume: 0.75 gives 1.5.
    EXPECT_DOUBLE_EQ(data.OffsetChannelByMinimum(CHAN_Volume), 0.5);
    EXPECT_EQ(*data.GetChannelData(CHAN_Volume), (std::vector<double>{0.0, 0.75, 1.5}));
    EXPECT_EQ(*data.GetChannelData(CHAN_Flow), (std::vector<double>{0.0, 1.5, 3.0}));
    EXPECT_TRUE(data.IsModified());
    // The minimum is now 0, so a second call has nothing left to shift.
    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_Volume), 0.0);

    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_MouthPr), 0.0);
    QVXSourceData unstored;
    // The third argument false declares a channel that is not stored; its values are left as they
    // are.
    unstored.AddChannel(CHAN_Volume, 1, false, QVXSourceData::SAMPLE_WIDTH_16);
    unstored.AddTracePoint({-2.0});
    EXPECT_EQ(unstored.OffsetChannelByMinimum(CHAN_Volume), 0.0);
    EXPECT_EQ(unstored.GetValue(CHAN_Volume, 0), -2.0);

    DerivedFlowSourceData empty;
    // Without points there is no minimum, and the result is not 0 but a negated marker value.
    // Check the point count before using it as a shift.
    EXPECT_EQ(empty.OffsetChannelByMinimum(CHAN_Volume), -QVXSourceData::NO_POINT_VALUE);
    EXPECT_EQ(empty.GetTracePointCount(), 0);
}

TEST(QVXSourceDataSearch, LookupPointValueReadsASampleRecord)
{
    const std::vector<CHANNEL_ID> ids{CHAN_Time, CHAN_Volume, CHAN_Flow};
    const std::vector<double> values{0.1, 0.2, 0.3};
    // Ids and values are matched by position: CHAN_Volume is the second id, so the second value is
    // returned.
    EXPECT_EQ(QVXSourceData::LookupPointValue(CHAN_Volume, values, ids), 0.2);
    EXPECT_EQ(QVXSourceData::LookupPointValue(CHAN_N2Pct, values, ids), 3.4028234663852886e38);
    // A record with fewer values than ids has no value for the last ids.
    EXPECT_EQ(QVXSourceData::LookupPointValue(CHAN_Flow, {0.1}, ids), 3.4028234663852886e38);
}
