#include "QVXGXDerivedData.h"

#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXMVVEffort.h"
#include "QVXNICOEffort.h"
#include "QVXSVCEffort.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
constexpr float EMPTY = QVXGXDerivedData::EMPTY;

// Breaths every 10 s from 0 to 90 s; exercise from 30 s, recovery from 70 s.
struct EventTest
{
    EventTest() : test(30, 70, true)
    {
        for (int index = 0; index < 10; ++index)
        {
            MeasuredBreath breath;
            breath.time = 10.0 * index;
            breath.VO2 = 300.0 + 100.0 * index;
            breath.VCO2 = 250.0 + 90.0 * index;
            breath.heartRate = 70.0 + 5.0 * index;
            breath.watts = index >= 3 && index < 7 ? 50.0 * (index - 2) : 0.0;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
    }

    void AddEvent(int seconds, int variableId, double value)
    {
        QVXMenSourceData& events = test.visit.GetGXTest().GetManuallyEnteredData();
        const int event = events.AddEvent(QVXOleDateTime(2024, 3, 1, 9, seconds / 60, seconds % 60));
        events.AddEventData(event, variableId, value);
    }

    // The rows, row 0 included, that hold the calc's value.
    std::vector<int> RowsHolding(const QVXGXDerivedData& derived, int calc, float value) const
    {
        std::vector<int> holding;
        for (int row = 0; row < derived.GetRowCount(); ++row)
            if (derived.GetCellValue(row, calc, true) == value)
                holding.push_back(row);
        return holding;
    }

    GXVisit test;
};
} // namespace

TEST(QVXGXDerivedDataEvents, RestEventFillsUpToTheExerciseStartRow)
{
    for (int32_t scriptType : {0, 2})
    {
        EventTest events;
        events.test.visit.GetGXTest().SetScriptType(scriptType);
        events.AddEvent(0, 154, 5.5);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
        ASSERT_EQ(derived.GetStoredExerciseStartBreath(), 2);
        const std::vector<int> expected =
            scriptType == 2 ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} : std::vector<int>{0, 1, 2};
        EXPECT_EQ(events.RowsHolding(derived, 524, 5.5F), expected) << scriptType;
    }
}

TEST(QVXGXDerivedDataEvents, NICOValuesFollowThePhaseWhateverTheScript)
{
    EventTest events;
    events.test.visit.GetGXTest().SetScriptType(2);
    QVXNICOEffort effort;
    effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 9, 0, 5));
    effort.SetVariable(247, 7.5);
    events.test.visit.GetGXTest().GetNICOEfforts().Append(effort);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    EXPECT_EQ(events.RowsHolding(derived, 112, 7.5F), (std::vector<int>{1, 2}));
}

