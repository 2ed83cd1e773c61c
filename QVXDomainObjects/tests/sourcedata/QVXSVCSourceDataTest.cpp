/*
 * Tests how the SVC source data finds breaths in a volume trace while points are added, how a time
 * limit cuts the tables, and how the trace and two times travel in a blob. Points hold the volume
 * first and then the time, and Peaks and Valleys turn the tables into lists that can be compared.
 * A limit set before the points stops the detector, while one set later drops rows already found.
 * Clear lifts the limit and restores the thresholds. The blob holds no tables, so loading has to
 * find the same rows again.
 */
#include "QVXSVCSourceData.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Points one second apart.
std::vector<double> Seconds(size_t count)
{
    // With one point per second the time of a point equals its index, so a limit of 6.0 s means
    // point 6.
    std::vector<double> times;
    for (size_t point = 0; point < count; ++point)
        times.push_back(static_cast<double>(point));
    return times;
}

void Record(QVXSVCSourceData& data, const std::vector<double>& volumes)
{
    synthetic::AppendTo(data, volumes, Seconds(volumes.size()));
}

std::vector<int> Peaks(const QVXSVCSourceData& data)
{
    // The rows hold the index of the maximum itself, not that of the later point that confirmed
    // it.
    std::vector<int> rows;
    for (int row = 0; row < data.GetPeakCount(); ++row)
        rows.push_back(data.GetBreathIndex(row));
    return rows;
}

std::vector<int> Valleys(const QVXSVCSourceData& data)
{
    std::vector<int> rows;
    for (int row = 0; row < data.GetValleyCount(); ++row)
        rows.push_back(data.GetValleyIndex(row));
    return rows;
}

QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    return Bytes(bytes, bytes + blob.GetLength());
}

// Peaks of 2.0, 2.2, 2.4, 5.0 and 2.6 at points 1, 3, 5, 7 and 9, each
// confirmed by the fall back to 1.5 at the next point; the valleys at
// points 2, 4, 6 and 8 are confirmed by the next rise.
const std::vector<double> FIVE_PEAKS = {1.5, 2.0, 1.5, 2.2, 1.5, 2.4, 1.5, 5.0, 1.5, 2.6, 1.5};
} // namespace

TEST(QVXSVCSourceData, ClearDeclaresVolumeAndTimeAndResetsTimesTablesAndThresholds)
{
    QVXSVCSourceData data;
    Record(data, FIVE_PEAKS);
    // Both times are set to nonzero values so that the zeros after Clear prove a reset.
    data.SetEndTidalTime(20.0);
    data.SetSwitchInTime(3.5);
    data.Clear();

    EXPECT_EQ(data.GetChannelCount(), 2);
    EXPECT_EQ(data.GetVolumeChannelIndex(), data.GetChannelIndex(CHAN_Volume));
    EXPECT_EQ(data.GetVolumeChannelIndex(), 0);
    EXPECT_EQ(data.GetTimeChannelIndex(), 1);
    EXPECT_EQ(data.GetStoredChannelCount(), 2);
    EXPECT_EQ(data.GetTracePointCount(), 0);
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetValleyCount(), 0);
    EXPECT_EQ(data.GetEndTidalTime(), 0.0);
    EXPECT_EQ(data.GetSwitchInTime(), 0.0);
    EXPECT_EQ(data.GetPeakVolumeThreshold(), 0.1);
    EXPECT_EQ(data.GetValleyVolumeThreshold(), 0.1);
    // The block holds the two times as 16-bit words.
    EXPECT_EQ(data.GetTestSpecificDataSize(), 4);
}

