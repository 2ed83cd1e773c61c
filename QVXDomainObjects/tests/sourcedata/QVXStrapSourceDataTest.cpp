#include "QVXStrapSourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Time, flow, volume, mouth pressure, abdomen, chest and vertical strap.
void Append(QVXStrapSourceData& data, double time, double volume, double strap = 0.0)
{
    data.AddTracePoint({time, 0.0, volume, 0.0, strap, strap, strap});
}

// Tidal breathing: volume 0.5 sin(2 pi t / 4 s) at 50 points a second.
QVXStrapSourceData Breathing(int points)
{
    QVXStrapSourceData data;
    for (int i = 0; i < points; ++i)
    {
        const double t = i / 50.0;
        Append(data, t, 0.5 * std::sin(2.0 * std::numbers::pi * t / 4.0),
               0.2 * std::sin(2.0 * std::numbers::pi * t / 4.0));
    }
    return data;
}

uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

TEST(QVXStrapSourceData, ClearDeclaresTheSevenChannels)
{
    QVXStrapSourceData data;
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_Flow, CHAN_Volume, CHAN_MIPMEP, CHAN_AbStrapV,
                                            CHAN_ChestStrapV, CHAN_VertLStrapV}));
    EXPECT_EQ(data.GetVolumeChannelIndex(), 2);
    EXPECT_EQ(data.GetMouthChannelIndex(), 3);
    EXPECT_EQ(data.GetClosedShutterStartIndex(), -1);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 47);
}

TEST(QVXStrapSourceData, TheDetectorConfirmsPeaksAndValleysOnTheVolume)
{
    // Never 0.1 L away from the first value: undetermined, no breaths.
    QVXStrapSourceData still;
    for (double v : {0.0, 0.05, 0.09, -0.09, 0.0})
        Append(still, 0.0, v);
    EXPECT_EQ(still.GetBreathState(), QVXStrapSourceData::BREATH_UNDETERMINED);
    EXPECT_TRUE(still.GetPeakIndexes().empty());
    EXPECT_TRUE(still.GetValleyIndexes().empty());

    // Up 0.1 L, two equal highest values, down exactly 0.1 L: the peak is
    // the first of the two; up again 0.1 L confirms the valley.
    QVXStrapSourceData data;
    for (double v : {0.0, 0.05, 0.1, 0.1, 0.05, 0.0, -0.02, 0.08})
        Append(data, 0.0, v);
    EXPECT_EQ(data.GetPeakIndexes(), std::vector<int32_t>{2});
    EXPECT_EQ(data.GetValleyIndexes(), std::vector<int32_t>{6});
    EXPECT_EQ(data.GetBreathState(), QVXStrapSourceData::BREATH_RISING);

    // A refused point (wrong value count) enters nothing.
    QVXCapturedReports reports;
    EXPECT_LT(data.AddTracePoint({0.0, 0.0}), 0);
    EXPECT_EQ(data.GetPeakIndexes(), std::vector<int32_t>{2});
}

TEST(QVXStrapSourceData, TheBlockRoundTripsMarksAndEveryBitOfTheCoefficients)
{
    QVXStrapSourceData data = Breathing(500);
    data.SetOpenPantStartIndex(-1);
    data.SetClosedShutterStartIndex(400);
    data.SetSVCStartIndex(-1);
    data.SetHighModelChestK(1.0 / 3.0);
    data.SetHighModelAbK(-2.5e-7);
    data.SetLowModelK(0.1);
    data.SetMedModelK(1e300);
    data.SetReservedK(-0.0);
    data.SetReservedFlag(7);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));

    QVXStrapSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetOpenPantStartIndex(), -1);
    EXPECT_EQ(read.GetClosedShutterStartIndex(), 400);
    EXPECT_EQ(read.GetSVCStartIndex(), -1);
    EXPECT_EQ(Bits(read.GetHighModelChestK()), Bits(1.0 / 3.0));
    EXPECT_EQ(Bits(read.GetHighModelAbK()), Bits(-2.5e-7));
    EXPECT_EQ(Bits(read.GetLowModelK()), Bits(0.1));
    EXPECT_EQ(Bits(read.GetMedModelK()), Bits(1e300));
    EXPECT_EQ(Bits(read.GetReservedK()), Bits(-0.0));
    EXPECT_EQ(read.GetReservedFlag(), 7);
    // The breath lists come back with the points.
    EXPECT_EQ(read.GetTracePointCount(), 500);
    EXPECT_EQ(read.GetPeakIndexes(), data.GetPeakIndexes());
    EXPECT_EQ(read.GetValleyIndexes(), data.GetValleyIndexes());
    EXPECT_FALSE(data.GetPeakIndexes().empty());

    // Any other block size is refused.
    QVXCapturedReports reports;
    const std::vector<uint8_t> block(48, 0);
    EXPECT_FALSE(read.ParseTestSpecificData(block.data(), 46));
    EXPECT_FALSE(read.ParseTestSpecificData(block.data(), 48));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid source data size: 46.", "Invalid source data size: 48."}));
    EXPECT_EQ(read.GetClosedShutterStartIndex(), 400);
}