TEST(QVXGXDerivedDataEvents, EventOnlyValueFillsToTheEnd)
{
    EventTest events;
    events.AddEvent(35, 3518, 12.0);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    EXPECT_EQ(events.RowsHolding(derived, 518, 12.0F), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    // The urinary nitrogen changes the energy expenditure of those rows.
    EXPECT_NE(derived.GetCellValue(4, 82, false), derived.GetCellValue(4, 81, false));
    EXPECT_EQ(derived.GetCellValue(3, 82, false), derived.GetCellValue(3, 81, false));
}

TEST(QVXGXDerivedDataEvents, RealTimeExerciseEventAfterRecoveryStartIsNotWritten)
{
    EventTest events;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    events.AddEvent(60, 154, 6.0);
    events.AddEvent(60, 3068, 150.0);
    MeasuredBreath breath;
    breath.time = 100.0;
    synthetic::AddMeasuredBreath(events.test.RawData(), breath);
    derived.AddNewBreath(synthetic::Average(0));
    ASSERT_EQ(derived.GetRowCount(), 11);
    EXPECT_EQ(derived.GetCellValue(10, 524, false), 0.0F);
    // An event-only value is written whatever the phase.
    EXPECT_EQ(derived.GetCellValue(10, 539, false), 150.0F);
}

TEST(QVXGXDerivedDataEvents, MarkerBreathsOfTheTest)
{
    EventTest events;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    EXPECT_EQ(derived.GetStoredExerciseStartBreath(), 2);
    EXPECT_EQ(derived.GetStoredRecoveryStartBreath(), 6);
    EXPECT_EQ(derived.GetStoredWorkStartBreath(), 2);
    // Max VO2 over rows 3 .. 6, max work over every row, rest HR at row 2.
    EXPECT_EQ(derived.GetMaxVO2Breath(), 5);
    EXPECT_FLOAT_EQ(derived.GetMaxVO2(), 900.0F);
    EXPECT_FLOAT_EQ(derived.GetMaxVO2Time(), 60.0F);
    EXPECT_EQ(derived.GetMaxWorkBreath(), 5);
    EXPECT_FLOAT_EQ(derived.GetMaxWork(), 200.0F);
    EXPECT_FLOAT_EQ(derived.GetMaxHR(), 115.0F);
    EXPECT_FLOAT_EQ(derived.GetRestHR(), 80.0F);
    EXPECT_EQ(derived.GetRER1Breath(), 8);
    EXPECT_EQ(derived.GetMaxBreath(3058), 8);
    EXPECT_EQ(derived.GetMinBreath(3058), 0);
}

TEST(QVXGXDerivedDataEvents, ExerciseStartBeyondTheLastBreathIsTheLastBreath)
{
    GXVisit test(5000, 6000, true);
    for (int index = 0; index < 4; ++index)
    {
        MeasuredBreath breath;
        breath.time = 10.0 * index;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    EXPECT_EQ(derived.GetExerciseStartBreath(), 2);
    EXPECT_EQ(derived.GetRecoveryStartBreath(), 2);
}

TEST(QVXGXDerivedDataEvents, StandardDeviationUsesTheMeanOfTheNonZeroBreaths)
{
    GXVisit test(120, 1500, true);
    const double rates[] = {70.0, 0.0, 90.0, 0.0, 80.0};
    for (int index = 0; index < 5; ++index)
    {
        MeasuredBreath breath;
        breath.time = 3.0 * index;
        breath.heartRate = rates[index];
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Breaths 0, 90, 0, 80: mean 85 of the non-zero ones; all four count in
    // the spread, over n - 1.
    EXPECT_DOUBLE_EQ(derived.GetMean(3068), 85.0);
    const double spread = std::sqrt((85.0 * 85.0 + 5.0 * 5.0 + 85.0 * 85.0 + 5.0 * 5.0) / 3.0);
    EXPECT_NEAR(derived.GetStdDev(3068), spread, 1e-9);
    EXPECT_NEAR(derived.GetSummaryValue(3068, 10217), spread, 1e-9);
}

TEST(QVXGXDerivedDataEvents, SummaryValuesAroundTheThresholds)
{
    EventTest events;
    QVXGXTest& gx = events.test.visit.GetGXTest();
    gx.SetATElapsedTime(40);
    gx.SetRCElapsedTime(60);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    ASSERT_EQ(derived.GetATBreath(), 3);
    ASSERT_EQ(derived.GetRCBreath(), 5);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3058, 10203), 700.0F);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3058, 10204), 900.0F);
    EXPECT_NEAR(derived.GetSummaryValue(3058, 10210), 700.0 / 900.0 * 100.0, 1e-4);
    // Percent types of time read empty; the rest stay values.
    EXPECT_EQ(derived.GetSummaryValue(3022, 10210), EMPTY);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3022, 10205), 60.0F);
    // No predicted VO2 (stored as 0): the Pred column and its ratios are
    // empty, never 0.
    EXPECT_EQ(derived.GetSummaryValue(3058, 10201), EMPTY);
    EXPECT_EQ(derived.GetSummaryValue(3058, 10208), EMPTY);
    EXPECT_EQ(derived.GetSummaryValue(3058, 10299), EMPTY);

    // RER (VCO2 / VO2) never rises above 1.05 here.
    EXPECT_FALSE(derived.HasRERAbove105AfterAT());
    EXPECT_EQ(derived.GetSummaryValue(3058, 10226), EMPTY);

    // A training zone of 100 % searches upwards from the AT breath for the
    // first VO2 at least the AT VO2: the AT breath itself.
    gx.SetExerScriptLoTrainingZone(100);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3058, 10231), 700.0F);
    gx.SetExerScriptLoTrainingZone(120);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3058, 10231), 900.0F);
    gx.SetExerScriptLoTrainingZone(80);
    EXPECT_FLOAT_EQ(derived.GetSummaryValue(3058, 10231), 500.0F);
}

