/*
 * Tests the P100 source data, which finds peaks and troughs of the volume as points arrive and
 * keeps an occlusion window and the sum of the volume shifts. A row holds the volume and time of
 * the extreme, but the trace index of the later point that confirmed it. Only the window is
 * written to the 4-byte block, so loading a blob finds the rows again from the stored trace. The
 * tests also cover the table limit, separate detectors and the refusal of a wrong block.
 */
#include "QVXP100SourceData.h"

#include "QVXBlobBytes.h"
#include "QVXSyntheticMechanics.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{
using blobbytes::Bytes;

// Points 0.1 s apart carrying only a volume.
void Record(QVXP100SourceData& data, const std::vector<double>& volumes)
{
    // Times continue from the points already stored, so the same trace can be added in several
    // calls.
    for (double volume : volumes)
        data.AddTracePoint({data.GetTracePointCount() * 0.1, volume, 0.0, 0.0});
}

std::vector<int> PeakIndexes(const QVXP100SourceData& data)
{
    // These are the indexes of the confirming points, not those of the maxima.
    std::vector<int> indexes;
    for (int row = 0; row < data.GetPeakCount(); ++row)
        indexes.push_back(data.GetPeakTraceIndex(row));
    return indexes;
}
} // namespace

TEST(QVXP100SourceData, ClearDeclaresFourChannelsAndResetsWindowOffsetAndRows)
{
    QVXP100SourceData data;
    synthetic::AppendTo(data, synthetic::TidalBreathing({}), CHAN_MouthPr);
    data.SetOcclusionStart(2);
    data.SetOcclusionEnd(9);
    // The shift is recorded in the volume offset, which Clear must set back to 0.0.
    data.OffsetChannelByMinimum(CHAN_Volume);
    data.Clear();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_Volume, CHAN_MouthPr, CHAN_Flow}));
    EXPECT_EQ(data.GetMouthPressureChannelIndex(), 2);
    EXPECT_EQ(data.GetOcclusionStart(), 0);
    EXPECT_EQ(data.GetOcclusionEnd(), 0);
    EXPECT_EQ(data.GetVolumeOffset(), 0.0);
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetTroughCount(), 0);
    EXPECT_EQ(data.GetHysteresis(), 0.1);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 4);
}

TEST(QVXP100SourceData, RowsKeepTheExtremeAndTheIndexOfTheConfirmingPoint)
{
    QVXP100SourceData data;
    // A peak of 2.0 at point 3 confirmed by 1.85 at point 5; the trough of
    // 1.5 at point 7 confirmed by 1.65 at point 9.
    Record(data, {1.5, 1.8, 1.95, 2.0, 1.95, 1.85, 1.6, 1.5, 1.55, 1.65});
    ASSERT_EQ(data.GetPeakCount(), 1);
    // The index is that of point 5, where the fall reached 0.1, while volume and time belong to
    // point 3. The 1.95 at point 4 is only 0.05 below the peak and confirms nothing.
    EXPECT_EQ(data.GetPeakTraceIndex(0), 5);
    EXPECT_EQ(data.GetPeakVolume(0), 2.0);
    // 3 * 0.1 is not exactly 0.3 in doubles, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(data.GetPeakTime(0), 0.3);
    ASSERT_EQ(data.GetTroughCount(), 1);
    EXPECT_EQ(data.GetTroughVolume(0), 1.5);

    // Rows that do not exist give -DBL_MAX for peaks, DBL_MAX for troughs and -1 for an index.
    EXPECT_EQ(data.GetPeakVolume(1), -DBL_MAX);
    EXPECT_EQ(data.GetPeakTime(-1), -DBL_MAX);
    EXPECT_EQ(data.GetTroughVolume(1), DBL_MAX);
    EXPECT_EQ(data.GetPeakTraceIndex(1), -1);

    // Breathing strictly inside start +- 0.1 gives no rows.
    QVXP100SourceData quiet;
    Record(quiet, {1.0, 1.09, 0.91, 1.05, 0.95});
    EXPECT_EQ(quiet.GetPeakCount(), 0);
    EXPECT_EQ(quiet.GetTroughCount(), 0);
}