TEST(QVXSVCSourceData, TurningPointsNeedAFullThresholdAndKeepTheIndexOfTheExtreme)
{
    // One trace with the rows and the detector state expected after its last point. State 0 means
    // that no direction has been found yet, 1 that the volume is rising and 2 that it is falling.
    // A peak is confirmed by a fall, so a trace that ends right after one is in state 2.
    struct Case
    {
        const char* name;
        std::vector<double> volumes;
        std::vector<int> peaks;
        std::vector<int> valleys;
        int32_t state;
    };
    // 1.0 + 0.1 and 1.0 - 0.1 are the doubles 1.1 and 0.9 exactly.
    const Case cases[] = {
        {"ripples strictly inside start +- 0.1", {1.0, 1.09, 0.91, 1.05, 0.95, 1.0}, {}, {}, 0},
        {"exactly 0.1 above the start turns upwards", {1.0, 1.1}, {}, {}, 1},
        {"exactly 0.1 below the start turns downwards", {1.0, 0.9}, {}, {}, 2},
        // The second 1.5 is not strictly higher: the first stays the peak.
        {"two equal maxima", {1.0, 1.2, 1.5, 1.45, 1.5, 1.2}, {2}, {}, 2},
        // A fall of 0.09 below the peak is a ripple.
        {"ripple below a peak", {1.0, 1.5, 1.41, 1.5, 1.39}, {1}, {}, 2},
        {"five peaks", FIVE_PEAKS, {1, 3, 5, 7, 9}, {2, 4, 6, 8}, 2},
    };
    // In the ripple case the peak of 1.5 stands at point 1. The fall to 1.41 is 0.09 and too
    // small, the second 1.5 is not higher, and 1.39 is 0.11 below the peak and confirms it.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXSVCSourceData data;
        Record(data, test.volumes);
        EXPECT_EQ(Peaks(data), test.peaks);
        EXPECT_EQ(Valleys(data), test.valleys);
        EXPECT_EQ(data.GetBreathState(), test.state);
    }
}

TEST(QVXSVCSourceData, EndTidalTimeStillExaminesAPointAtItsTime)
{
    // The fall that confirms the peak at 11 s comes at 12.0 s or at 12.01 s.
    for (double confirmingTime : {12.0, 12.01})
    {
        SCOPED_TRACE(confirmingTime);
        QVXSVCSourceData data;
        // The limit is set before the points, so it acts while they are being examined.
        data.SetEndTidalTime(12.0);
        synthetic::AppendTo(data, {1.0, 1.5, 1.2}, {0.0, 11.0, confirmingTime});
        // The fall from 1.5 to 1.2 is large enough in both rounds, so only its time decides. A
        // point exactly at the limit is still examined, and one 0.01 s later is not.
        EXPECT_EQ(data.GetPeakCount(), confirmingTime == 12.0 ? 1 : 0);
        EXPECT_EQ(data.GetTracePointCount(), 3) << "points after the time stay in the trace";
    }
}

TEST(QVXSVCSourceData, SetEndTidalTimeDropsTheRowsAfterIt)
{
    QVXSVCSourceData data;
    Record(data, FIVE_PEAKS);
    // The peaks at points 7 and 9 and the valley at 8 lie after 6.0 s and are dropped.
    data.SetEndTidalTime(6.0);
    EXPECT_EQ(Peaks(data), (std::vector<int>{1, 3, 5}));
    // The valley at point 6 lies exactly at the limit and stays, although the point that confirmed
    // it comes at 7 s. Rows are dropped by the time of the extreme and not by that of its
    // confirmation.
    EXPECT_EQ(Valleys(data), (std::vector<int>{2, 4, 6}));
    // Only the tables are cut; the trace keeps its 11 points.
    EXPECT_EQ(data.GetTracePointCount(), 11);

    // Before every peak: both tables empty.
    data.SetEndTidalTime(0.5);
    EXPECT_EQ(data.GetPeakCount(), 0);
    EXPECT_EQ(data.GetValleyCount(), 0);
    // A row that is no longer in the table gives -1.
    EXPECT_EQ(data.GetBreathIndex(0), -1);
}

