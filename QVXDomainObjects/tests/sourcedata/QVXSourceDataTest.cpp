/*
 * Checks the basic bookkeeping of a recorded trace: the channel table, the points, the sorted list
 * of selected points, copying, clearing and the export as a text table. Channels are declared
 * first, and a point then needs one value per declared channel. Point count, channel arrays and
 * selection describe the same points, so the cases check that they still agree after points are
 * removed or refused. Refused calls return a failure value or leave the data alone, and the
 * expected messages are compared through a capture object.
 */
#include "QVXSourceData.h"

#include "QVXFile.h"
#include "QVXTextTable.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int16_t> SelectedPoints(const QVXSourceData& data)
{
    // Goes through the selection by position and collects the trace indexes, in the order in which
    // the object keeps them.
    std::vector<int16_t> points;
    for (int index = 0; index < data.GetSelectedPointCount(); ++index)
        points.push_back(data.GetSelectedPoint(index));
    return points;
}

// One "Volume" channel holding 0, 1, 2 ... count - 1.
QVXSourceData CountingTrace(int count)
{
    // Since the value of a point equals its original index, the values left after a removal show
    // which points survived.
    QVXSourceData data;
    data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    // The cast is needed because a braced list does not accept an int variable where a double is
    // expected.
    for (int point = 0; point < count; ++point)
        data.AddTracePoint({double(point)});
    return data;
}
} // namespace

TEST(QVXSourceData, SelectedPointsStaySortedWithoutDuplicates)
{
    QVXSourceData data = CountingTrace(8);
    // Added out of order on purpose; the selection must come out sorted by trace index.
    for (int16_t index : {5, 1, 3, 7})
        EXPECT_TRUE(data.SetPointSelected(true, index));
    EXPECT_EQ(SelectedPoints(data), (std::vector<int16_t>{1, 3, 5, 7}));
    EXPECT_EQ(data.GetSelectedPointCount(), 4);

    // The two no-op requests answer differently: selecting a point twice returns false,
    // deselecting a point that was not selected returns true.
    EXPECT_FALSE(data.SetPointSelected(true, 3));
    EXPECT_TRUE(data.SetPointSelected(false, 4));
    EXPECT_EQ(SelectedPoints(data), (std::vector<int16_t>{1, 3, 5, 7}));
    EXPECT_TRUE(data.SetPointSelected(false, 5));
    EXPECT_EQ(SelectedPoints(data), (std::vector<int16_t>{1, 3, 7}));

    QVXCapturedReports reports;
    // Eight points have the indexes 0 to 7, so 8 is the first one out of range.
    EXPECT_FALSE(data.SetPointSelected(true, 8));
    EXPECT_FALSE(data.SetPointSelected(true, -1));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid trace point index: 8.", "Invalid trace point index: -1."}));

    data.RemoveAllSelectedPoints();
    EXPECT_EQ(data.GetSelectedPointCount(), 0);
}

TEST(QVXSourceData, RemovingPointsTakesTheirSelectionAlongAndShiftsLaterOnes)
{
    QVXSourceData data = CountingTrace(6);
    for (int16_t index : {1, 3, 5})
        data.SetPointSelected(true, index);
    // Removes points 2 and 3. The selection of 3 goes with its point, and the selected point 5
    // moves down by two to 3.
    data.RemoveTracePoints(2, 2);
    EXPECT_EQ(data.GetTracePointCount(), 4);
    EXPECT_EQ(*data.GetChannelData(CHAN_Volume), (std::vector<double>{0, 1, 4, 5}));
    EXPECT_EQ(SelectedPoints(data), (std::vector<int16_t>{1, 3}));
}