TEST(QVXGXDerivedDataEvents, PredictedValuesFollowTheErgometer)
{
    EventTest events;
    QVXGXPredicteds& predicted = events.test.visit.GetGXPredicteds();
    predicted.VO2Bike_mLmin = 2500.0;
    predicted.VO2Treadmill_mLmin = 2800.0;
    predicted.HR = 180.0;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
    EXPECT_DOUBLE_EQ(derived.GetPredictedValue(3058, false), 2500.0);
    EXPECT_DOUBLE_EQ(derived.GetPredictedValue(1190, false), 2.5);
    EXPECT_DOUBLE_EQ(derived.GetPredictedValue(78, false), 180.0);
    EXPECT_EQ(derived.GetPredictedValue(22, true), EMPTY);
    EXPECT_EQ(derived.GetPredictedValue(22, false), 0.0);
    EXPECT_NEAR(derived.GetSummaryValue(3058, 10208), 900.0 / 2500.0 * 100.0, 1e-4);
    // VO2 as percent of predicted uses the predicted VO2 of Initialize.
    EXPECT_NEAR(derived.GetCellValue(3, 157, false), 600.0 / 2500.0 * 100.0, 1e-3);
    events.test.visit.GetGXTest().SetScriptType(4);
    EXPECT_DOUBLE_EQ(derived.GetPredictedValue(58, false), 2800.0);
}

TEST(QVXGXDerivedDataEvents, QueriesBeforeInitializeReport)
{
    QVXGXDerivedData derived;
    QVXCapturedReports reports;
    EXPECT_EQ(derived.GetExerciseStartBreath(), 0);
    EXPECT_EQ(derived.GetRecoveryStartBreath(), 0);
    EXPECT_EQ(derived.GetMaxBreath(58), 0);
    EXPECT_EQ(derived.GetSummaryValue(58, 10205), 0.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"GX derived data not initialized", "GX derived data not initialized.",
                                        "GX derived data not initialize."}));
}

namespace
{
// A bike ramp breathing about every three seconds: rest to the exercise
// start, a ramp to the recovery start, recovery to 720 s. Breaths after
// gapAfter come gapSeconds later (a stretch without a breath, as after a
// cough or before the flow is zeroed), and so do the markers after it.
struct GapTest
{
    GapTest(int32_t startExercise, int32_t startRecovery, double gapAfter, double gapSeconds)
        : test(Shifted(startExercise, gapAfter, gapSeconds), Shifted(startRecovery, gapAfter, gapSeconds))
    {
        QVXGXTest& gx = test.visit.GetGXTest();
        gx.SetATElapsedTime(-1);
        gx.SetRCElapsedTime(-1);
        // 220 less the patient's 40 years.
        test.visit.GetGXPredicteds().HR = 180.0;
        double time = 1.0;
        for (int index = 0; time < 720.0; ++index)
        {
            const double ramp =
                std::clamp((time - startExercise) / (startRecovery - startExercise), 0.0, 1.0);
            const double effort =
                time < startRecovery ? ramp : std::max(0.0, 1.0 - (time - startRecovery) / 120.0);
            synthetic::Breath breath;
            breath.time = time > gapAfter ? time + gapSeconds : time;
            breath.totalTime = 3.4 - 1.6 * effort + 0.2 * std::sin(1.7 * index);
            breath.inspiratoryTime = 0.42 * breath.totalTime;
            breath.expiredVolume = 700.0 + 1800.0 * effort + 50.0 * std::sin(2.3 * index);
            breath.expiredO2Fraction = 0.168 - 0.012 * effort + 0.001 * std::cos(index);
            breath.expiredCO2Fraction = 0.036 + 0.008 * effort + 0.012 * std::max(0.0, effort - 0.6);
            breath.endTidalO2 = breath.expiredO2Fraction - 0.015;
            breath.endTidalCO2 = breath.expiredCO2Fraction + 0.012;
            breath.heartRate = 70.0 + 100.0 * effort + 3.0 * std::sin(0.7 * index);
            breath.watts = time >= startExercise && time < startRecovery ? 20.0 + 230.0 * ramp : 0.0;
            synthetic::AddBreath(test.RawData(), breath);
            time += breath.totalTime;
        }
    }

    static int32_t Shifted(int32_t seconds, double gapAfter, double gapSeconds)
    {
        return seconds > gapAfter ? seconds + static_cast<int32_t>(gapSeconds) : seconds;
    }