TEST(QVXSVCSourceData, AZeroPeakMarginCountsABreathAtItsFirstFallingSampleUntilClear)
{
    // The fall of 0.05 after the peak at point 2 is a ripple with the
    // default margin and a breath without one.
    const std::vector<double> volumes = {1.0, 1.3, 1.5, 1.45};
    QVXSVCSourceData data;
    Record(data, volumes);
    EXPECT_EQ(data.GetBreathCount(), 0);

    data.Clear();
    // The threshold has to be set after Clear, which puts it back to 0.1, and before the points,
    // which are examined as they arrive.
    data.SetPeakVolumeThreshold(0.0);
    Record(data, volumes);
    EXPECT_EQ(data.GetBreathCount(), 1);
    // With a margin of zero the step from 1.5 to 1.45 already confirms the peak at point 2.
    EXPECT_EQ(data.GetBreathIndex(0), 2);

    data.Clear();
    EXPECT_EQ(data.GetPeakVolumeThreshold(), 0.1);
    Record(data, volumes);
    EXPECT_EQ(data.GetBreathCount(), 0);
}

TEST(QVXSVCSourceData, BreathEndTimeDropsLaterBreathsAndIgnoresLaterPoints)
{
    QVXSVCSourceData data;
    Record(data, FIVE_PEAKS);
    // Peaks at points 1 and 3 lie before 4.0 s and remain, and the three later ones go. The call
    // also sets the end-tidal time, which then limits the points added afterwards.
    data.SetBreathEndTime(4.0);
    EXPECT_EQ(data.GetBreathCount(), 2);
    EXPECT_EQ(data.GetEndTidalTime(), 4.0);
    // Another full breath after the time is not counted.
    synthetic::AppendTo(data, {3.0, 1.0}, {11.0, 12.0});
    // The rise to 3.0 and the fall to 1.0 would make a sixth breath, but both come after 4.0 s.
    EXPECT_EQ(data.GetBreathCount(), 2);

    data.Clear();
    Record(data, FIVE_PEAKS);
    // The end-tidal time is 0.0 again after Clear, and that value sets no limit: points at later
    // times are examined and give the full five peaks.
    EXPECT_EQ(data.GetBreathCount(), 5) << "Clear lifts the limit";
}

TEST(QVXSVCSourceData, TidalAveragesSkipPeaksAtTheMaximum)
{
    QVXSVCSourceData data;
    // The variables start at -1.0, so the zeros below must have been written by the call.
    double minimum = -1.0;
    double maximum = -1.0;
    double level = -1.0;
    // Without points there is nothing to read: all three are 0.0.
    data.GetTidalAverages(minimum, maximum, level);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 0.0);
    EXPECT_EQ(level, 0.0);

    // The newest three peaks besides the maximum of 5.0: 2.6, 2.4 and 2.2.
    Record(data, FIVE_PEAKS);
    data.GetTidalAverages(minimum, maximum, level);
    EXPECT_EQ(minimum, 1.5);
    // The maximum comes from the whole trace and includes the 5.0 that the level leaves out.
    EXPECT_EQ(maximum, 5.0);
    // (2.6 + 2.4 + 2.2) / 3 is 2.4. The oldest peak, 2.0, is not used, because three peaks are
    // enough.
    EXPECT_NEAR(level, 2.4, 1e-12);

    // No peaks: no end-expiratory level.
    QVXSVCSourceData ramp;
    // The volume only rises, so nothing confirms a peak. Minimum and maximum are still read from
    // the points.
    Record(ramp, {1.0, 2.0, 3.0});
    ramp.GetTidalAverages(minimum, maximum, level);
    EXPECT_EQ(minimum, 1.0);
    EXPECT_EQ(maximum, 3.0);
    EXPECT_EQ(level, 0.0);
}

TEST(QVXSVCSourceData, FourPeaksAreEnoughBreaths)
{
    QVXSVCSourceData data;
    // Up to point 6 the peaks at 1, 3 and 5 are confirmed; point 8 confirms
    // the fourth.
    Record(data, {FIVE_PEAKS.begin(), FIVE_PEAKS.begin() + 7});
    // The first seven values are points 0 to 6, and the fall at point 6 confirms the third peak.
    EXPECT_EQ(data.GetPeakCount(), 3);
    EXPECT_FALSE(data.HasEnoughBreaths());
    // The times continue at 7 s and 8 s, where the recorded part stopped.
    synthetic::AppendTo(data, {5.0, 1.5}, {7.0, 8.0});
    EXPECT_EQ(data.GetPeakCount(), 4);
    EXPECT_TRUE(data.HasEnoughBreaths());
}