TEST(QVXSourceData, BadRemovalsAreReportedAndChangeNothing)
{
    struct Case
    {
        int start;
        int count;
        const char* message;
    };
    // The start is checked first and has its own shorter message; a start equal to the point count
    // is already invalid. Then the count must be positive and the range must end within the trace:
    // 4 + 3 = 7 exceeds 6.
    const Case cases[] = {
        {-1, 1, "Invalid start index: -1 and/or trace point count: 6."},
        {6, 1, "Invalid start index: 6 and/or trace point count: 6."},
        {2, 0, "Invalid start index: 2 and/or remove count: 0 and/or trace point count: 6."},
        {4, 3, "Invalid start index: 4 and/or remove count: 3 and/or trace point count: 6."},
    };
    for (const Case& removal : cases)
    {
        QVXSourceData data = CountingTrace(6);
        QVXCapturedReports reports;
        data.RemoveTracePoints(removal.start, removal.count);
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{removal.message});
        EXPECT_EQ(data.GetTracePointCount(), 6);
        // The point count and the length of a channel array are checked apart, as both must stay
        // unchanged by a refusal.
        EXPECT_EQ(data.GetChannelData(CHAN_Volume)->size(), 6u);
    }
}

TEST(QVXSourceData, RefusedPointsChangeNoCount)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_Time, 200, true, QVXSourceData::SAMPLE_WIDTH_16);
    {
        // The inner scope ends this capture, so the one created further down holds nothing but the
        // message about the full trace.
        QVXCapturedReports reports;
        // Two channels are declared and one value is given. The point is refused as a whole, and
        // the data does not even count as modified.
        EXPECT_EQ(data.AddTracePoint({1.0}), -1);
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"Invalid point count.\nPoints Size: 1\nTotal channel count: 2"});
        EXPECT_EQ(data.GetTracePointCount(), 0);
        EXPECT_FALSE(data.IsModified());
    }
    // A successful call returns the index of the new point. The assertion stops at the first wrong
    // index instead of reporting thousands.
    for (int point = 0; point < QVXSourceData::MAX_TRACE_POINTS; ++point)
        ASSERT_EQ(data.AddTracePoint({0.5, point * 0.01}), point);
    QVXCapturedReports reports;
    // A full trace has its own code, -2, distinct from the -1 for a wrong number of values. The
    // limit of 32767 is the largest value an int16_t can hold.
    EXPECT_EQ(data.AddTracePoint({0.5, 0.0}), -2);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"More than 32767 trace points."});
    EXPECT_EQ(data.GetTracePointCount(), 32767);
    EXPECT_EQ(data.GetChannelData(CHAN_Time)->size(), 32767u);
}

TEST(QVXSourceData, ChannelTableAnswersByChannelId)
{
    QVXSourceData data;
    EXPECT_EQ(data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16), 0);
    EXPECT_EQ(data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16), 1);
    // This channel is declared as not stored: it counts as a channel but not as a stored one,
    // which gives 4 and 3 below.
    EXPECT_EQ(data.AddChannel(CHAN_TotExpVolume, 1, false, QVXSourceData::SAMPLE_WIDTH_16), 2);
    // An id may be declared twice. The second entry gets its own index, but a lookup by id keeps
    // finding the first, at 0.
    EXPECT_EQ(data.AddChannel(CHAN_Volume, 10, true, QVXSourceData::SAMPLE_WIDTH_32), 3);
    EXPECT_EQ(data.GetChannelCount(), 4);
    EXPECT_EQ(data.GetStoredChannelCount(), 3);
    EXPECT_EQ(data.GetChannelIndex(CHAN_Volume), 0);
    EXPECT_EQ(data.GetChannelIndex(CHAN_Flow), -1);
    EXPECT_EQ(data.GetChannelData(CHAN_Flow), nullptr);

    // Filled beforehand to show that the ids are appended; a caller who wants just the channels of
    // this object must pass an empty vector.
    std::vector<CHANNEL_ID> ids{CHAN_BoxPr};
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids,
              (std::vector<CHANNEL_ID>{CHAN_BoxPr, CHAN_Volume, CHAN_Time, CHAN_TotExpVolume, CHAN_Volume}));

    // A value is due for the channel that is not stored and for the repeated id as well, four in
    // total.
    EXPECT_EQ(data.AddTracePoint({1.5, 0.25, 9.0, 7.0}), 0);
    EXPECT_TRUE(data.IsModified());
    EXPECT_EQ(data.GetValue(CHAN_Time, 0), 0.25);
    // A missing channel reads as 0.0, which a caller cannot tell from a recorded zero.
    // GetChannelIndex gives the clear answer.
    EXPECT_EQ(data.GetValue(CHAN_Flow, 0), 0.0);
    QVXCapturedReports reports;
    EXPECT_EQ(data.GetValue(CHAN_Time, 1), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid trace point index: 1."});

    // A channel declared after the points still has one value per point.
    data.AddChannel(CHAN_Flow, 1000, false, QVXSourceData::SAMPLE_WIDTH_16);
    EXPECT_EQ(*data.GetChannelData(CHAN_Flow), std::vector<double>{0.0});
}