    GXVisit test;
};

struct Reading
{
    const char* reader;
    double value;
};

// Every reader of the 15-s rows that reads a row before or after a marker,
// or sums or counts rows.
std::vector<Reading> ReadersOfTheRows(const QVXGXDerivedData& derived)
{
    const int last = derived.GetRowCount() - 1;
    // The exercise sums end at the last row before recovery that holds
    // breaths.
    const int lastExercise = derived.PreviousRowWithBreaths(derived.GetStoredRecoveryStartBreath() + 1);
    return {{"Rest VO2", derived.GetSummaryValue(3058, 10202)},
            {"Rest heart rate", derived.GetSummaryValue(3068, 10202)},
            {"resting heart rate", derived.GetRestHR()},
            {"V02Max", derived.GetMaxVO2()},
            {"V02Max column", derived.GetSummaryValue(3058, 10205)},
            {"maximum heart rate", derived.GetMaxHR()},
            {"maximum work", derived.GetMaxWork()},
            {"Max Value", derived.GetSummaryValue(3058, 10207)},
            {"Min Value", derived.GetSummaryValue(3058, 10216)},
            {"Mean Value", derived.GetSummaryValue(3058, 10218)},
            {"Std Dev Value", derived.GetSummaryValue(3058, 10217)},
            {"RER = 1", derived.GetSummaryValue(3058, 10221)},
            {"Mean in Fat Zone", derived.GetSummaryValue(3058, 10220)},
            {"VO2maxE", derived.GetSummaryValue(3059, 10228)},
            {"VO2/kg at the predicted maximum heart rate", derived.GetCellValue(lastExercise, 48, true)},
            {"VO2 at the predicted maximum heart rate", derived.GetCellValue(lastExercise, 15, true)},
            {"sum of work", derived.GetCellValue(lastExercise, 126, true)},
            {"sum of work times VO2", derived.GetCellValue(lastExercise, 128, true)},
            {"running mean of VO2 a breath", derived.GetCellValue(last, 3, true)},
            {"variation of VO2 a breath", derived.GetCellValue(last, 5, true)},
            {"running mean of the energy", derived.GetCellValue(last, 6, true)}};
}

double ValueOf(const std::vector<Reading>& readings, const std::string& reader)
{
    for (const Reading& reading : readings)
        if (reader == reading.reader)
            return reading.value;
    ADD_FAILURE() << "no reader " << reader;
    return 0.0;
}

// A value's least-squares line on the heart rate over the exercise rows
// that hold breaths, from the last rest row on, read at the predicted
// maximum heart rate of 180.
double AtPredictedMaxHeartRate(const QVXGXDerivedData& derived, int calc)
{
    const int rest = derived.PreviousRowWithBreaths(derived.GetStoredExerciseStartBreath() + 1);
    double samples = 0.0, sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
    for (int row = std::max(rest, 0); row <= derived.GetStoredRecoveryStartBreath(); ++row)
        if (derived.HoldsBreaths(row))
        {
            const double x = derived.GetCellValue(row, 68, false);
            const double y = derived.GetCellValue(row, calc, false);
            samples += 1.0;
            sumX += x;
            sumY += y;
            sumXX += x * x;
            sumXY += x * y;
        }
    const double slope = (sumXY - sumX * sumY / samples) / (sumXX - sumX * sumX / samples);
    return sumY / samples + slope * (180.0 - sumX / samples);
}
} // namespace

// A stretch without a breath leaves 15-s windows that hold none. Every reader
// passes over them: the same breaths with the stretch read as they do
// without it, wherever it falls.
TEST(QVXGXDerivedDataEvents, AWindowWithoutABreathChangesNoReader)
{
    struct Case
    {
        const char* where;
        int32_t startExercise;
        int32_t startRecovery;
        double gapAfter;
        double gapSeconds;
    };
    const Case cases[] = {
        // The first breath comes after 15 s, Start Exercise in the first 30 s.
        {"in the first 30 s", 10, 400, -1.0, 15.0},
        {"just before Start Exercise", 115, 595, 105.0, 30.0},
        {"early in exercise", 115, 595, 135.0, 30.0},
        {"at the last exercise window", 115, 595, 585.0, 30.0},
    };
    for (const Case& gap : cases)
    {
        GapTest without(gap.startExercise, gap.startRecovery, gap.gapAfter, 0.0);
        GapTest with(gap.startExercise, gap.startRecovery, gap.gapAfter, gap.gapSeconds);
        QVXGXDerivedData plain;
        QVXGXDerivedData gapped;
        ASSERT_TRUE(synthetic::Compute(without.test, plain, 4, 15, 15));
        ASSERT_TRUE(synthetic::Compute(with.test, gapped, 4, 15, 15));
        ASSERT_EQ(gapped.GetRowCount(), plain.GetRowCount() + static_cast<int>(gap.gapSeconds / 15.0))
            << gap.where;
        int emptyRows = 0;
        for (int row = 1; row < gapped.GetRowCount(); ++row)
            emptyRows += gapped.HoldsBreaths(row) ? 0 : 1;
        ASSERT_EQ(emptyRows, static_cast<int>(gap.gapSeconds / 15.0)) << gap.where;

        const std::vector<Reading> expected = ReadersOfTheRows(plain);
        const std::vector<Reading> read = ReadersOfTheRows(gapped);
        // What a clinician reads for the extrapolations: the exercise rows'
        // line on the heart rate at the predicted maximum heart rate.
        const double VO2PerKg = AtPredictedMaxHeartRate(plain, 59);
        const double VO2 = AtPredictedMaxHeartRate(plain, 190);
        EXPECT_NEAR(ValueOf(expected, "VO2maxE"), VO2PerKg, 1e-4 * VO2PerKg) << gap.where;
        EXPECT_NEAR(ValueOf(expected, "VO2/kg at the predicted maximum heart rate"), VO2PerKg,
                    1e-4 * VO2PerKg)
            << gap.where;
        EXPECT_NEAR(ValueOf(expected, "VO2 at the predicted maximum heart rate"), VO2, 1e-4 * VO2)
            << gap.where;
        for (size_t index = 0; index < expected.size(); ++index)
        {
            const double value = expected[index].value;
            ASSERT_TRUE(value != 0.0 && value != EMPTY) << gap.where << ": " << expected[index].reader;
            EXPECT_NEAR(read[index].value, value, 1e-6 * std::fabs(value))
                << gap.where << ": " << expected[index].reader;
        }
    }
}

