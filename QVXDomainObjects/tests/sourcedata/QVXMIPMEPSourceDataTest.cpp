/*
 * Tests the MIP/MEP source data, which finds peaks and troughs of the volume while points are
 * added and derives an end-expiratory level from the peaks. Record feeds volumes through
 * AddTracePoint, and a turn counts once the volume has moved back by the hysteresis of 0.1.
 * Setting the occlusion start ends this search, which also matters on loading, since the block
 * with the window is read before the points. Further tests cover shifting the volume, the
 * percentage of TLC at selected points and blocks of a wrong size.
 */
#include "QVXMIPMEPSourceData.h"

#include "QVXBlobBytes.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using blobbytes::Bytes;

// Points 0.1 s apart carrying a volume and a pressure.
void Record(QVXMIPMEPSourceData& data, const std::vector<double>& volumes, double pressure = 0.0)
{
    // The time comes from the number of points already stored, so a second call continues the time
    // axis: after three points the next one lies at 0.3 s.
    for (double volume : volumes)
        data.AddTracePoint({data.GetTracePointCount() * 0.1, volume, pressure, 0.0});
}

std::vector<double> PeakVolumes(const QVXMIPMEPSourceData& data)
{
    // Rows are returned in the order in which the peaks were found, and the tests rely on that
    // order.
    std::vector<double> volumes;
    for (int row = 0; row < data.GetPeakCount(); ++row)
        volumes.push_back(data.GetPeakVolume(row));
    return volumes;
}

// Expiration raises the volume: end-expiratory peaks of 1.9, 2.0, 2.2 and
// 2.1, then the manoeuvre's own 4.0, each confirmed by the fall to 1.5.
const std::vector<double> BREATHS = {1.5, 1.9, 1.5, 2.0, 1.5, 2.2, 1.5, 2.1, 1.5, 4.0, 1.5};
} // namespace

TEST(QVXMIPMEPSourceData, ClearDeclaresFourChannelsAndResetsWindowLevelAndRows)
{
    QVXMIPMEPSourceData data;
    // The object gets rows, a window and a level first, so that each reset below has something to
    // undo.
    Record(data, BREATHS);
    data.SetOcclusionStart(3);
    data.SetOcclusionEnd(9);
    data.SetEndExpiratoryLevel(2.0);
    data.Clear();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_Volume, CHAN_MIPMEP, CHAN_TLC}));
    EXPECT_EQ(data.GetVolumeChannelIndex(), 1);
    EXPECT_EQ(data.GetPressureChannelIndex(), 2);
    EXPECT_EQ(data.GetPercentTLCChannelIndex(), 3);
    EXPECT_EQ(data.GetOcclusionStart(), 0);
    EXPECT_EQ(data.GetOcclusionEnd(), 0);
    EXPECT_EQ(data.GetEndExpiratoryLevel(), 0.0);
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetTroughCount(), 0);
    EXPECT_EQ(data.GetHysteresis(), 0.1);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 16);
}

TEST(QVXMIPMEPSourceData, EndExpiratoryLevelIsTheMeanOfTheNewestPeaksBelowTheMaximum)
{
    QVXMIPMEPSourceData data;
    Record(data, BREATHS);
    EXPECT_EQ(PeakVolumes(data), (std::vector<double>{1.9, 2.0, 2.2, 2.1, 4.0}));
    // The 1.5 between two peaks is a trough once the next rise confirms it. The last 1.5 has no
    // rise after it, so five peaks leave four troughs.
    EXPECT_EQ(data.GetTroughCount(), 4);
    // A row outside the table gives -DBL_MAX, both past the end and for a negative index.
    EXPECT_EQ(data.GetPeakVolume(5), -DBL_MAX);
    EXPECT_EQ(data.GetPeakVolume(-1), -DBL_MAX);
    // 4.0 is the trace's largest volume: 2.1, 2.2 and 2.0 instead.
    data.ComputeEndExpiratoryLevel();
    // (2.1 + 2.2 + 2.0) / 3 is 2.1. Only three peaks count: with the oldest one, 1.9, the mean
    // would be 2.05.
    EXPECT_NEAR(data.GetEndExpiratoryLevel(), 2.1, 1e-12);

    // Breathing strictly inside start +- 0.1 gives no rows and no level.
    QVXMIPMEPSourceData quiet;
    Record(quiet, {1.0, 1.09, 0.91, 1.05, 0.95});
    // The level is preset to 3.0 to show that computing without peaks sets it to 0.0 instead of
    // keeping the old value.
    quiet.SetEndExpiratoryLevel(3.0);
    quiet.ComputeEndExpiratoryLevel();
    EXPECT_EQ(quiet.GetPeakCount(), 0);
    EXPECT_EQ(quiet.GetTroughCount(), 0);
    EXPECT_EQ(quiet.GetEndExpiratoryLevel(), 0.0);
}

