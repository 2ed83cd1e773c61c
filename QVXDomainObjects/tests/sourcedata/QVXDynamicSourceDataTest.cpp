/*
 * Tests how breaths are found in a recorded trace and kept as rows of peaks and troughs, each with
 * the onset of the phase that follows. Rows appear while points are added, and RebuildBreathTables
 * finds them again within the window. The window and the volume offset are stored in the blob but
 * the rows are not, so a reloaded object needs a rebuild before its rows are read. Synthetic
 * breathing with known times and pressures supplies the expected values. Copies, several objects
 * recording at once and a block of the wrong size are covered too.
 */
#include "QVXDynamicSourceData.h"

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

// Five square-wave breaths from end-expiration: peaks (end of inspiration)
// at points 16 + 32 k, troughs at 32 + 32 k, 8 points per second.
QVXDynamicSourceData Breathing(const synthetic::TidalBreathingShape& shape = {})
{
    QVXDynamicSourceData data;
    synthetic::AppendTo(data, synthetic::TidalBreathing(shape), CHAN_EsoPr);
    // The window end starts at 0 and does not follow the added points, so it has to be set to the
    // last point before a rebuild can cover the trace.
    data.SetWindowEnd(data.GetTracePointCount() - 1);
    return data;
}

// Row times in table order, so that one comparison checks both the number of rows and their
// places.
std::vector<double> PeakTimes(const QVXDynamicSourceData& data)
{
    std::vector<double> times;
    for (int row = 0; row < data.GetPeakCount(); ++row)
        times.push_back(data.GetPeakTime(row));
    return times;
}

std::vector<double> TroughTimes(const QVXDynamicSourceData& data)
{
    std::vector<double> times;
    for (int row = 0; row < data.GetTroughCount(); ++row)
        times.push_back(data.GetTroughTime(row));
    return times;
}
} // namespace

TEST(QVXDynamicSourceData, ClearDeclaresFourChannelsAndResetsWindowAndRows)
{
    QVXDynamicSourceData data = Breathing();
    // Window start and volume offset are moved off zero, so the checks below depend on Clear.
    data.SetWindowStart(4);
    data.OffsetChannelByMinimum(CHAN_Volume);
    data.Clear();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_Volume, CHAN_EsoPr, CHAN_Flow}));
    EXPECT_EQ(data.GetFlowChannelIndex(), 3);
    EXPECT_EQ(data.GetWindowStart(), 0);
    EXPECT_EQ(data.GetWindowEnd(), 0);
    EXPECT_EQ(data.GetVolumeOffset(), 0.0);
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetTroughCount(), 0);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 16);
}

TEST(QVXDynamicSourceData, RowsKeepTheExtremeAndTheOnsetOfTheNextPhase)
{
    QVXDynamicSourceData data = Breathing();
    // Found live, and again from the window: peaks first, as the recording
    // starts with an inspiration.
    for (bool rebuilt : {false, true})
    {
        SCOPED_TRACE(rebuilt);
        if (rebuilt)
            data.RebuildBreathTables();
        EXPECT_EQ(PeakTimes(data), (std::vector<double>{2.0, 6.0, 10.0, 14.0, 18.0}));
        EXPECT_EQ(TroughTimes(data), (std::vector<double>{4.0, 8.0, 12.0, 16.0, 20.0}));
        EXPECT_EQ(data.GetPeakVolume(0), 3.0);
        EXPECT_EQ(data.GetTroughVolume(0), 2.0);
        // -5 - 10 x volume above the lowest.
        EXPECT_EQ(data.GetPeakPressure(1), -15.0);
        EXPECT_EQ(data.GetTroughPressure(1), -5.0);
    }
    // The flow reaches -0.5 at the point that confirmed the peak, 0.25 s
    // after it: volume 0.875 above the lowest, pressure
    // -5 - 8.75 + 2 x 0.5. The last row of each table has no onset.
    EXPECT_EQ(data.GetPeakOnsetTime(0), 2.25);
    EXPECT_EQ(data.GetPeakOnsetPressure(0), -12.75);
    // The trough's onset mirrors the peak's: 0.25 s later the volume is 0.125 above the lowest and
    // the flow is +0.5, so the pressure is -5 - 1.25 - 2 x 0.5 = -7.25.
    EXPECT_EQ(data.GetTroughOnsetTime(0), 4.25);
    EXPECT_EQ(data.GetTroughOnsetPressure(0), -7.25);
    EXPECT_EQ(data.GetPeakOnsetTime(4), 0.0);
    EXPECT_EQ(data.GetTroughOnsetTime(4), 0.0);

    // Outside the rows.
    EXPECT_EQ(data.GetPeakVolume(5), -DBL_MAX);
    EXPECT_EQ(data.GetPeakTime(-1), -DBL_MAX);
    EXPECT_EQ(data.GetPeakPressure(5), -DBL_MAX);
    // A missing row gives DBL_MAX for the onset of a peak, although the other peak values give
    // -DBL_MAX. It also differs from the 0.0 of a last row, which exists but has no onset.
    EXPECT_EQ(data.GetPeakOnsetTime(5), DBL_MAX);
    EXPECT_EQ(data.GetTroughVolume(5), DBL_MAX);
    EXPECT_EQ(data.GetTroughOnsetPressure(5), DBL_MAX);
}