// Start Rec falls inside a 15-s window: the window counts for V02Max with
// the exercise breaths it holds, as every breath before Start Rec does
// breath by breath.
TEST(QVXGXDerivedDataEvents, V02MaxTakesTheWindowHoldingStartRecoveryWithItsExerciseBreaths)
{
    struct Breath
    {
        double time, VO2, VCO2;
    };
    const Breath breaths[] = {{0, 300, 240},    {5, 300, 240},    {10, 400, 400},  {15, 350, 280},
                              {35, 800, 720},   {40, 900, 810},   {45, 1000, 950}, {50, 1500, 1500},
                              {55, 1700, 1800}, {60, 1400, 1500}, {65, 900, 1000}, {70, 700, 800},
                              {75.3, 600, 650}};
    struct Case
    {
        int16_t type;
        int32_t startRecovery;
        float maxVO2;
        int breath;
    };
    const Case cases[] = {
        // The 1:00 window holds the breaths at 50, 55 and 60 s.
        {4, 60, 1533.33F, 3},
        {4, 59, 1533.33F, 3},
        {4, 52, 1533.33F, 3},
        {4, 61, 1533.33F, 3},
        // Recovery from the window's first breath: no exercise breath in it.
        {4, 50, 900.0F, 2},
        // Breath by breath the breath at Start Rec is the first of recovery.
        {0, 59, 1700.0F, 7},
        {0, 55, 1500.0F, 6},
        // A test that never reached Start Rec: its last row is exercise.
        {4, 200, 1533.33F, 3},
        {0, 200, 1700.0F, 7},
    };
    for (const Case& item : cases)
    {
        GXVisit test(30, item.startRecovery, true);
        for (const Breath& breath : breaths)
        {
            MeasuredBreath measured;
            measured.time = breath.time;
            measured.totalTime = 5.0;
            measured.VO2 = breath.VO2;
            measured.VCO2 = breath.VCO2;
            synthetic::AddMeasuredBreath(test.RawData(), measured);
        }
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, item.type, 15, 15));
        EXPECT_NEAR(derived.GetMaxVO2(), item.maxVO2, 0.01) << item.type << " " << item.startRecovery;
        EXPECT_EQ(derived.GetMaxVO2Breath(), item.breath) << item.type << " " << item.startRecovery;
        // The screen's V02Max column reads the same row.
        EXPECT_NEAR(derived.GetSummaryValue(3058, 10205), item.maxVO2, 0.01)
            << item.type << " " << item.startRecovery;
    }
}

