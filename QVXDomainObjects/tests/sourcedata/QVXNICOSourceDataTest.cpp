/*
 * Tests the NICO source data, which finds breaths as end-tidal CO2 peaks and selects the trace
 * points of those used for the result. TraceWithPeaksAt builds a trace with peaks at known
 * seconds, BuildBreathTable turns it into rows, and its argument decides whether the selection is
 * renewed. The expected points are worked out from the seconds with TraceIndexAt. Other tests
 * cover the limit of the table, building in several threads at once, and the method flag stored in
 * the 4-byte block.
 */
#include "QVXNICOSourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A quarter of a second is exact in binary, so the sample times carry no rounding and breath times
// can be compared with EXPECT_EQ.
constexpr double SampleSeconds = 0.25;

// A CO2 trace at 4 % with one-sample end-tidal peaks of 5 % at the given
// seconds, sampled every 0.25 s up to end seconds.
QVXNICOSourceData TraceWithPeaksAt(const std::vector<double>& peakSeconds, double endSeconds)
{
    QVXNICOSourceData data;
    // One point is added so that the end second is sampled too: 35 s gives 140 steps and 141
    // points.
    const int count = static_cast<int>(endSeconds / SampleSeconds) + 1;
    for (int i = 0; i < count; ++i)
    {
        const double time = i * SampleSeconds;
        double CO2 = 4.0;
        // A peak appears only if its second falls on the sampling grid. The whole seconds used by
        // the tests do.
        for (double peak : peakSeconds)
            if (std::abs(time - peak) < 1e-9)
                CO2 = 5.0;
        data.AddTracePoint({time, CO2});
    }
    return data;
}

int TraceIndexAt(double seconds)
{
    // With four samples a second, 20 s is point 80.
    return static_cast<int>(std::lround(seconds / SampleSeconds));
}

std::vector<int> SelectedPoints(const QVXNICOSourceData& data)
{
    std::vector<int> points;
    for (int i = 0; i < data.GetSelectedPointCount(); ++i)
        points.push_back(data.GetSelectedPoint(i));
    return points;
}
} // namespace

TEST(QVXNICOSourceData, ClearDeclaresTimeAndCO2)
{
    QVXNICOSourceData data;
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_CO2Pct}));
    EXPECT_EQ(data.GetTimeChannelIndex(), 0);
    EXPECT_EQ(data.GetCO2ChannelIndex(), 1);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 4);
}

TEST(QVXNICOSourceData, SecondBreathAndThoseWithinElevenSecondsAreSelected)
{
    // The window opens at the second breath, at 20 s. The breath at 32 s is 12 s later and falls
    // outside, although it still gets a row in the table.
    QVXNICOSourceData data = TraceWithPeaksAt({10.0, 20.0, 25.0, 31.0, 32.0}, 35.0);
    data.BuildBreathTable(true);

    ASSERT_EQ(data.GetBreathCount(), 5);
    EXPECT_EQ(data.GetBreathTime(0), 10.0);
    EXPECT_EQ(data.GetBreathTime(4), 32.0);
    EXPECT_EQ(data.GetBreathTable()[1].traceIndex, TraceIndexAt(20.0));
    EXPECT_EQ(data.GetBreathTable()[1].CO2Percent, 5.0);
    // 31 - 20 = 11.0 lies inside the window; the first breath never counts.
    EXPECT_EQ(SelectedPoints(data),
              (std::vector<int>{TraceIndexAt(20.0), TraceIndexAt(25.0), TraceIndexAt(31.0)}));

    // Building again with select renews the selection rather than adding.
    data.BuildBreathTable(true);
    EXPECT_EQ(data.GetSelectedPointCount(), 3);
}

