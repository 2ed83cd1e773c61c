#include "QVXGXDerivedData.h"

#include "QVXCapturedReports.h"
#include "QVXNICOEffort.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <cmath>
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
