/*
 * Checks the trace of a static lung manoeuvre, which adds breath transitions, occlusions, a volume
 * span and a start index to the recorded points. Adding a point feeds a detector that turns volume
 * extremes into transitions: volume falls during inspiration, so a valley ends an inspiration and
 * a peak ends an expiration. The manoeuvre start is an index into those transitions, not into the
 * points, and the selection of manoeuvre points begins at the transition after it. Removing points
 * has to move transitions and occlusions along, and the blob stores the occlusions, span and start
 * while the transitions are detected again on reading.
 */
#include "QVXStaticSourceData.h"

#include "QVXBlobBytes.h"
#include "QVXSyntheticMechanics.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using blobbytes::Bytes;

// Points 0.1 s apart carrying only a volume.
void Record(QVXStaticSourceData& data, const std::vector<double>& volumes)
{
    // The time continues from the current point count, so repeated calls extend one evenly spaced
    // trace. The values follow the channel order time, volume, oesophageal pressure, flow.
    for (double volume : volumes)
        data.AddTracePoint({data.GetTracePointCount() * 0.1, volume, 0.0, 0.0});
}

std::vector<int> Transitions(const QVXStaticSourceData& data)
{
    std::vector<int> transitions;
    for (int transition = 0; transition < data.GetTransitionCount(); ++transition)
        transitions.push_back(data.GetTransitionIndex(transition));
    return transitions;
}

std::vector<int> Selected(const QVXStaticSourceData& data)
{
    std::vector<int> points;
    for (int selected = 0; selected < data.GetSelectedPointCount(); ++selected)
        points.push_back(data.GetSelectedPoint(selected));
    return points;
}

std::vector<int> Occlusions(const QVXStaticSourceData& data)
{
    // Flattened to start, length, start, length, so a list of ten numbers stands for five
    // occlusions.
    std::vector<int> flat;
    for (const QVXStaticSourceData::OCCLUSION_INFO& occlusion : data.GetOcclusions())
    {
        flat.push_back(occlusion.startIndex);
        flat.push_back(occlusion.length);
    }
    return flat;
}

QVXStaticSourceData StaticManoeuvre(bool withOcclusions)
{
    QVXStaticSourceData data;
    std::vector<int> occlusionStarts;
    // Fills the trace and collects the start points of the occlusions, which are added to the
    // object only on request.
    synthetic::AppendTo(data, synthetic::StaticManoeuvre({}, &occlusionStarts), CHAN_EsoPr);
    if (withOcclusions)
    {
        for (int start : occlusionStarts)
            data.AddOcclusion(start, synthetic::STATIC_OCCLUSION_POINTS);
    }
    // Counts transitions. The synthetic trace has them at the points 4, 8, 12, 16 and 36, so start
    // 3 means the peak at point 16, and the inspiration ends at 36.
    data.SetManoeuvreStartIndex(synthetic::STATIC_MANOEUVRE_START);
    data.SetCstOverFRC(500);
    return data;
}
} // namespace

TEST(QVXStaticSourceData, ClearDeclaresFourChannelsAndResetsTheManoeuvre)
{
    QVXStaticSourceData data = StaticManoeuvre(true);
    // Moved away from its default so that the check for 0.1 below proves a reset.
    data.SetPeakVolumeThreshold(0.3);
    data.Clear();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_Volume, CHAN_EsoPr, CHAN_Flow}));
    EXPECT_EQ(data.GetStoredChannelCount(), 4);
    EXPECT_EQ(data.GetTracePointCount(), 0);
    EXPECT_EQ(data.GetTransitionCount(), 0);
    EXPECT_EQ(data.GetOcclusionCount(), 0);
    EXPECT_EQ(data.GetManoeuvreStartIndex(), -1);
    EXPECT_EQ(data.GetCstOverFRC(), 0);
    EXPECT_EQ(data.GetPeakVolumeThreshold(), 0.1);
    EXPECT_EQ(data.GetValleyVolumeThreshold(), 0.1);
    EXPECT_FALSE(data.GetStartPhase());
    // 2 bytes of span, 2 of occlusion count, 25 slots of 6 bytes and 4 bytes of start index: 2 + 2
    // + 150 + 4 = 158.
    EXPECT_EQ(data.GetTestSpecificDataSize(), 158);
}

