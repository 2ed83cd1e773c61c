/*
 * Builds synthetic open- and closed-shutter traces and checks the lines that QVXPlethEffort fits
 * to them. The tests fill the source data of an effort, call Calculate and then read the status,
 * slopes, offsets, panting frequency and closed segments. Values are often preset first, so that
 * what Calculate writes can be told from what it leaves alone. The open trace is judged first:
 * once it is loaded but cannot be fitted, the closed trace is not analysed, while an open trace
 * that was never filled does not stand in the way of the closed one.
 */
#include "QVXPlethEffort.h"

#include "QVXSyntheticLungVolumes.h"

#include "QVXBlobData.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double OPEN_SLOPE = 200.0;
constexpr double CLOSED_SLOPE = -0.4;

// Closed-shutter breathing at a mouth-pressure-per-box slope of -0.4:
// cycles of 2 x halfPoints points between -100 and +100.
void AddClosedShutter(QVXPlethEffort& effort, int cycles = 7, int halfPoints = 50)
{
    // The box value is the mouth pressure divided by the slope, so a mouth pressure of 100 gives a
    // box value of -250 and the fitted line falls by 0.4 per box unit.
    synthetic::AppendClosedShutterCycles(effort.GetPlethClosedSourceData(), cycles, halfPoints, 100.0,
                                         [](double mouth) { return mouth / CLOSED_SLOPE; });
}

// Panting loops with a flow-per-box slope of 200 and the closed shutter.
QVXPlethEffort PantingEffort(int cycles = 5, double negativePeak = 1000.0, double positivePeak = 1000.0,
                             double slope = OPEN_SLOPE)
{
    // The cycles are identical and centred on box 0. The closed-shutter trace is added as well, so
    // that Calculate has both parts to fit and a loop test can expect CALCULATED.
    QVXPlethEffort effort;
    for (int cycle = 0; cycle < cycles; ++cycle)
        synthetic::AppendPantingCycle(effort.GetPlethOpenSourceData(), negativePeak, positivePeak, slope,
                                      0.0);
    AddClosedShutter(effort);
    return effort;
}

struct OpenLines
{
    double whole;
    double inspiratory;
    double expiratory;
    double offsetPerSlope;
};

void ExpectOpenLines(const QVXPlethEffort& effort, const OpenLines& lines)
{
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenSlope), lines.whole, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenISlope), lines.inspiratory, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenESlope), lines.expiratory, 1e-9);
    // The offsets are worked out from the exact slopes in the table and not from the fitted ones,
    // so a wrong fitted slope cannot hide a wrong offset.
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenOffset), lines.offsetPerSlope * lines.whole,
                1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenIOffset),
                lines.offsetPerSlope * lines.inspiratory, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethOpenEOffset), lines.offsetPerSlope * lines.expiratory,
                1e-9);
}

// Loops of peak 1000 at slope 200 are measured at flow -500 (box -2.5) and
// +500 (box +2.5); the zero-flow box value is
// ((box[0] + box[99]) / 2 + box[49]) / 2 = (0 - 0.2) / 2 = -0.1, so the
// half-lines are 500 / (2.5 - 0.1) and 500 / (2.5 + 0.1).
const OpenLines FULL_LOOPS = {200.0, 500.0 / 2.4, 500.0 / 2.6, 0.0};
} // namespace