TEST(QVXSVCSourceData, TablesStopAtFiftyRows)
{
    std::vector<double> volumes;
    // Sixty breaths would give 60 peaks and 59 valleys, more than either table takes.
    for (int breath = 0; breath < 60; ++breath)
    {
        volumes.push_back(1.0);
        volumes.push_back(2.0);
    }
    // The closing fall confirms the sixtieth peak.
    volumes.push_back(1.0);
    QVXSVCSourceData data;
    Record(data, volumes);
    EXPECT_EQ(data.GetPeakCount(), 50);
    EXPECT_EQ(data.GetValleyCount(), 50);
    // The peak of row n lies at point 2n + 1, so row 49 holds 99. The first fifty breaths are kept
    // and later ones are ignored.
    EXPECT_EQ(data.GetBreathIndex(49), 99);
    EXPECT_EQ(data.GetBreathIndex(50), -1);
    EXPECT_EQ(data.GetBreathIndex(-1), -1);
}

TEST(QVXSVCSourceData, EachObjectKeepsItsOwnDetector)
{
    const synthetic::VolumeTrace first = synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 5.0);
    synthetic::VolumeTrace second;
    synthetic::AppendSineBreathing(second, 1.0, 0.8, 50, 300);

    // Each trace is first recorded on its own, and these tables are the reference for the
    // interleaved objects.
    QVXSVCSourceData alone;
    synthetic::AppendTo(alone, first);
    QVXSVCSourceData secondAlone;
    synthetic::AppendTo(secondAlone, second);

    QVXSVCSourceData interleavedFirst;
    QVXSVCSourceData interleavedSecond;
    // The two objects receive their points in turn, so state shared between the detectors would
    // change the rows of at least one of them.
    for (int point = 0; point < first.Count(); ++point)
    {
        const double time = synthetic::VolumeTrace::TimeAt(point);
        interleavedFirst.AddTracePoint({first.volumes[static_cast<size_t>(point)], time});
        // The two traces need not be equally long, so the second object stops receiving points at
        // the end of its own.
        if (point < second.Count())
            interleavedSecond.AddTracePoint({second.volumes[static_cast<size_t>(point)], time});
    }
    EXPECT_EQ(Peaks(interleavedFirst), Peaks(alone));
    EXPECT_EQ(Valleys(interleavedFirst), Valleys(alone));
    EXPECT_EQ(Peaks(interleavedSecond), Peaks(secondAlone));
    EXPECT_EQ(Valleys(interleavedSecond), Valleys(secondAlone));
    // The counts make sure that the comparisons above were made on real rows and not on empty
    // lists.
    EXPECT_EQ(alone.GetPeakCount(), 4);
    EXPECT_EQ(secondAlone.GetPeakCount(), 6);
}