TEST(QVXStaticSourceData, TransitionsAreTheExtremesConfirmedByAFullThreshold)
{
    struct Case
    {
        const char* name;
        std::vector<double> volumes;
        std::vector<int> transitions;
        bool startPhase;
    };
    // An extreme becomes a transition once the volume has moved back from it by the threshold of
    // 0.1. In the second row the peak 0.5 at 3 is confirmed by 0.3, the valley 0.3 at 4 by 0.45,
    // and the peak 0.45 at 5 by 0.2. The volume at which a trace begins is no transition, so "fall
    // first" starts with its valley at 1. In the last row no volume is as far as 0.1 from the
    // first one, and the start phase keeps its default false, the same value as for a falling
    // start.
    const Case cases[] = {
        // 0.35 lies less than 0.1 above the valley candidate 0.3; the valley
        // candidate 0.2 at the end is never kept.
        {"rise first, one peak", {0.0, 0.05, 0.15, 0.5, 0.3, 0.35, 0.2}, {3}, true},
        {"rise first, peak valley peak", {0.0, 0.05, 0.15, 0.5, 0.3, 0.45, 0.2}, {3, 4, 5}, true},
        {"fall first", {1.0, 0.5, 1.0, 0.5}, {1, 2}, false},
        {"ripples inside the thresholds", {1.0, 1.05, 0.95, 1.0}, {}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXStaticSourceData data;
        Record(data, test.volumes);
        EXPECT_EQ(Transitions(data), test.transitions);
        EXPECT_EQ(data.GetStartPhase(), test.startPhase);
    }

    // Peaks are transitions to inspiration whichever way the trace began.
    QVXStaticSourceData riseFirst;
    Record(riseFirst, cases[1].volumes);
    EXPECT_FALSE(riseFirst.IsTransitionToExpiration(0)) << "the peak at 3";
    EXPECT_TRUE(riseFirst.IsTransitionToExpiration(1)) << "the valley at 4";
    QVXStaticSourceData fallFirst;
    Record(fallFirst, cases[2].volumes);
    EXPECT_TRUE(fallFirst.IsTransitionToExpiration(0)) << "the valley at 1";
    EXPECT_FALSE(fallFirst.IsTransitionToExpiration(1)) << "the peak at 2";
}

TEST(QVXStaticSourceData, EachObjectKeepsItsOwnDetector)
{
    const synthetic::MechanicsTrace trace = synthetic::StaticManoeuvre({});
    const std::vector<double> other = {0.0, 0.05, 0.15, 0.5, 0.3, 0.45, 0.2};
    QVXStaticSourceData manoeuvre;
    QVXStaticSourceData small;
    // Points are added to the two objects in turn. Detector state shared between them would mix
    // the two volume curves and produce wrong transitions in both.
    for (int point = 0; point < trace.Count(); ++point)
    {
        const synthetic::MechanicsPoint& values = trace.points[static_cast<size_t>(point)];
        manoeuvre.AddTracePoint({values.time, values.volume, values.pressure, 0.0});
        if (point < static_cast<int>(other.size()))
            Record(small, {other[static_cast<size_t>(point)]});
    }
    EXPECT_EQ(Transitions(manoeuvre), (std::vector<int>{4, 8, 12, 16, 36}));
    EXPECT_FALSE(manoeuvre.GetStartPhase());
    EXPECT_EQ(Transitions(small), (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(small.GetStartPhase());
}

TEST(QVXStaticSourceData, RemovingPointsMovesTransitionsAndOcclusions)
{
    QVXStaticSourceData data;
    std::vector<double> volumes;
    // A wave with a period of 8 points: up from 1.0 to 2.0 in four steps and down again in four,
    // which puts a peak or valley at every fourth point. The start at 0 is not counted.
    for (int point = 0; point < 60; ++point)
        volumes.push_back(point % 8 < 4 ? 1.0 + 0.25 * (point % 8) : 2.0 - 0.25 * (point % 8 - 4));
    Record(data, volumes);
    ASSERT_EQ(Transitions(data), (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56}));
    // The occlusions are given out of order, and they keep the order in which they were added.
    // Their points are start to start + length - 1: 8 with length 15 covers 8 to 22, and without
    // 10 to 19 the points 8, 9 and 20 to 22 remain, hence length 5.
    data.AddOcclusion(30, 5);
    data.AddOcclusion(5, 10);
    data.AddOcclusion(15, 10);
    data.AddOcclusion(12, 3);
    data.AddOcclusion(8, 15);
    data.AddOcclusion(2, 3);

    data.RemoveTracePoints(10, 10);
    EXPECT_EQ(data.GetTracePointCount(), 50);
    // The transitions at 12 and 16 lay in the removed range and are gone; later ones move down by
    // 10, so 20 becomes 10. They are moved, not detected anew. As a peak and a valley dropped out
    // together, peaks and valleys still alternate.
    EXPECT_EQ(Transitions(data), (std::vector<int>{4, 8, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46}));
    // 30 moves down; 5 is trimmed at the range; 15 keeps its points after
    // the range, now from 10; 12 lay inside and goes; 8 spans the range and
    // keeps its points on both sides; 2 ends before it.
    EXPECT_EQ(Occlusions(data), (std::vector<int>{20, 5, 5, 5, 10, 5, 8, 5, 2, 3}));

    // A refused removal changes nothing.
    QVXCapturedReports reports;
    // 45 + 10 goes past the 50 points left. Transitions and occlusions may move only if the trace
    // itself accepts the removal, or they would no longer match the points.
    data.RemoveTracePoints(45, 10);
    EXPECT_EQ(reports.Messages().size(), 1u);
    EXPECT_EQ(Occlusions(data).size(), 10u);
    EXPECT_EQ(data.GetTransitionCount(), 12);
}

TEST(QVXStaticSourceData, WithoutOcclusionsTheExpirationIsReadAtSeventeenthsOfItsVolume)
{
    // The end of inspiration at 10, the expiration rising by 1/64 L per
    // point up to the end at 180.
    QVXStaticSourceData data;
    std::vector<double> volumes = {2.0, 1.8, 1.6, 1.4, 1.2, 1.0, 0.8, 0.6, 0.4, 0.2, 0.0};
    // Steps of 1/64 are exact in binary. The seventeenth of the volume, 170 / 64 / 17 = 10 / 64,
    // is exact too, so rounding cannot shift a selected point by one.
    for (int point = 1; point <= 170; ++point)
        volumes.push_back(point / 64.0);
    Record(data, volumes);
    // The fall from 2.0 starts the trace: its valley at 10 is transition 0
    // (to expiration); a start at -1 or at the last transition selects
    // nothing, and each call starts from an empty selection.
    ASSERT_EQ(Transitions(data), (std::vector<int>{10}));
    // Gives the first call something to clear; otherwise an empty selection would prove nothing.
    data.SetPointSelected(true, 3);
    for (int start : {-1, 0})
    {
        data.SetManoeuvreStartIndex(start);
        data.SelectManoeuvrePoints();
        EXPECT_EQ(data.GetSelectedPointCount(), 0) << start;
    }

    // A trace that starts at the end of an expiration: transition 0 is the
    // peak at 1, transition 1 the valley at 11.
    QVXStaticSourceData manoeuvre;
    // The extra point makes the trace begin with a rise from 1.9 to 2.0, enough for the threshold.
    // The 2.0 now counts as a peak instead of as the start of the trace, and the other points move
    // up by one.
    volumes.insert(volumes.begin(), 1.9);
    Record(manoeuvre, volumes);
    ASSERT_EQ(Transitions(manoeuvre), (std::vector<int>{1, 11}));
    // Start 0 is the peak at 1. A further transition follows it, the valley at 11, which supplies
    // the end of inspiration that was lacking above.
    manoeuvre.SetManoeuvreStartIndex(0);
    manoeuvre.SelectManoeuvrePoints();
    // The end of inspiration, the first point at each of 16 steps of
    // (170 / 64) / 17 L (every tenth point) and the end of the expiration.
    std::vector<int> expected = {11};
    for (int step = 1; step <= 16; ++step)
        expected.push_back(11 + 10 * step);
    expected.push_back(181);
    EXPECT_EQ(Selected(manoeuvre), expected);
}

TEST(QVXStaticSourceData, WithOcclusionsEachGivesItsLowestPressure)
{
    QVXStaticSourceData data = StaticManoeuvre(true);
    // One more occlusion partly before the end of inspiration (36), one of
    // no length.
    data.AddOcclusion(34, 4);
    // Has no points to compare and must not add one to the selection.
    data.AddOcclusion(50, 0);
    data.SelectManoeuvrePoints();
    // The end of inspiration, then the last point of each occlusion: its
    // first point lies 0.5 cmH2O above the relaxed line, the other three on
    // it, and of equal pressures the later point counts. The occlusion at
    // 34 is read from 36 on: the lowest pressure of the whole trace.
    std::vector<int> expected = {36};
    // The first occlusion covers 38 to 41 and the others follow at intervals of 5 points, so the
    // last points run from 41 to 86.
    for (int step = 0; step < 10; ++step)
        expected.push_back(41 + 5 * step);
    EXPECT_EQ(Selected(data), expected);
}

TEST(QVXStaticSourceData, BlockKeepsSpanOcclusionsAndStartThroughTheBlob)
{
    QVXStaticSourceData data = StaticManoeuvre(true);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    const Bytes block = blobbytes::BlockOf(blob, 158);
    // Numbers are stored with the low byte first: 0xF4, 0x01 is 244 + 256 = 500 for the span and
    // 0x0A, 0x00 is 10 occlusions. The first slot then holds its start 38 in four bytes and its
    // length 4 in two.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 10), (Bytes{0xF4, 0x01, 0x0A, 0x00, 38, 0, 0, 0, 4, 0}));
    // The start index comes after the 25 slots, at 4 + 25 * 6 = 154, however many slots are in
    // use.
    EXPECT_EQ(Bytes(block.begin() + 154, block.end()), (Bytes{3, 0, 0, 0}));

    QVXStaticSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetCstOverFRC(), 500);
    EXPECT_EQ(Occlusions(read), Occlusions(data));
    EXPECT_EQ(read.GetManoeuvreStartIndex(), 3);
    // The transitions are found again as the points are read.
    EXPECT_EQ(Transitions(read), Transitions(data));
    QVXBlobData again;
    ASSERT_TRUE(read.ToBlob(again));
    // Writing the object that was read must reproduce the blob byte for byte, so a field lost or
    // changed on the way would show up here.
    EXPECT_EQ(blobbytes::BytesOf(again), blobbytes::BytesOf(blob));
}

TEST(QVXStaticSourceData, MoreThanTwentyFiveOcclusionsStoreTheFirstTwentyFive)
{
    QVXCapturedReports reports;
    QVXStaticSourceData data;
    Record(data, {1.0, 1.5});
    // Start and position are equal, which makes it visible later which occlusions were stored. The
    // starts go beyond the two recorded points, and AddOcclusion accepts them.
    for (int occlusion = 0; occlusion < 30; ++occlusion)
        data.AddOcclusion(occlusion, 1);
    QVXBlobData blob;
    // Too many occlusions do not make the write fail: it reports the excess, stores 25 and returns
    // true.
    ASSERT_TRUE(data.ToBlob(blob));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Number of occlusions: 30 greater than max: 25."}));
    EXPECT_EQ(data.GetOcclusionCount(), 30) << "the object keeps all";
    QVXStaticSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetOcclusionCount(), 25);
    EXPECT_EQ(read.GetOcclusions()[24].startIndex, 24);
}