namespace
{
// What a whole test holds that derived values read, each of which a case
// leaves out.
struct Inputs
{
    bool predictedMaxHeartRate = true;
    bool predictedVO2 = true;
    bool predictedRestingEnergy = true;
    bool MVV = true;
    bool inspiratoryCapacity = true;
    bool spirometry = true;
    bool venousO2Content = true;
    bool AT = true;
    // An RER below 1 at rest and early in the ramp.
    bool fatBurnt = true;
    int32_t startExercise = 60;
    int32_t startRecovery = 360;
};

// A bike ramp of measured breaths every 3.1 s from 4 s: rest to 60 s, a ramp
// to 360 s, recovery to 420 s; the visit's predicted values and lung tests,
// blood contents at 200 s, AT at 210 s and RC at 300 s, heart-rate zones
// of 70 % and 85 %, each unless left out.
struct WholeTest
{
    explicit WholeTest(const Inputs& inputs) : test(inputs.startExercise, inputs.startRecovery, true)
    {
        for (double time = 4.0; time < 420.0; time += 3.1)
        {
            const double ramp = std::clamp((time - 60.0) / 300.0, 0.0, 1.0);
            const double effort = time < 360.0 ? ramp : 1.0 - (time - 360.0) / 60.0;
            MeasuredBreath breath;
            breath.time = time;
            breath.VO2 = 400.0 + 2600.0 * effort;
            breath.VCO2 = breath.VO2 * ((inputs.fatBurnt ? 0.8 : 1.0) + 0.35 * effort);
            breath.heartRate = 70.0 + 100.0 * effort;
            breath.watts = time >= 60.0 && time < 360.0 ? 20.0 + 230.0 * ramp : 0.0;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        QVXVisit& visit = test.visit;
        QVXGXPredicteds& predicted = visit.GetGXPredicteds();
        predicted.HR = inputs.predictedMaxHeartRate ? 180.0 : 0.0;
        predicted.VO2Bike_mLmin = inputs.predictedVO2 ? 2500.0 : 0.0;
        predicted.REE_KCalDay = inputs.predictedRestingEnergy ? 1700.0 : 0.0;
        predicted.REE_m2hr = inputs.predictedRestingEnergy ? 40.0 : 0.0;
        auto addEffort = [](auto& efforts, auto effort, std::initializer_list<std::pair<int, double>> values)
        {
            effort.SetEffortTypeID(QVXPFEffort::KindPre);
            for (const auto& [variable, value] : values)
                effort.SetVariable(variable, value);
            efforts.Append(effort);
        };
        if (inputs.MVV)
            addEffort(visit.GetMVVEfforts(), QVXMVVEffort(), {{48, 150.0}});
        if (inputs.inspiratoryCapacity)
            addEffort(visit.GetSVCEfforts(), QVXSVCEffort(), {{53, 3.5}});
        if (inputs.spirometry)
            addEffort(visit.GetFVCEfforts(), QVXFVCEffort(), {{2, 4.5}, {4, 3.6}});
        QVXMenSourceData& events = visit.GetGXTest().GetManuallyEnteredData();
        const int event = events.AddEvent(QVXOleDateTime(2024, 3, 1, 9, 3, 20));
        events.AddEventData(event, 160, 20.0);
        if (inputs.venousO2Content)
            events.AddEventData(event, 240, 14.0);
        QVXGXTest& gx = visit.GetGXTest();
        gx.SetATElapsedTime(inputs.AT ? 210 : -1);
        gx.SetRCElapsedTime(300);
        gx.SetZone1Lo(7000);
        gx.SetZone1Hi(8500);
    }

    GXVisit test;
};

using Read = double (*)(const QVXGXDerivedData&);

// The last exercise row: where the exercise sums end.
int LastExerciseRow(const QVXGXDerivedData& derived)
{
    return derived.PreviousRowWithBreaths(derived.GetStoredRecoveryStartBreath() + 1);
}

template <int calc> double AtTheLastExerciseRow(const QVXGXDerivedData& derived)
{
    return derived.GetCellValue(LastExerciseRow(derived), calc, true);
}

template <int variableId, int summaryType> double Summary(const QVXGXDerivedData& derived)
{
    return derived.GetSummaryValue(variableId, summaryType);
}
} // namespace

// A value computed from another that the test does not have (no predicted
// value, no lung test, a blood value not measured, no AT, no fat burnt, no
// rest, no V02Max window) is empty, never 0, a stand-in or an intercept;
// with the input there it is a value.
TEST(QVXGXDerivedDataEvents, AValueFromAMissingInputIsMissing)
{
    struct Reader
    {
        const char* name;
        Read read;
    };
    struct Case
    {
        const char* missing;
        void (*leaveOut)(Inputs&);
        std::vector<Reader> readers;
    };
    const Case cases[] = {
        {"no predicted maximum heart rate",
         [](Inputs& inputs) { inputs.predictedMaxHeartRate = false; },
         {{"VO2maxE", Summary<3059, 10228>},
          {"VO2/kg at the predicted maximum heart rate", AtTheLastExerciseRow<48>},
          {"VO2 at the predicted maximum heart rate", AtTheLastExerciseRow<15>},
          {"heart-rate reserve", AtTheLastExerciseRow<114>},
          {"heart rate below the predicted maximum", AtTheLastExerciseRow<116>},
          {"heart rate below the predicted maximum, %", AtTheLastExerciseRow<122>},
          {"heart rate, % of the predicted maximum", AtTheLastExerciseRow<158>}}},
        {"no predicted VO2",
         [](Inputs& inputs) { inputs.predictedVO2 = false; },
         {{"VO2, % of predicted", AtTheLastExerciseRow<157>}}},
        {"no predicted resting energy",
         [](Inputs& inputs) { inputs.predictedRestingEnergy = false; },
         {{"energy, % of predicted a day", AtTheLastExerciseRow<173>},
          {"energy, % of predicted by surface", AtTheLastExerciseRow<174>}}},
        {"no MVV", [](Inputs& inputs) { inputs.MVV = false; }, {{"VE, % of MVV", AtTheLastExerciseRow<119>}}},
        {"no inspiratory capacity",
         [](Inputs& inputs) { inputs.inspiratoryCapacity = false; },
         {{"VT, % of IC", AtTheLastExerciseRow<121>}}},
        {"no spirometry",
         [](Inputs& inputs) { inputs.spirometry = false; },
         {{"VT, % of FEV1", AtTheLastExerciseRow<198>}, {"VT, % of FVC", AtTheLastExerciseRow<199>}}},
        {"no ventilation to reach (MVV, FEV1 or a predicted VE)",
         [](Inputs& inputs) { inputs.MVV = inputs.spirometry = false; },
         {{"breathing reserve, %", AtTheLastExerciseRow<115>},
          {"breathing reserve", AtTheLastExerciseRow<117>}}},
        {"no venous O2 content",
         [](Inputs& inputs) { inputs.venousO2Content = false; },
         {{"cardiac output", AtTheLastExerciseRow<217>}, {"stroke volume", AtTheLastExerciseRow<113>}}},
        {"no AT",
         [](Inputs& inputs) { inputs.AT = false; },
         {{"training zone low", Summary<3058, 10231>},
          {"training zone high", Summary<3058, 10232>},
          {"heart-rate zone low, heart rate", Summary<3078, 10222>},
          {"heart-rate zone high, heart rate", Summary<3078, 10223>},
          {"heart-rate zone high, VO2", Summary<3058, 10223>},
          {"zone 10225", Summary<3058, 10225>},
          {"zone 10226", Summary<3058, 10226>}}},
        {"no fat burnt",
         [](Inputs& inputs) { inputs.fatBurnt = false; },
         {{"Mean in Fat Zone", Summary<3058, 10220>},
          {"fat zone low", Summary<3058, 10229>},
          {"fat zone high", Summary<3058, 10230>}}},
        {"no rest: Start Exercise before the first breath",
         [](Inputs& inputs) { inputs.startExercise = 2; },
         {{"Rest VO2", Summary<3058, 10202>},
          {"Rest heart rate", Summary<3068, 10202>},
          {"heart-rate reserve", AtTheLastExerciseRow<114>}}},
        {"no V02Max window: Start Rec before Start Exercise",
         [](Inputs& inputs) { inputs.startRecovery = 30; },
         {{"V02Max column", Summary<3058, 10205>},
          {"V02Max, % of predicted", Summary<3058, 10208>},
          {"VO2, % of V02Max", AtTheLastExerciseRow<123>}}},
    };
    for (const Case& item : cases)
    {
        Inputs missing;
        item.leaveOut(missing);
        WholeTest whole(Inputs{});
        WholeTest without(missing);
        QVXGXDerivedData present;
        QVXGXDerivedData absent;
        ASSERT_TRUE(synthetic::Compute(whole.test, present, 0));
        ASSERT_TRUE(synthetic::Compute(without.test, absent, 0));
        for (const Reader& reader : item.readers)
        {
            const double value = reader.read(present);
            EXPECT_TRUE(value != 0.0 && value < EMPTY && std::isfinite(value))
                << reader.name << " with every input: " << value;
            EXPECT_EQ(reader.read(absent), EMPTY) << reader.name << ", " << item.missing;
        }
    }
}

// On rows of one second in fifteen most windows hold no breath. An AT whose
// breath no window holds reads no value, and neither do the zones taken from
// it (the training zone read the last breath below it).
TEST(QVXGXDerivedDataEvents, ZonesOfAnATInAWindowWithoutABreathAreEmpty)
{
    WholeTest whole(Inputs{});
    QVXGXDerivedData breaths;
    ASSERT_TRUE(synthetic::Compute(whole.test, breaths, 0));
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(whole.test, derived, 4, 1, 15));
    QVXGXTest& gx = whole.test.visit.GetGXTest();
    // The exercise breaths' times, and whether a window holds each.
    std::vector<std::pair<int32_t, bool>> moments;
    for (int breath = breaths.GetStoredExerciseStartBreath() + 2;
         breath < breaths.GetStoredRecoveryStartBreath(); ++breath)
    {
        gx.SetATElapsedTime(breaths.GetBreathTime(breath));
        moments.emplace_back(gx.GetATElapsedTime(), derived.GetATBreath() >= 0);
    }
    ASSERT_FALSE(moments.empty());
    const auto lastHeld =
        std::find_if(moments.rbegin(), moments.rend(), [](const auto& m) { return m.second; });
    ASSERT_NE(lastHeld, moments.rend());
    for (bool holdsBreaths : {true, false})
    {
        const auto moment = std::find_if(moments.begin(), moments.end(),
                                         [&](const auto& m) { return m.second == holdsBreaths; });
        ASSERT_NE(moment, moments.end()) << holdsBreaths;
        // The RC at a later breath a window holds, so that the zones between
        // them have both ends.
        gx.SetATElapsedTime(moment->first);
        gx.SetRCElapsedTime(lastHeld->first);
        ASSERT_EQ(derived.GetATBreath() >= 0, holdsBreaths);
        for (int type : {10231, 10232, 10222, 10223, 10225, 10226})
        {
            const double value = derived.GetSummaryValue(type == 10231 || type == 10232 ? 3058 : 3078, type);
            if (holdsBreaths)
                EXPECT_TRUE(value > 0.0 && value < EMPTY) << type;
            else
                EXPECT_EQ(value, EMPTY) << type;
        }
    }
}