TEST(QVXMIPMEPSourceData, PointsAfterTheOcclusionStartAreNotExamined)
{
    QVXMIPMEPSourceData data;
    Record(data, {1.5, 2.0, 1.5});
    ASSERT_EQ(data.GetPeakCount(), 1);
    // The next point has index 3, so it is the first one left out of the search. Its rise from 1.5
    // to 2.5 would otherwise confirm a trough, yet the trough count stays 0 while the trace grows
    // to seven points.
    data.SetOcclusionStart(3);
    Record(data, {2.5, 1.5, 2.6, 1.5});
    EXPECT_EQ(data.GetPeakCount(), 1);
    EXPECT_EQ(data.GetTroughCount(), 0);
    EXPECT_EQ(data.GetTracePointCount(), 7);
}

TEST(QVXMIPMEPSourceData, TablesStopAtFiftyRows)
{
    QVXMIPMEPSourceData data;
    // Sixty breaths would give 60 peaks and 59 troughs, so both tables pass their limit of 50.
    for (int breath = 0; breath < 60; ++breath)
        Record(data, {1.0, 2.0});
    // The last fall confirms the peak of the final breath.
    Record(data, {1.0});
    EXPECT_EQ(data.GetPeakCount(), 50);
    EXPECT_EQ(data.GetTroughCount(), 50);
}

TEST(QVXMIPMEPSourceData, EachObjectKeepsItsOwnDetector)
{
    QVXMIPMEPSourceData breathing;
    QVXMIPMEPSourceData other;
    // This trace starts downwards, so its first 3.0 is no peak. The 2.0 at points 1 and 3 are
    // troughs, and the 3.0 at point 2 is the only peak.
    const std::vector<double> second = {3.0, 2.0, 3.0, 2.0, 3.0};
    for (size_t point = 0; point < BREATHS.size(); ++point)
    {
        // Points are added in turn to the two objects, so detector state shared between them would
        // mix the two traces.
        Record(breathing, {BREATHS[point]});
        if (point < second.size())
            Record(other, {second[point]});
    }
    EXPECT_EQ(PeakVolumes(breathing), (std::vector<double>{1.9, 2.0, 2.2, 2.1, 4.0}));
    EXPECT_EQ(PeakVolumes(other), (std::vector<double>{3.0}));
    EXPECT_EQ(other.GetTroughCount(), 2);
}

TEST(QVXMIPMEPSourceData, ShiftingTheVolumeMovesTheLevelWithTheTrace)
{
    QVXMIPMEPSourceData data;
    Record(data, BREATHS);
    data.ComputeEndExpiratoryLevel();
    // The smallest volume, 1.5, is subtracted from the trace and the shift is returned. The level
    // follows from 2.1 to 0.6, and a second call finds a minimum of 0 and changes nothing.
    EXPECT_DOUBLE_EQ(data.OffsetChannelByMinimum(CHAN_Volume), -1.5);
    EXPECT_NEAR(data.GetEndExpiratoryLevel(), 0.6, 1e-12);
    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_Volume), 0.0);
    EXPECT_NEAR(data.GetEndExpiratoryLevel(), 0.6, 1e-12);
    // The rows moved too: the level found again is the same.
    data.ComputeEndExpiratoryLevel();
    // The peaks 2.0, 2.2 and 2.1 have become 0.5, 0.7 and 0.6, whose mean is again 0.6.
    EXPECT_NEAR(data.GetEndExpiratoryLevel(), 0.6, 1e-12);

    // A trace without points is not shifted, and neither is its level.
    QVXMIPMEPSourceData empty;
    empty.SetEndExpiratoryLevel(1.25);
    empty.OffsetChannelByMinimum(CHAN_Volume);
    EXPECT_EQ(empty.GetEndExpiratoryLevel(), 1.25);
}