TEST(QVXStaticSourceData, ABlockThatDoesNotAddUpIsRefused)
{
    QVXStaticSourceData data = StaticManoeuvre(true);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    Bytes block = blobbytes::BlockOf(blob, 158);
    Bytes negativeCount = block;
    // The count occupies bytes 2 and 3 as a signed number, so 0xFF, 0xFF reads as -1.
    negativeCount[2] = 0xFF;
    negativeCount[3] = 0xFF;
    Bytes tooMany = block;
    // One more than the 25 slots. Changing the low byte is enough, as the high byte is already 0.
    tooMany[2] = 26;
    struct Case
    {
        const char* name;
        Bytes block;
        std::string message;
    };
    const Case cases[] = {
        {"157 bytes", Bytes(block.begin(), block.end() - 1),
         "Size: 157 not same as test specific data size: 158."},
        {"negative count", negativeCount, "Invalid number of occlusions: -1."},
        {"26 occlusions", tooMany, "Invalid number of occlusions: 26."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXCapturedReports reports;
        QVXStaticSourceData read;
        // Exchanges the block, so the refusal comes from these bytes alone.
        read.FromBlob(blobbytes::WithBlock(blob, 158, test.block));
        EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
        // The precise cause is reported first, followed by the general message that the block
        // could not be parsed.
        EXPECT_EQ(reports.Messages(),
                  (std::vector<std::string>{test.message, "Invalid parse test specific data."}));
        // A refused block leaves the object empty: no points, no occlusions and no start, even
        // though the blob also carried a trace.
        EXPECT_EQ(read.GetTracePointCount(), 0);
        EXPECT_EQ(read.GetOcclusionCount(), 0);
        EXPECT_EQ(read.GetManoeuvreStartIndex(), -1);
    }
}

TEST(QVXStaticSourceData, ASpanBeyondItsFieldIsStoredClamped)
{
    QVXCapturedReports reports;
    QVXStaticSourceData data;
    Record(data, {1.0});
    // The span has two signed bytes, at most 32767. Writing still succeeds, and the report is the
    // sign that 40000 was not kept.
    data.SetCstOverFRC(40000);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "Cst over FRC 40000 ml does not fit the static source data and was stored clamped."}));
    QVXStaticSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetCstOverFRC(), 32767);
}