TEST(QVXSVCSourceData, CopiesCarryTablesTimesAndTheDetector)
{
    const synthetic::VolumeTrace trace = synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 5.0);
    QVXSVCSourceData whole;
    synthetic::AppendTo(whole, trace);

    // Half the manoeuvre, then copied: by construction, and by assignment
    // over an object that held another trace.
    QVXSVCSourceData half;
    // The last point copied is 249, where the volume stands at a valley that is not yet confirmed.
    // The copies can find this valley only if the running state of the detector is copied along
    // with the tables.
    const int halfPoints = 250;
    for (int point = 0; point < halfPoints; ++point)
        half.AddTracePoint(
            {trace.volumes[static_cast<size_t>(point)], synthetic::VolumeTrace::TimeAt(point)});
    half.SetSwitchInTime(2.5);
    QVXSVCSourceData constructed(half);
    QVXSVCSourceData assigned;
    // The target already holds five peaks, which the assignment must replace and not extend.
    Record(assigned, FIVE_PEAKS);
    assigned = half;
    // Clearing the source before the checks shows that the copies do not depend on it.
    half.Clear();

    for (QVXSVCSourceData* copy : {&constructed, &assigned})
    {
        EXPECT_EQ(copy->GetSwitchInTime(), 2.5);
        EXPECT_EQ(Peaks(*copy), (std::vector<int>{99, 199}));
        // The rest of the manoeuvre goes on where the original stood.
        for (int point = halfPoints; point < trace.Count(); ++point)
            copy->AddTracePoint(
                {trace.volumes[static_cast<size_t>(point)], synthetic::VolumeTrace::TimeAt(point)});
        // After the remaining points the rows must equal those of a trace recorded without a
        // break.
        EXPECT_EQ(Peaks(*copy), Peaks(whole));
        EXPECT_EQ(Valleys(*copy), Valleys(whole));
    }
}

TEST(QVXSVCSourceData, BlockIsWrittenAndReadByteForByte)
{
    QVXSVCSourceData data;
    synthetic::AppendTo(data, {1.234, 1.5}, {0.0, 0.04});
    // 12.34 s is stored as 1234 hundredths, D2 04, and the switch-in time of 1.5 s as 150, 96 00.
    data.SetEndTidalTime(12.34);
    data.SetSwitchInTime(1.5);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    const Bytes expected = {
        0x0A, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, // version 10, 48 bytes
        0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, // 2 channels, 2 points, none selected
        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // a 4-byte block
        0x02, 0x00, 0xE8, 0x03, 0x00, 0x00,             // Volume x1000, 16-bit
        0xD2, 0x04, 0xDC, 0x05,                         // 1234, 1500
        0x01, 0x00, 0x64, 0x00, 0x00, 0x00,             // Time x100, 16-bit
        0x00, 0x00, 0x04, 0x00,                         // 0, 4
        0xD2, 0x04, 0x96, 0x00,                         // 1234 and 150 hundredths
    };
    // The 48 bytes are 24 for the header, two channels of 6 + 4 bytes and the 4-byte block.
    EXPECT_EQ(BytesOf(blob), expected);

    QVXSVCSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    // The time is recovered from whole hundredths, so a tiny rounding difference is allowed.
    EXPECT_NEAR(read.GetEndTidalTime(), 12.34, 1e-12);
    EXPECT_NEAR(read.GetSwitchInTime(), 1.5, 1e-12);
    QVXBlobData again;
    ASSERT_TRUE(read.ToBlob(again));
    // Storing the loaded object again must give the same bytes, so nothing drifts between a load
    // and a save.
    EXPECT_EQ(BytesOf(again), expected);
}

TEST(QVXSVCSourceData, TimesOfWholeHundredthsKeepThemThroughEveryStore)
{
    // 1.16 x 100 is 115.99999999999999 in doubles; the field still holds 116.
    QVXSVCSourceData data;
    synthetic::AppendTo(data, {1.0}, {0.0});
    data.SetEndTidalTime(1.16);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    const Bytes bytes = BytesOf(blob);
    // 116 is 0x74; cutting off the fraction of 115.99999999999999 would store 115 instead. The
    // switch-in time was not set and fills the last two bytes with zeros.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x74, 0x00, 0x00, 0x00}));

    QVXSVCSourceData read;
    read.FromBlob(blob);
    QVXBlobData again;
    ASSERT_TRUE(read.ToBlob(again));
    // The time read back is multiplied by 100 again here, and the second store must reach 116 as
    // well.
    EXPECT_EQ(BytesOf(again), bytes);
}