TEST(QVXStrapSourceData, BreathSearchesWalkBackFromTheClosure)
{
    // 500 points = 10 s = 2.5 breaths of 4 s; peaks at 1 s, 5 s, 9 s
    // (points 50, 250, 450), valleys at 3 s and 7 s (150, 350). Point 460
    // lies just after the last peak.
    QVXStrapSourceData data = Breathing(500);
    data.SetClosedShutterStartIndex(480);
    std::vector<int32_t> breaths;
    ASSERT_EQ(data.FindBreaths(CHAN_Volume, 460, 0.1, false, false, breaths), 2);
    EXPECT_EQ(breaths, (std::vector<int32_t>{350, 250, 150, 50}));
    EXPECT_EQ(data.GetValleyIndexes(), (std::vector<int32_t>{350, 150}));
    EXPECT_EQ(data.GetPeakIndexes(), (std::vector<int32_t>{250, 50}));
    // The straps follow the volume; their extremes, filtered, lie close by.
    std::vector<int32_t> chest;
    ASSERT_EQ(data.FindChannelBreathExtremes(CHAN_ChestStrapV, chest), 2);
    for (size_t i = 0; i < chest.size(); ++i)
        EXPECT_NEAR(chest[i], breaths[i], 8) << i;
    std::vector<int32_t> untouched = {9};
    EXPECT_EQ(data.FindChannelBreathExtremes(CHAN_Flow, untouched), 0);
    EXPECT_EQ(untouched, std::vector<int32_t>{9});

    // No peak to be found at the first point: nothing, lists emptied.
    std::vector<int32_t> none = {1, 2};
    EXPECT_EQ(data.FindBreaths(CHAN_Volume, 0, 0.1, false, true, none), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(data.GetPeakIndexes().empty());
    EXPECT_TRUE(data.GetValleyIndexes().empty());
    // Equal values never move a breath peak.
    QVXStrapSourceData flat;
    for (double v : {0.0, 1.0, 1.0, 0.5})
        Append(flat, 0.0, v);
    EXPECT_EQ(flat.FindBreathPeak(CHAN_Volume, 0, 0.1, true), 1);
    EXPECT_EQ(flat.FindBreathPeak(CHAN_Volume, 3, 0.1, false), 2);
    EXPECT_EQ(flat.FindBreathPeak(CHAN_Volume, 4, 0.1, false), -1);
}

TEST(QVXStrapSourceData, SlopeChangeFindsWhereTheFallFlattens)
{
    QVXStrapSourceData data = Breathing(500);
    int start = 250;
    EXPECT_EQ(data.FindSlopeChange(CHAN_ChestStrapV, start, 250, true), 0.0);
    EXPECT_EQ(data.FindSlopeChange(CHAN_ChestStrapV, start, 200, true), 0.0);
    EXPECT_EQ(start, 250);
    // From the valley at 350 back to the peak at 250 the strap falls
    // steeply, then flattens near the peak.
    const double change = data.FindSlopeChange(CHAN_ChestStrapV, start, 350, true);
    EXPECT_GT(change, 0.0);
    EXPECT_LE(change, 0.4 + 1e-9);
}

TEST(QVXStrapSourceData, TheTextTableEndsWithTheMarks)
{
    QVXStrapSourceData data = Breathing(3);
    data.SetOpenPantStartIndex(1);
    data.SetClosedShutterStartIndex(2);
    QVXTestFolder folder;
    ASSERT_TRUE(data.SaveTextTable(folder.File("strap.txt")));
    const std::string text = QVXReadWholeFile(folder.File("strap.txt"));
    const std::string tail = "<KTRTester Table End>\n\nOpen Pant Start Point Index: 1\n\n"
                             "Closed Shutter Start Point Index: 2\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_FALSE(data.SaveTextTable(folder.File("missing/strap.txt")));
}