TEST(QVXDynamicSourceData, ARecordingStartingWithAnExpirationFindsATroughFirst)
{
    synthetic::TidalBreathingShape shape;
    shape.startAtPeak = true;
    QVXDynamicSourceData data = Breathing(shape);
    // Half a breath is 16 points, so the first trough comes at 2.0 s and the first peak at 4.0 s,
    // the reverse of the default shape.
    EXPECT_EQ(TroughTimes(data).front(), 2.0);
    EXPECT_EQ(PeakTimes(data).front(), 4.0);
}

TEST(QVXDynamicSourceData, TheWindowBoundsTheRebuild)
{
    QVXDynamicSourceData data = Breathing();
    // One point: nothing to find.
    data.SetWindowStart(20);
    // The rows found while recording must go as well, so the rebuild empties both tables even when
    // it finds nothing.
    data.SetWindowEnd(20);
    data.RebuildBreathTables();
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetTroughCount(), 0);

    // From the first trough on; the detector starts again there.
    data.SetWindowStart(32);
    // Point 100 lies at 12.5 s, just late enough to confirm the trough at 12.0 s. The trough at
    // point 32 itself gets no row, because the detector starts on it with no fall before it.
    data.SetWindowEnd(100);
    data.RebuildBreathTables();
    EXPECT_EQ(PeakTimes(data), (std::vector<double>{6.0, 10.0}));
    EXPECT_EQ(TroughTimes(data), (std::vector<double>{8.0, 12.0}));

    // A stored window reaching past the trace reads what there is.
    data.SetWindowStart(-5);
    // Both ends lie outside the 169 points, and the rebuild still finds all five peaks.
    data.SetWindowEnd(30000);
    data.RebuildBreathTables();
    EXPECT_EQ(data.GetPeakCount(), 5);
}

TEST(QVXDynamicSourceData, WithoutTheOnsetFlowTheMostExtremeFlowCounts)
{
    // Flows of at most 0.4 L/s either way: the onsets lie at the largest
    // outflow and inflow between two rows.
    QVXDynamicSourceData data;
    const double volumes[] = {0.0, 0.5, 1.0, 0.5, 0.0, 0.5, 1.0, 0.5, 0.0, 0.5, 1.0, 0.5, 0.0};
    const double flows[] = {0.0, 0.2, 0.0, -0.4, -0.2, 0.3, 0.1, -0.1, -0.2, 0.2, 0.0, -0.3, -0.1};
    // The pressure is minus the point number, so an expected pressure tells which point was taken.
    // The strongest outflow after the first peak, -0.4, is at point 3: time 3 x 0.5 = 1.5 s and
    // pressure -3.0.
    for (int point = 0; point < 13; ++point)
        data.AddTracePoint({point * 0.5, volumes[point], -point * 1.0, flows[point]});
    data.SetWindowEnd(12);
    data.RebuildBreathTables();
    ASSERT_EQ(data.GetPeakCount(), 3);
    EXPECT_EQ(data.GetPeakOnsetTime(0), 1.5);
    EXPECT_EQ(data.GetPeakOnsetPressure(0), -3.0);
    EXPECT_EQ(data.GetPeakOnsetTime(1), 5.5);
    // After the trough at 2.0 s the largest inflow before the next peak is 0.3 at point 5, which
    // is 2.5 s.
    EXPECT_EQ(data.GetTroughOnsetTime(0), 2.5);
    ASSERT_EQ(data.GetTroughCount(), 2);
    EXPECT_EQ(data.GetTroughOnsetTime(1), 0.0) << "the last row";
}