TEST(QVXSourceData, SelectedPointValuesAreReadByPositionInTheSelection)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16);
    for (int point = 0; point < 4; ++point)
        data.AddTracePoint({point * 0.5, point * 0.01});
    // Selected as 3, then 1, but kept as 1, 3: position 0 means trace point 1 and position 1 means
    // trace point 3.
    data.SetPointSelected(true, 3);
    data.SetPointSelected(true, 1);

    std::vector<double> values{9.0, 9.0, 9.0};
    // Point 3 holds 3 * 0.5 = 1.5 and 3 * 0.01 = 0.03. The vector is overwritten from the front
    // and never shortened, so the surplus 9.0 remains; a vector that is too short is enlarged, as
    // the next call shows.
    EXPECT_TRUE(data.GetSelectedPointValues(1, values));
    EXPECT_EQ(values, (std::vector<double>{1.5, 0.03, 9.0}));
    std::vector<double> tooShort;
    EXPECT_TRUE(data.GetSelectedPointValues(0, tooShort));
    EXPECT_EQ(tooShort, (std::vector<double>{0.5, 0.01}));
    EXPECT_EQ(data.GetValueAtSelectedPoint(CHAN_Volume, 1), 1.5);

    std::vector<double> channel{7.0};
    EXPECT_EQ(data.GetSelectedChannelValues(CHAN_Time, channel), 2);
    EXPECT_EQ(channel, (std::vector<double>{0.01, 0.03}));
    // Despite its name this reads the selected points, not the whole channel: two values out of
    // four.
    EXPECT_EQ(data.GetChannel(CHAN_Volume, channel), 2);
    EXPECT_EQ(channel, (std::vector<double>{0.5, 1.5}));

    QVXCapturedReports reports;
    // A missing channel empties the vector and returns 0. The message names the failed lookup
    // result -1, not the channel id.
    EXPECT_EQ(data.GetSelectedChannelValues(CHAN_Flow, channel), 0);
    EXPECT_TRUE(channel.empty());
    EXPECT_EQ(data.GetSelectedPoint(2), -1);
    EXPECT_FALSE(data.GetSelectedPointValues(-1, values));
    EXPECT_EQ(data.GetValueAtSelectedPoint(CHAN_Volume, 5), 0.0);
    EXPECT_EQ(
        reports.Messages(),
        (std::vector<std::string>{"Invalid channel index: -1.", "Invalid selected point index: 2.",
                                  "Invalid selected point index: -1.", "Invalid selected point index: 5."}));
}