TEST(QVXStaticSourceData, TextTableAppendsTransitionsOcclusionsAndSettings)
{
    QVXTestFolder folder;
    QVXStaticSourceData data;
    // The same volumes as in the "peak valley peak" case above, so the transitions 3, 4 and 5 are
    // known.
    Record(data, {0.0, 0.05, 0.15, 0.5, 0.3, 0.45, 0.2});
    data.AddOcclusion(4, 2);
    data.SetManoeuvreStartIndex(0);
    data.SetCstOverFRC(500);
    const std::string path = folder.File("static.txt");
    ASSERT_TRUE(data.SaveTextTable(path));
    const std::string text = QVXReadWholeFile(path);
    const std::string section = "\nBreath transition indexes\n"
                                "   3   Insp\n   4   Exp\n   5   Insp\n"
                                "\nOcclusion start indexes and lengths\n"
                                "   4   2\n"
                                "\nManeuver start index: 0\n"
                                "\nCst over FRC: 500 ml\n"
                                "\nPeak Volume Threshold: 0.100000\n"
                                "Valley Volume Threshold: 0.100000\n";
    // Has to be an assertion: with a shorter text the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(text.size(), section.size());
    EXPECT_EQ(text.substr(text.size() - section.size()), section);
    EXPECT_EQ(text.rfind("<KTRTester Table", 0), 0u) << "the trace's table comes first";

    // The folder is missing, so the failure to write the trace's table must reach the caller here
    // too.
    EXPECT_FALSE(data.SaveTextTable(folder.File("missing/static.txt")));
}