TEST(QVXMIPMEPSourceData, PercentOfTLCIsTheOcclusionVolumeAtEverySelectedPoint)
{
    QVXMIPMEPSourceData data;
    Record(data, {1.5, 1.0, 1.0, 0.5, 0.8});
    data.SetOcclusionStart(1);
    data.SetEndExpiratoryLevel(1.0);
    data.SetPointSelected(true, 2);
    data.SetPointSelected(true, 4);
    // The flag is cleared after the setup, so that a set flag below can only come from
    // ComputePercentTLC.
    data.SetModified(false);
    // TLC 6.0, IC 3.0, level 1.0, volume 1.0 at the occlusion start: the
    // lung holds 3.0 L there, half the TLC.
    data.ComputePercentTLC(6.0, 3.0);
    EXPECT_EQ(data.GetValue(CHAN_TLC, 2), 50.0);
    // Point 4 has a volume of 0.8 but gets the same 50 %, because the volume at the occlusion
    // start is used and not the point's own.
    EXPECT_EQ(data.GetValue(CHAN_TLC, 4), 50.0);
    EXPECT_EQ(data.GetValue(CHAN_TLC, 3), 0.0) << "only selected points";
    EXPECT_TRUE(data.IsModified());

    // A TLC of zero gives 0.0 and replaces the earlier 50.0, and an IC of zero gives 0.0 as well.
    data.ComputePercentTLC(0.0, 3.0);
    EXPECT_EQ(data.GetValue(CHAN_TLC, 2), 0.0);
    data.ComputePercentTLC(6.0, 0.0);
    EXPECT_EQ(data.GetValue(CHAN_TLC, 4), 0.0);
}

TEST(QVXMIPMEPSourceData, BlockKeepsWindowAndLevel)
{
    QVXMIPMEPSourceData data;
    Record(data, BREATHS, -20.0);
    data.SetOcclusionStart(2);
    data.SetOcclusionEnd(-3);
    data.SetEndExpiratoryLevel(1.25);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    // The window takes two 16-bit words, with -3 stored as FD FF. Four zero bytes follow, and the
    // level 1.25 fills the last eight bytes as a double.
    EXPECT_EQ(blobbytes::BlockOf(blob, 16),
              (Bytes{0x02, 0x00, 0xFD, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x3F}));

    // The block is read before the points: with the window started, the
    // stored trace rebuilds no rows, and the level is the stored one.
    QVXMIPMEPSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetOcclusionStart(), 2);
    EXPECT_EQ(read.GetOcclusionEnd(), -3);
    EXPECT_EQ(read.GetEndExpiratoryLevel(), 1.25);
    EXPECT_EQ(read.GetPeakCount(), 0);
    EXPECT_EQ(read.GetValue(CHAN_MIPMEP, 4), -20.0);
}

TEST(QVXMIPMEPSourceData, ABlockOfAnotherSizeIsRefused)
{
    QVXMIPMEPSourceData data;
    Record(data, {1.0, 2.0});
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXCapturedReports reports;
    QVXMIPMEPSourceData read;
    // The 16-byte block is exchanged for one of 15 bytes; one byte too few is enough for a
    // refusal.
    read.FromBlob(blobbytes::WithBlock(blob, 16, Bytes(15, 0)));
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(
        reports.Messages(),
        (std::vector<std::string>{"Invalid Mip/Mep source data size.\nnSize: 15\nTestSpecificDataSize: 16",
                                  "Invalid parse test specific data."}));
    EXPECT_EQ(read.GetTracePointCount(), 0);

    // An empty block is no block either; the fields stay.
    QVXCapturedReports emptyReports;
    // A nonzero start makes it visible that the failed parse leaves the field as it was.
    read.SetOcclusionStart(4);
    EXPECT_FALSE(read.ParseTestSpecificData(nullptr, 0));
    EXPECT_EQ(read.GetOcclusionStart(), 4);
    EXPECT_EQ(
        emptyReports.Messages(),
        (std::vector<std::string>{"Invalid Mip/Mep source data size.\nnSize: 0\nTestSpecificDataSize: 16"}));
}