TEST(QVXSVCSourceData, ATimeBeyondTheFieldIsStoredClampedAndReported)
{
    QVXCapturedReports reports;
    QVXSVCSourceData data;
    synthetic::AppendTo(data, {1.0}, {0.0});
    // 327.67 s is 32767 hundredths, the largest value of a signed 16-bit field, so it is stored
    // without a report.
    data.SetEndTidalTime(327.67);
    QVXBlobData fits;
    ASSERT_TRUE(data.ToBlob(fits));
    EXPECT_TRUE(reports.Messages().empty());

    data.SetEndTidalTime(327.68);
    QVXBlobData clamped;
    // One hundredth more no longer fits. ToBlob still succeeds, stores 32767 and reports the
    // original time.
    ASSERT_TRUE(data.ToBlob(clamped));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "End tidal time 327.680000 s does not fit the SVC source data and was stored clamped."}));
    QVXSVCSourceData read;
    read.FromBlob(clamped);
    EXPECT_NEAR(read.GetEndTidalTime(), 327.67, 1e-9);
}

TEST(QVXSVCSourceData, ReloadingAStoredBlobRebuildsTheSameTables)
{
    const synthetic::VolumeTrace trace = synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 5.0);

    // As the controllers do: the end-tidal time set to the last point's.
    QVXSVCSourceData recorded;
    synthetic::AppendTo(recorded, trace);
    // The limit equals the time of the last point, so no row lies after it and none is dropped.
    recorded.SetEndTidalTime(synthetic::VolumeTrace::TimeAt(trace.Count() - 1));
    // Or set before the points: nothing after 10.0 s (point 250) is
    // examined. The valley at point 249 would be confirmed only some 15
    // points later, so the tables end with the peak at 199 and the valley
    // at 149.
    QVXSVCSourceData limited;
    limited.SetEndTidalTime(10.0);
    synthetic::AppendTo(limited, trace);
    EXPECT_EQ(Peaks(limited), (std::vector<int>{99, 199}));
    EXPECT_EQ(Valleys(limited), (std::vector<int>{49, 149}));

    // The limited trace shows that the stored time must be in force while the points are loaded.
    // If it were applied afterwards, the valley at point 249, 9.96 s, would stay, since rows are
    // dropped only when their own time is past the limit.
    for (const QVXSVCSourceData* live : {&recorded, &limited})
    {
        QVXBlobData blob;
        ASSERT_TRUE(live->ToBlob(blob));
        QVXSVCSourceData reloaded;
        reloaded.FromBlob(blob);
        ASSERT_EQ(reloaded.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        EXPECT_EQ(reloaded.GetTracePointCount(), trace.Count());
        // The blob keeps the time in hundredths, so it is compared with a tolerance.
        EXPECT_NEAR(reloaded.GetEndTidalTime(), live->GetEndTidalTime(), 1e-9);
        EXPECT_EQ(Peaks(reloaded), Peaks(*live));
        EXPECT_EQ(Valleys(reloaded), Valleys(*live));
    }
    EXPECT_EQ(Peaks(recorded), (std::vector<int>{99, 199, 299, 399}));
    EXPECT_EQ(Valleys(recorded), (std::vector<int>{49, 149, 249, 349, 449}));
}

TEST(QVXSVCSourceData, ABlockOfAnotherSizeIsRefusedAndTheObjectStaysCleared)
{
    QVXSVCSourceData source;
    synthetic::AppendTo(source, {1.234, 1.5}, {0.0, 0.04});
    source.SetEndTidalTime(12.34);
    QVXBlobData written;
    ASSERT_TRUE(source.ToBlob(written));
    // The valid blob has 48 bytes, with the total length at offset 4 and the block length at
    // offset 16.
    const Bytes valid = BytesOf(written);

    // Block sizes of 6 and 2, and a blob cut short inside the block.
    Bytes longer = valid;
    longer.insert(longer.end(), {0x00, 0x00});
    // Both lengths are raised by the two bytes added, so the header stays consistent and only the
    // size of the block is wrong.
    longer[4] = 50;
    longer[16] = 6;
    Bytes shorter(valid.begin(), valid.end() - 2);
    // The shortened blob gets matching lengths too, 46 in total and 2 for the block.
    shorter[4] = 46;
    shorter[16] = 2;
    // Here the header is left at 48 while 47 bytes remain. The blob fails this check before its
    // block is parsed, which is why only one message is expected.
    Bytes truncated(valid.begin(), valid.end() - 1);
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"block of 6 bytes",
         longer,
         {"Invalid SVC source data size: 6.", "Invalid parse test specific data."}},
        {"block of 2 bytes",
         shorter,
         {"Invalid SVC source data size: 2.", "Invalid parse test specific data."}},
        {"cut short", truncated, {"Header blob size: 48 not equal to blob data size: 47."}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXCapturedReports reports;
        QVXSVCSourceData read;
        read.FromBlob(BlobOf(test.bytes));
        EXPECT_EQ(reports.Messages(), test.messages);
        EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
        EXPECT_EQ(read.GetTracePointCount(), 0);
        // The 12.34 s of the source must not reach an object that refused the blob.
        EXPECT_EQ(read.GetEndTidalTime(), 0.0);
        EXPECT_EQ(read.GetPeakCount(), 0);
    }
}