TEST(QVXSourceData, CopiesAreDeepAndClearStartsOver)
{
    QVXSourceData original = CountingTrace(3);
    original.SetPointSelected(true, 2);
    original.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    original.SetExists(true);

    // Taken before the original gets a fourth point and another selection, neither of which may
    // show up in the copy.
    QVXSourceData copy(original);
    original.AddTracePoint({7.0});
    original.SetPointSelected(true, 0);
    EXPECT_EQ(copy.GetTracePointCount(), 3);
    EXPECT_EQ(*copy.GetChannelData(CHAN_Volume), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(SelectedPoints(copy), std::vector<int16_t>{2});
    EXPECT_EQ(copy.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_TRUE(copy.Exists());
    EXPECT_TRUE(copy.IsModified());

    QVXSourceData assigned;
    assigned = original;
    EXPECT_EQ(assigned.GetTracePointCount(), 4);
    EXPECT_EQ(SelectedPoints(assigned), (std::vector<int16_t>{0, 2}));

    // Clearing drops the channel table along with the points, so channels have to be declared
    // again before a point can be added.
    assigned.Clear();
    EXPECT_EQ(assigned.GetTracePointCount(), 0);
    EXPECT_EQ(assigned.GetChannelCount(), 0);
    EXPECT_EQ(assigned.GetStoredChannelCount(), 0);
    EXPECT_EQ(assigned.GetSelectedPointCount(), 0);
    EXPECT_EQ(assigned.GetDataState(), QVXSourceData::DATA_STATE_EMPTY);
    EXPECT_EQ(assigned.GetBlobVersion(), 10);
    EXPECT_FALSE(assigned.IsModified());
    EXPECT_FALSE(assigned.Exists());
}

// Copies share their points until one changes: whichever side changes,
// the other keeps what it held.
TEST(QVXSourceData, AChangeToOneCopyNeverReachesTheOther)
{
    const std::vector<double> held = {1, 2, 3};
    struct Change
    {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which keeps the table
        // below simple.
        void (*apply)(QVXSourceData&);
    };
    const Change changes[] = {
        {"a point added", [](QVXSourceData& data) { data.AddTracePoint({9.0}); }},
        {"points removed", [](QVXSourceData& data) { data.RemoveTracePoints(0, 2); }},
        {"offset by the minimum", [](QVXSourceData& data) { data.OffsetChannelByMinimum(CHAN_Volume); }},
        {"a channel added", [](QVXSourceData& data) { data.AddChannel(CHAN_Flow, 1, true, 0); }},
        {"cleared", [](QVXSourceData& data) { data.Clear(); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        QVXSourceData original;
        original.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
        for (double value : held)
            original.AddTracePoint({value});
        QVXSourceData copy(original);
        // First direction: the copy changes and the original must keep its values and its single
        // channel. The channel count matters for the rows that add a channel or clear the object.
        change.apply(copy);
        EXPECT_EQ(*original.GetChannelData(CHAN_Volume), held);
        EXPECT_EQ(original.GetChannelCount(), 1);

        QVXSourceData assigned;
        assigned = original;
        // Second direction, this time with an assigned object: the original changes and the other
        // side must hold on to the old state.
        change.apply(original);
        EXPECT_EQ(*assigned.GetChannelData(CHAN_Volume), held);
        EXPECT_EQ(assigned.GetChannelCount(), 1);
    }
}

TEST(QVXSourceData, SaveTextTableWritesOneColumnPerChannelAndMarksSelectedRows)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_Time, 200, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddTracePoint({1.5, 0.0});
    data.AddTracePoint({-0.25, 83.5});
    // Marks the second data row with a star. The star has a character of its own in front of the
    // first cell, so the cells keep their width of 12.
    data.SetPointSelected(true, 1);

    QVXTestFolder folder;
    ASSERT_TRUE(data.SaveTextTable(folder.File("table.txt")));
    // Volume: 3 decimals (multiplier 1000), Time: 2 (200) and minutes and
    // seconds; 12 characters a cell.
    EXPECT_EQ(QVXReadWholeFile(folder.File("table.txt")),
              "<KTRTester Table 1.00 SourceData 2,2,0,12,3,f,1,12,2,t>\n"
              "       Volume,        Time\n"
              "        1.500,  00:000.000\n"
              "*      -0.250,  01:023.500\n"
              "<KTRTester Table End>\n");

    // The folder does not exist, so the file cannot be created and the call returns false.
    EXPECT_FALSE(data.SaveTextTable(folder.File("missing/table.txt")));
}

// The export is a text table its own reader takes back, times of many
// minutes included.
TEST(QVXSourceData, SavedTextTableReadsBackAsTheSameTimes)
{
    QVXSourceData data;
    data.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_32);
    // 1.0e7 seconds are 166666 minutes and 40 seconds. Written as minutes and seconds this takes
    // 14 characters, more than the 12-character cells of the table test above, so reading must not
    // depend on a fixed cell width.
    const double times[] = {83.5, 1.0e7};
    for (double time : times)
        data.AddTracePoint({time});

    QVXTestFolder folder;
    ASSERT_TRUE(data.SaveTextTable(folder.File("table.txt")));
    QVXFile file;
    file.SetPathName(folder.File("table.txt"));
    ASSERT_TRUE(file.OpenFile(QVX_OPEN_TEXT_READ));
    QVXTextTable table;
    std::string failure;
    ASSERT_TRUE(table.Read(file, failure)) << failure;
    // Must hold before the loop, which reads both rows through the column pointer.
    ASSERT_EQ(table.GetColumnLength(0), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_DOUBLE_EQ(table.GetColumn(0)->GetValue(row), times[row]) << row;
}