TEST(QVXPlethEffort, CalculateFitsTheLastFourLoopsAndTheClosedCycles)
{
    // The first of five cycles, twice as flat, is not among the last four;
    // nor are negative flows after the last cycle.
    QVXPlethEffort effort;
    // At slope 100 the flow peaks of 1000 lie at box -10 and +10 instead of -5 and +5, so counting
    // this cycle would change the slopes as well as the box range.
    synthetic::AppendPantingCycle(effort.GetPlethOpenSourceData(), 1000.0, 1000.0, 100.0, 0.0);
    for (int cycle = 0; cycle < 4; ++cycle)
        synthetic::AppendPantingCycle(effort.GetPlethOpenSourceData(), 1000.0, 1000.0, OPEN_SLOPE, 0.0);
    // Box 50 lies far outside the loops' range of -5 to 5. If these points counted, the middle of
    // the box range would move and the offsets would no longer be 0.
    for (double flow : {-40.0, -80.0, -120.0})
        synthetic::AppendOpenShutterPoint(effort.GetPlethOpenSourceData(), 50.0, flow);
    AddClosedShutter(effort);
    effort.Calculate(nullptr);

    EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
    ExpectOpenLines(effort, FULL_LOOPS);
    // 100 points at 125 per second.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXPlethEffort::VPantFreq), 75.0);
    EXPECT_EQ(effort.GetPlethATSCodes(), "");
    EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethClosedSlope), CLOSED_SLOPE, 1e-12);
    EXPECT_EQ(effort.GetVariable(QVXPlethEffort::PlethClosedOffset), 0.0);
    // The automatic set keeps the fitted lines.
    EXPECT_EQ(effort.GetPlethAutoOpenSlope(), effort.GetVariable(QVXPlethEffort::PlethOpenSlope));
    EXPECT_EQ(effort.GetPlethAutoOpenISlope(), effort.GetVariable(QVXPlethEffort::PlethOpenISlope));
    EXPECT_EQ(effort.GetPlethAutoOpenESlope(), effort.GetVariable(QVXPlethEffort::PlethOpenESlope));
    EXPECT_EQ(effort.GetPlethAutoClosedSlope(), effort.GetVariable(QVXPlethEffort::PlethClosedSlope));
    // Five cycles from valley to valley after the first valley.
    for (const QVXPlethEffort::ClosedSegment& segment : effort.GetClosedSegments())
    {
        EXPECT_TRUE(segment.valid);
        EXPECT_EQ(segment.end - segment.start, 100);
        EXPECT_NEAR(segment.displaySlope, CLOSED_SLOPE, 1e-12);
    }
}