TEST(QVXSVCSourceData, AnEmptyBlockClearsBothTimesAndOtherSizesKeepThem)
{
    QVXCapturedReports reports;
    QVXSVCSourceData data;
    data.SetEndTidalTime(4.0);
    data.SetSwitchInTime(2.0);
    // The same five bytes serve for three calls, and only the size passed with them changes.
    const uint8_t block[5] = {0x10, 0x00, 0x20, 0x00, 0x00};
    EXPECT_FALSE(data.ParseTestSpecificData(block, 5));
    // The refused size leaves both times at the values set above.
    EXPECT_EQ(data.GetEndTidalTime(), 4.0);
    EXPECT_EQ(data.GetSwitchInTime(), 2.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid SVC source data size: 5."}));

    EXPECT_TRUE(data.ParseTestSpecificData(block, 4));
    // The words 0x10 and 0x20 are 16 and 32 hundredths of a second.
    EXPECT_NEAR(data.GetEndTidalTime(), 0.16, 1e-12);
    EXPECT_NEAR(data.GetSwitchInTime(), 0.32, 1e-12);
    // A size of zero is accepted, unlike 5, and sets both times to 0.0.
    EXPECT_TRUE(data.ParseTestSpecificData(block, 0));
    EXPECT_EQ(data.GetEndTidalTime(), 0.0);
    EXPECT_EQ(data.GetSwitchInTime(), 0.0);
}

TEST(QVXSVCSourceData, SaveTextTableAppendsTurningPointsAndSettings)
{
    QVXSVCSourceData data;
    // This gives peaks at points 1 and 3 and one valley at point 2. The last 1.5 is not followed
    // by a rise, so it does not appear in the list of valleys.
    Record(data, {1.5, 2.0, 1.5, 2.2, 1.5});
    QVXTestFolder folder;
    const std::string path = folder.File("svc.txt");
    ASSERT_TRUE(data.SaveTextTable(path));

    const std::string text = QVXReadWholeFile(path);
    const std::string tableEnd = "<KTRTester Table End>\n";
    // The end mark separates the trace's own table from the appended part, so the exact comparison
    // below covers only what follows it.
    const size_t end = text.find(tableEnd);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(0, 2), "<K") << "the trace's own table comes first";
    // A row lists index, volume and time. Points are one second apart, so the first and the last
    // column show the same number.
    EXPECT_EQ(text.substr(end + tableEnd.size()), "\nExpiratory Peaks\n"
                                                  "   1   2.000000   1.000000\n"
                                                  "   3   2.200000   3.000000\n"
                                                  "\nInspiratory Valleys\n"
                                                  "   2   1.500000   2.000000\n"
                                                  "\nEnd Tidal Time: 0.000000\n"
                                                  "\nPeak Volume Threshold: 0.100000\n"
                                                  "\nValley Volume Threshold: 0.100000\n");

    // The subfolder does not exist, so the file cannot be opened and the call returns false.
    EXPECT_FALSE(data.SaveTextTable(folder.File("missing/svc.txt")));
}