TEST(QVXDynamicSourceData, CopiesAndStoredTracesRebuildTheSameRows)
{
    QVXDynamicSourceData data = Breathing();
    data.SetWindowStart(32);
    // The lowest volume is 2.0, so the channel is shifted by -2.0 to start at zero, and the shift
    // is kept as the volume offset.
    EXPECT_EQ(data.OffsetChannelByMinimum(CHAN_Volume), -2.0);
    EXPECT_EQ(data.GetVolumeOffset(), -2.0);
    // The rows found while recording cover the whole trace; after the rebuild they match the
    // window that starts at point 32.
    data.RebuildBreathTables();

    QVXDynamicSourceData copy(data);
    QVXDynamicSourceData assigned;
    assigned = data;
    QVXBlobData blob;
    ASSERT_TRUE(copy.ToBlob(blob));
    // Two 32-bit window bounds, 32 and 168, are followed by the offset as an 8-byte double. All
    // are stored low byte first, so -2.0 shows up as a lone C0 at the end.
    EXPECT_EQ(blobbytes::BlockOf(blob, 16), (Bytes{32, 0, 0, 0, 168, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
    QVXDynamicSourceData reloaded;
    reloaded.FromBlob(blob);
    ASSERT_EQ(reloaded.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    // Only the reloaded object is rebuilt from here. The two copies must already have their rows.
    reloaded.RebuildBreathTables();
    for (const QVXDynamicSourceData* other : {&copy, &assigned, &reloaded})
    {
        EXPECT_EQ(other->GetWindowStart(), 32);
        EXPECT_EQ(other->GetWindowEnd(), 168);
        EXPECT_EQ(other->GetVolumeOffset(), -2.0);
        EXPECT_EQ(PeakTimes(*other), PeakTimes(data));
        EXPECT_EQ(TroughTimes(*other), TroughTimes(data));
        EXPECT_EQ(other->GetPeakOnsetPressure(0), data.GetPeakOnsetPressure(0));
    }
}

TEST(QVXDynamicSourceData, EachObjectKeepsItsOwnDetector)
{
    const synthetic::MechanicsTrace first = synthetic::TidalBreathing({});
    synthetic::TidalBreathingShape otherShape;
    otherShape.startAtPeak = true;
    const synthetic::MechanicsTrace second = synthetic::TidalBreathing(otherShape);
    QVXDynamicSourceData alone = Breathing();
    QVXDynamicSourceData otherAlone = Breathing(otherShape);

    QVXDynamicSourceData interleaved;
    QVXDynamicSourceData otherInterleaved;
    // Points go to the two objects in turn, one at a time. Detector state shared between them
    // would mix the two breathing patterns and move the rows away from those of the objects filled
    // alone. The second trace needs at least as many points as the first, since the loop counts
    // only the first.
    for (int point = 0; point < first.Count(); ++point)
    {
        synthetic::MechanicsTrace one;
        one.points = {first.points[static_cast<size_t>(point)]};
        synthetic::AppendTo(interleaved, one, CHAN_EsoPr);
        one.points = {second.points[static_cast<size_t>(point)]};
        synthetic::AppendTo(otherInterleaved, one, CHAN_EsoPr);
    }
    EXPECT_EQ(PeakTimes(interleaved), PeakTimes(alone));
    EXPECT_EQ(TroughTimes(interleaved), TroughTimes(alone));
    EXPECT_EQ(PeakTimes(otherInterleaved), PeakTimes(otherAlone));
    EXPECT_EQ(TroughTimes(otherInterleaved), TroughTimes(otherAlone));
}

TEST(QVXDynamicSourceData, ABlockOfAnotherSizeIsRefused)
{
    QVXDynamicSourceData data = Breathing();
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXCapturedReports reports;
    QVXDynamicSourceData read;
    // The 16-byte block is replaced by one of 8 bytes, while the stored trace in front of it is
    // kept.
    read.FromBlob(blobbytes::WithBlock(blob, 16, Bytes(8, 0)));
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    // The size is reported first by the block's own check, then the failed parse by the caller, so
    // the order of the messages matters.
    EXPECT_EQ(
        reports.Messages(),
        (std::vector<std::string>{"Invalid dynamic test specific size.\nnSize: 8\nTestSpecificDataSize: 16.",
                                  "Invalid parse test specific data."}));
    // A refused block also drops the trace points, so the object is left empty and not half
    // loaded.
    EXPECT_EQ(read.GetTracePointCount(), 0);
    EXPECT_EQ(read.GetWindowEnd(), 0);
}