// A detector that finds nothing answers 0 s, which End stores; read back,
// it is no breath (not breath 0, the first breath of the rest), so every
// column read at it or from it is empty.
TEST(QVXGXDerivedDataEvents, AThresholdNotFoundIsNoBreathOfTheSummary)
{
    // A flat test: VO2 never rises, no detector finds a threshold.
    GXVisit test(120, 720, true);
    synthetic::FillFlatTest(test);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    const int AT = derived.DetectAT();
    ASSERT_EQ(AT, 0);
    test.visit.GetGXTest().SetATElapsedTime(AT);
    test.visit.GetGXTest().SetRCElapsedTime(derived.DetectRC());
    EXPECT_EQ(derived.GetATBreath(), -1);
    EXPECT_EQ(derived.GetRCBreath(), -1);
    for (int type : {10203, 10204, 10210, 10211, 10212, 10213, 10224, 10225, 10226, 10231, 10232})
        EXPECT_EQ(derived.GetSummaryValue(3058, type), QVXGXDerivedData::EMPTY) << "summary type " << type;
    // The peak is no threshold and keeps its value.
    EXPECT_NE(derived.GetSummaryValue(3058, 10205), QVXGXDerivedData::EMPTY);
}

// A value entered by hand past a cell's range (an infinity, or a double too
// large for a cell) is missing as the same value on a breath is: no cell
// or statistic reads it.
TEST(QVXGXDerivedDataEvents, AnEventValuePastTheCellsRangeIsMissing)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The variable entered and the calc it lands in.
    for (const auto& [variable, calc] : {std::pair{3180, 180}, {3068, 539}, {3037, 516}, {154, 524}})
        for (const double broken : {infinity, -infinity, 1e300, -1e300, std::nan("")})
        {
            EventTest events;
            events.AddEvent(35, variable, broken);
            QVXGXDerivedData derived;
            ASSERT_TRUE(synthetic::Compute(events.test, derived, 0));
            for (int row = 0; row < derived.GetRowCount(); ++row)
            {
                const float value = derived.GetCellValue(row, calc, true);
                EXPECT_TRUE(value == EMPTY || std::isfinite(value))
                    << variable << " " << broken << " row " << row << ": " << value;
            }
            for (int type = 10202; type <= 10232; ++type)
            {
                const double value = derived.GetSummaryValue(3000 + calc, type);
                EXPECT_TRUE(value == EMPTY || (std::isfinite(value) && std::abs(value) < 1e30))
                    << variable << " " << broken << " summary " << type << ": " << value;
            }
        }
}