TEST(QVXPlethEffort, StoredTracesGiveTheSameLinesAgainAlsoForAManualEffort)
{
    // The blobs are written before Calculate runs, so they carry the measured traces only and the
    // reloaded effort has to fit its lines anew.
    QVXPlethEffort measured = PantingEffort();
    QVXBlobData openBlob;
    QVXBlobData closedBlob;
    ASSERT_TRUE(measured.GetPlethOpenSourceData().ToBlob(openBlob));
    ASSERT_TRUE(measured.GetPlethClosedSourceData().ToBlob(closedBlob));
    measured.Calculate(nullptr);

    QVXPlethEffort reloaded;
    // The manual flag does not keep Calculate from fitting the lines. It does keep
    // ComputeVariables from deriving volumes and resistances, which is why it is cleared before
    // the results are compared.
    reloaded.SetEffortManual(true);
    reloaded.GetPlethOpenSourceData().FromBlob(openBlob);
    reloaded.GetPlethClosedSourceData().FromBlob(closedBlob);
    reloaded.Calculate(nullptr);
    EXPECT_EQ(reloaded.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
    // Stepping through the ids relies on the closed and open line variables being numbered without
    // gaps from PlethClosedOffset to PlethOpenESlope.
    for (int id = QVXPlethEffort::PlethClosedOffset; id <= QVXPlethEffort::PlethOpenESlope; ++id)
        EXPECT_NEAR(reloaded.GetVariable(id), measured.GetVariable(id), 1e-9) << id;
    EXPECT_EQ(reloaded.GetVariable(QVXPlethEffort::VPantFreq), 75.0);

    // And the same results.
    QVXVisit visit;
    visit.SetBarPress(760.0f);
    reloaded.SetEffortManual(false);
    measured.ComputeVariables(&visit);
    reloaded.ComputeVariables(&visit);
    for (int id :
         {QVXPlethEffort::VPant, QVXPlethEffort::TGVPleth, QVXPlethEffort::Raw, QVXPlethEffort::sGaw})
        EXPECT_NEAR(reloaded.GetVariable(id), measured.GetVariable(id), 1e-9) << id;
}

TEST(QVXPlethEffort, LoopLevelsFollowThePeaksAndSlopesAreCapped)
{
    // The negative and the positive half of a loop each take their level from their own peak, so
    // one loop can be measured at -500 on one side and +240 on the other.
    struct Case
    {
        const char* name;
        double negativePeak;
        double positivePeak;
        double slope;
        OpenLines lines;
    };
    // In the last case the peaks lie at box -0.5 and +0.5 and the levels at -0.25 and +0.25, with
    // a zero-flow box value of -0.01. The slopes would be 2000, 500 / 0.24 = 2083 and 500 / 0.26 =
    // 1923, so each of the three is cut to 1000.
    const Case cases[] = {
        {"peaks of 500 or more use 500", 1000.0, 1000.0, OPEN_SLOPE, FULL_LOOPS},
        // Levels of 240 (80 % of 300): box -1.2 and +1.2, zero-flow box
        // value (0 - 0.06) / 2 = -0.03.
        {"small peaks use 80 %", 300.0, 300.0, OPEN_SLOPE, {200.0, 240.0 / 1.17, 240.0 / 1.23, 0.0}},
        // Levels 500 and 240: box -2.5 and +1.2, zero-flow box value
        // ((-0.2 + 0.06) / 2 - 0.2) / 2 = -0.135; each half divides the
        // other half's level. The loop's centre (-2.5 + 1.2) / 2 = -0.65
        // lies 1.1 above the middle of its box range -5..1.5.
        {"one small peak", 1000.0, 300.0, OPEN_SLOPE, {200.0, 240.0 / 2.365, 500.0 / 1.335, -1.1}},
        {"slopes above 1000", 1000.0, 1000.0, 2000.0, {1000.0, 1000.0, 1000.0, 0.0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Four cycles are just as many as the fit uses. As they are alike, the result equals the
        // values worked out for a single loop.
        QVXPlethEffort effort = PantingEffort(4, test.negativePeak, test.positivePeak, test.slope);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
        ExpectOpenLines(effort, test.lines);
    }
}

TEST(QVXPlethEffort, TheLinesCrossZeroFlowAtTheMeanCentreFromTheMiddleOfTheBoxRange)
{
    // Three loops centred on box 0 (range -5..5) and a last one on box 4
    // (range -1..9): mean centre 1, middle of the range 2, so the lines
    // cross zero flow at box -1 and each offset is +1 x its slope.
    QVXPlethEffort effort;
    for (int cycle = 0; cycle < 3; ++cycle)
        synthetic::AppendPantingCycle(effort.GetPlethOpenSourceData(), 1000.0, 1000.0, OPEN_SLOPE, 0.0);
    // Moving a loop along the box axis shifts its two measuring points and its zero-flow box value
    // by the same amount. The differences that make up the slopes stay the same, so only the
    // offsets react to this loop.
    synthetic::AppendPantingCycle(effort.GetPlethOpenSourceData(), 1000.0, 1000.0, OPEN_SLOPE, 4.0);
    AddClosedShutter(effort);
    effort.Calculate(nullptr);
    // With the crossing at box -1 the offsets are 200 for the whole line, about 208.3 for the
    // inspiratory and about 192.3 for the expiratory one.
    ExpectOpenLines(effort, {FULL_LOOPS.whole, FULL_LOOPS.inspiratory, FULL_LOOPS.expiratory, 1.0});
    EXPECT_EQ(effort.GetPlethAutoOpenOffset(), effort.GetVariable(QVXPlethEffort::PlethOpenOffset));
}

// A failed open-shutter fit sets the open lines to 0 but leaves the automatic slope and the
// panting frequency as they were, so an earlier automatic result outlives a bad trace.
TEST(QVXPlethEffort, OpenShutterTracesWithoutAFittableLoopFail)
{
    const std::vector<double> flows = synthetic::PantingCycleFlows(1000.0, 1000.0);
    struct Case
    {
        const char* name;
        // Flows and boxes belong together by index. Both need the same length, because the loop
        // that fills the trace counts the flows and reads the boxes with the same index.
        std::vector<double> flows;
        std::vector<double> boxes;
    };
    const Case cases[] = {
        {"only negative flow", {-40.0, -80.0, -40.0}, {-1.0, -2.0, -1.0}},
        {"last negative flow before the peak at index 1",
         {-40.0, -40.0, 40.0, 80.0, 120.0, 80.0, 40.0},
         {-1.0, -1.0, 1.0, 2.0, 3.0, 2.0, 1.0}},
        {"no box range", flows, std::vector<double>(flows.size(), 3.0)},
        {"no points", {}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXPlethEffort effort;
        for (size_t point = 0; point < test.flows.size(); ++point)
            synthetic::AppendOpenShutterPoint(effort.GetPlethOpenSourceData(), test.boxes[point],
                                              test.flows[point]);
        // Marking the trace as loaded matters for the case without points: it must fail as an
        // empty measurement. An open trace that was never touched is passed over instead, as the
        // tests with only a closed trace show.
        effort.GetPlethOpenSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
        AddClosedShutter(effort);
        // The presets differ from 0, so the zeros expected afterwards can only have been written
        // by Calculate.
        for (int id = QVXPlethEffort::PlethOpenOffset; id <= QVXPlethEffort::PlethOpenESlope; ++id)
            effort.SetVariable(id, 7.0);
        effort.SetPlethAutoOpenSlope(7.0);
        effort.SetVariable(QVXPlethEffort::VPantFreq, 90.0);
        effort.Calculate(nullptr);

        EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::OPEN_SHUTTER_FAILED);
        for (int id = QVXPlethEffort::PlethOpenOffset; id <= QVXPlethEffort::PlethOpenESlope; ++id)
            EXPECT_EQ(effort.GetVariable(id), 0.0) << id;
        EXPECT_EQ(effort.GetPlethAutoOpenSlope(), 7.0);
        EXPECT_EQ(effort.GetVariable(QVXPlethEffort::VPantFreq), 90.0);
        // The closed shutter is not analysed.
        EXPECT_EQ(effort.GetVariable(QVXPlethEffort::PlethClosedSlope), 0.0);
    }
}

TEST(QVXPlethEffort, ALoopThatReachesTheFitCountsEvenWithoutASlope)
{
    // The box moves only at the flow peak, so both levels meet the same box
    // value: every slope is 0, but the loop was fitted.
    QVXPlethEffort effort;
    const std::vector<double> flows = synthetic::PantingCycleFlows(1000.0, 1000.0);
    // Point 75 is the positive peak of 1000 in the 100-point cycle. The levels of -500 and +500
    // are reached at other points, where the box is 0, so the box difference is 0 and the slope
    // has to become 0 instead of a division by zero. The single step to 1.0 still gives the trace
    // a box range, unlike the failing case of a constant box.
    for (size_t point = 0; point < flows.size(); ++point)
        synthetic::AppendOpenShutterPoint(effort.GetPlethOpenSourceData(), point == 75 ? 1.0 : 0.0,
                                          flows[point]);
    AddClosedShutter(effort);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
    ExpectOpenLines(effort, {0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(effort.GetVariable(QVXPlethEffort::VPantFreq), 75.0);
}

// Both limits of the window are exclusive: slopes of exactly -0.05 and -5.0 are rejected, while
// -0.06 and -4.9 pass.
TEST(QVXPlethEffort, ClosedShutterCyclesAreAcceptedOnlyWithinTheSlopeWindow)
{
    // Mouth pressure from -125 to 125 in steps of 5. The box values of the
    // rejected slopes are exact, and at -0.05 the box limit of 1844 clips
    // the pressure peaks alike, so the fits give exactly -0.05 and -5.0.
    struct Case
    {
        const char* name;
        // Gives the box value for a mouth pressure. A plain function pointer is enough, as the
        // lambdas in the table capture nothing.
        double (*boxOf)(double);
        bool accepted;
        double slope;
    };
    const Case cases[] = {
        {"-0.05", [](double mouth) { return mouth * -20.0; }, false, -0.05},
        {"-0.06", [](double mouth) { return mouth / -0.06; }, true, -0.06},
        {"-4.9", [](double mouth) { return mouth / -4.9; }, true, -4.9},
        {"-5.0", [](double mouth) { return mouth / -5.0; }, false, -5.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXPlethEffort effort;
        synthetic::AppendClosedShutterCycles(effort.GetPlethClosedSourceData(), 3, 50, 125.0, test.boxOf);
        // The two presets tell the outcomes apart. An accepted fit replaces both, setting the
        // offset to 0 and the automatic slope to the fitted one; a rejected fit leaves 0.3 and
        // -0.8 in place.
        effort.SetVariable(QVXPlethEffort::PlethClosedOffset, 0.3);
        effort.SetPlethAutoClosedSlope(-0.8);
        effort.Calculate(nullptr);
        const QVXPlethEffort::ClosedSegment& segment = effort.GetClosedSegments()[0];
        EXPECT_EQ(segment.valid, test.accepted);
        if (test.accepted)
        {
            EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CALCULATED);
            EXPECT_NEAR(effort.GetVariable(QVXPlethEffort::PlethClosedSlope), test.slope, 1e-9);
            EXPECT_EQ(effort.GetVariable(QVXPlethEffort::PlethClosedOffset), 0.0);
            EXPECT_EQ(effort.GetPlethAutoClosedSlope(), effort.GetVariable(QVXPlethEffort::PlethClosedSlope));
        }
        else
        {
            // The slope of a rejected segment is not kept for inspection: it reads 0, although the
            // trace does have a measurable slope of -0.05 or -5.0.
            EXPECT_EQ(segment.slope, 0.0);
            EXPECT_EQ(effort.GetCalculationStatus(), QVXPlethEffort::CLOSED_SHUTTER_FAILED);
            EXPECT_EQ(effort.GetVariable(QVXPlethEffort::PlethClosedSlope), 0.0);
            EXPECT_EQ(effort.GetVariable(QVXPlethEffort::PlethClosedOffset), 0.3);
            EXPECT_EQ(effort.GetPlethAutoClosedSlope(), -0.8);
        }
    }
}

TEST(QVXPlethEffort, ShortOrFlatClosedShutterTracesFail)
{
    // Four points change nothing.
    QVXPlethEffort shortTrace;
    synthetic::AppendClosedShutterCycles(shortTrace.GetPlethClosedSourceData(), 1, 2, 100.0,
                                         [](double mouth) { return mouth / CLOSED_SLOPE; });
    // A trace holds 2 x halfPoints points per cycle plus one closing point, here 1 x 4 + 1 = 5.
    // Removing the point at index 4 leaves the four that are too few.
    ASSERT_EQ(shortTrace.GetPlethClosedSourceData().GetTracePointCount(), 5);
    shortTrace.GetPlethClosedSourceData().RemoveTracePoints(4, 1);
    // The preset slope separates two kinds of failure. A trace that is too short returns before
    // anything is written and keeps -0.7, whereas the flat trace below is analysed and has its
    // slope set to 0.
    shortTrace.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.7);
    shortTrace.SetVariable(QVXPlethEffort::PlethClosedOffset, 0.3);
    shortTrace.SetPlethAutoClosedSlope(-0.8);
    shortTrace.Calculate(nullptr);
    EXPECT_EQ(shortTrace.GetCalculationStatus(), QVXPlethEffort::CLOSED_SHUTTER_FAILED);
    EXPECT_EQ(shortTrace.GetVariable(QVXPlethEffort::PlethClosedSlope), -0.7);
    EXPECT_EQ(shortTrace.GetVariable(QVXPlethEffort::PlethClosedOffset), 0.3);
    EXPECT_EQ(shortTrace.GetPlethAutoClosedSlope(), -0.8);

    // Without a pressure cycle the whole trace is one segment and no line.
    QVXPlethEffort flat;
    // The mouth pressure swings only between -5 and 5, too little to be recognised as a cycle. The
    // two cycles of 20 points and the closing point occupy the indices 0 to 40, which become the
    // bounds of the single segment.
    synthetic::AppendClosedShutterCycles(flat.GetPlethClosedSourceData(), 2, 10, 5.0,
                                         [](double mouth) { return mouth; });
    flat.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.7);
    flat.Calculate(nullptr);
    EXPECT_EQ(flat.GetCalculationStatus(), QVXPlethEffort::CLOSED_SHUTTER_FAILED);
    EXPECT_EQ(flat.GetVariable(QVXPlethEffort::PlethClosedSlope), 0.0);
    const QVXPlethEffort::ClosedSegment& whole = flat.GetClosedSegments()[0];
    // A valid segment does not imply a fitted line: here the flag is set while the status is
    // CLOSED_SHUTTER_FAILED. Code that needs the slope has to look at the status too.
    EXPECT_TRUE(whole.valid);
    EXPECT_EQ(whole.start, 0);
    EXPECT_EQ(whole.end, 40);
}

TEST(QVXPlethEffort, ThePantingFrequencyComesFromTheLoopsWhenThereAreAny)
{
    // Closed-shutter cycles of 80 points: 125 / 80 x 60 = 93.75 a minute.
    QVXPlethEffort closedOnly;
    AddClosedShutter(closedOnly, 7, 40);
    closedOnly.Calculate(nullptr);
    EXPECT_DOUBLE_EQ(closedOnly.GetVariable(QVXPlethEffort::VPantFreq), 93.75);

    QVXPlethEffort both = PantingEffort(4);
    // The closed trace from PantingEffort also has 100 points per cycle and would give 75 as well.
    // With 80-point cycles in its place, 93.75 would betray a frequency taken from the closed
    // shutter.
    both.GetPlethClosedSourceData().Clear();
    AddClosedShutter(both, 7, 40);
    both.Calculate(nullptr);
    EXPECT_DOUBLE_EQ(both.GetVariable(QVXPlethEffort::VPantFreq), 75.0);
}

TEST(QVXPlethEffort, PantingOutsideSixtyToOneHundredTwentyIsCoded)
{
    // The limits themselves are still in range, so 60.0 and 120.0 give no code, while 59.9 and
    // 120.1 both give code 1.
    const std::pair<double, std::string> cases[] = {{60.0, ""}, {120.0, ""}, {59.9, "1"}, {120.1, "1"}};
    for (const auto& [frequency, codes] : cases)
    {
        SCOPED_TRACE(frequency);
        // Without traces the frequency stays as it was.
        QVXPlethEffort effort;
        // The old text has to disappear in every case, also when no code applies: Calculate
        // replaces the codes and does not append to them.
        effort.SetPlethATSCodes("x");
        effort.SetVariable(QVXPlethEffort::VPantFreq, frequency);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetPlethATSCodes(), codes);
    }
}