TEST(QVXP100SourceData, TablesStopAtFiveHundredRows)
{
    QVXP100SourceData data;
    // The 510 breaths give 510 peaks and 509 troughs, so both tables reach their limit of 500.
    for (int breath = 0; breath < 510; ++breath)
        Record(data, {1.0, 2.0});
    Record(data, {1.0});
    EXPECT_EQ(data.GetPeakCount(), 500);
    EXPECT_EQ(data.GetTroughCount(), 500);
    // The peak of row n lies at point 2n + 1 and is confirmed one point later. Row 499 therefore
    // holds 2 * 499 + 2 = 1000.
    EXPECT_EQ(data.GetPeakTraceIndex(499), 1000);
}

TEST(QVXP100SourceData, EachObjectKeepsItsOwnDetector)
{
    const std::vector<double> first = {1.5, 1.8, 1.95, 2.0, 1.95, 1.85, 1.6, 1.5, 1.55, 1.65};
    // This trace first falls, so the 3.0 at point 0 is no peak. Those at points 2 and 4 are
    // confirmed at points 3 and 5.
    const std::vector<double> second = {3.0, 2.0, 3.0, 2.0, 3.0, 2.0};
    QVXP100SourceData one;
    QVXP100SourceData other;
    for (size_t point = 0; point < first.size(); ++point)
    {
        Record(one, {first[point]});
        if (point < second.size())
            Record(other, {second[point]});
    }
    EXPECT_EQ(PeakIndexes(one), (std::vector<int>{5}));
    EXPECT_EQ(PeakIndexes(other), (std::vector<int>{3, 5}));
}

TEST(QVXP100SourceData, ShiftsAddUpInTheVolumeOffset)
{
    QVXP100SourceData data;
    Record(data, {1.5, 2.0, 1.5});
    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_Volume), -1.5);
    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_Volume), 0.0);
    // The offset is the sum of both shifts, -1.5 and 0.0, and not just the last one.
    EXPECT_EQ(data.GetVolumeOffset(), -1.5);
    EXPECT_EQ(data.GetPeakVolume(0), 2.0) << "rows keep the volumes they were found with";

    // A trace without points has no minimum, so the offset stays 0.0.
    QVXP100SourceData empty;
    empty.OffsetChannelByMinimum(CHAN_Volume);
    EXPECT_EQ(empty.GetVolumeOffset(), 0.0);
}

TEST(QVXP100SourceData, BlockKeepsTheWindowAndTheRowsAreFoundAgain)
{
    QVXP100SourceData data;
    synthetic::AppendTo(data, synthetic::TidalBreathing({}), CHAN_MouthPr);
    // 260 is 0x0104 and needs both bytes of its word, 04 01, and the negative end is stored as FE
    // FF.
    data.SetOcclusionStart(260);
    data.SetOcclusionEnd(-2);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    EXPECT_EQ(blobbytes::BlockOf(blob, 4), (Bytes{0x04, 0x01, 0xFE, 0xFF}));
    QVXP100SourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetOcclusionStart(), 260);
    EXPECT_EQ(read.GetOcclusionEnd(), -2);
    // FromBlob alone brings the rows back, without a separate call to search the trace.
    EXPECT_EQ(PeakIndexes(read), PeakIndexes(data));
    EXPECT_EQ(read.GetTroughCount(), data.GetTroughCount());

    QVXCapturedReports reports;
    QVXP100SourceData refused;
    // The block grows from 4 to 6 bytes, and after the refusal neither points nor rows remain.
    refused.FromBlob(blobbytes::WithBlock(blob, 4, Bytes(6, 0)));
    EXPECT_EQ(refused.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{
                                      "Invalid P100 source data size.\nnSize: 6\nTest Specific Data Size: 4.",
                                      "Invalid parse test specific data."}));
    EXPECT_EQ(refused.GetTracePointCount(), 0);
    EXPECT_EQ(refused.GetPeakCount(), 0);
}