TEST(QVXNICOSourceData, FlatTraceGivesNoBreathsAndUnselectedBuildKeepsSelection)
{
    QVXNICOSourceData data;
    // The value swings by 0.1 between neighbouring samples, which is too little to count as a
    // breath.
    for (int i = 0; i < 40; ++i)
        data.AddTracePoint({i * SampleSeconds, 4.0 + (i % 2 == 0 ? 0.05 : -0.05)});
    // A point selected by hand shows whether a build without selection leaves the list alone.
    data.SetPointSelected(true, 3);
    data.BuildBreathTable(false);
    EXPECT_EQ(data.GetBreathCount(), 0);
    EXPECT_EQ(SelectedPoints(data), std::vector<int>{3});

    // A negative row and a row of an empty table both give -DBL_MAX.
    EXPECT_EQ(data.GetBreathTime(-1), -DBL_MAX);
    EXPECT_EQ(data.GetBreathTime(0), -DBL_MAX);
}

TEST(QVXNICOSourceData, AtMostOneHundredBreathsAreKept)
{
    std::vector<double> peaks;
    // The peaks lie at 1 s to 110 s, ten more than the table takes.
    for (int i = 0; i < 110; ++i)
        peaks.push_back(1.0 + i);
    QVXNICOSourceData data = TraceWithPeaksAt(peaks, 112.0);
    data.BuildBreathTable(true);
    EXPECT_EQ(data.GetBreathCount(), QVXNICOSourceData::MAX_BREATHS);
    // The last row holds the hundredth peak, so the first hundred are kept and the later ones
    // dropped.
    EXPECT_EQ(data.GetBreathTime(99), 100.0);
    // The breaths at 2 .. 13 s lie within 11 s of the second one.
    EXPECT_EQ(data.GetSelectedPointCount(), 12);
}

TEST(QVXNICOSourceData, DetectorsOfTwoObjectsDoNotMeet)
{
    const QVXNICOSourceData first = TraceWithPeaksAt({10.0, 20.0, 25.0}, 30.0);
    const QVXNICOSourceData second = TraceWithPeaksAt({3.0, 6.0, 9.0, 12.0, 15.0}, 18.0);
    std::vector<QVXNICOSourceData> copies;
    for (int round = 0; round < 8; ++round)
        copies.push_back(round % 2 == 0 ? first : second);
    std::vector<std::thread> threads;
    // The threads hold references into the vector, so it has to be completely filled before the
    // first one starts. Each thread changes only its own element.
    for (QVXNICOSourceData& copy : copies)
        threads.emplace_back([&copy] { copy.BuildBreathTable(true); });
    // The counts may be read only after the threads have ended, and a thread object must be joined
    // before it is destroyed.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t round = 0; round < copies.size(); ++round)
        EXPECT_EQ(copies[round].GetBreathCount(), round % 2 == 0 ? 3 : 5) << round;
}

TEST(QVXNICOSourceData, MethodFlagTravelsInTheBlob)
{
    QVXNICOSourceData data = TraceWithPeaksAt({10.0, 20.0}, 25.0);
    data.SetMethodFlag(1);
    data.BuildBreathTable(true);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));

    QVXNICOSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetMethodFlag(), 1);
    EXPECT_EQ(read.GetTracePointCount(), data.GetTracePointCount());
    // The selection is compared before a table is built on the loaded object, so it must come from
    // the blob.
    EXPECT_EQ(SelectedPoints(read), SelectedPoints(data));
    // The breaths are found again from the loaded trace, and passing false leaves the loaded
    // selection alone.
    read.BuildBreathTable(false);
    EXPECT_EQ(read.GetBreathTime(1), 20.0);

    const uint8_t shortBlock[3] = {1, 0, 0};
    QVXCapturedReports reports;
    // Three bytes are one short of the 4-byte block, so the parse returns false and reports both
    // sizes.
    EXPECT_FALSE(read.ParseTestSpecificData(shortBlock, 3));
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{
                  "Invalid NICO test specific data size.\nnSize: 3\nTest Specific Data Size: 4."});
    EXPECT_EQ(read.GetMethodFlag(), 1);
}
