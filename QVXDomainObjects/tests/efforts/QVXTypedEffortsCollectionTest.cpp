/*
 * Checks how a typed effort collection keeps each stage's best-of effort in step with the measured
 * efforts before it. A change of selection, RpLp flag or stage, or a recalculation step, leads to
 * new values in the best-of effort, computed from the selected efforts of the same stage. The
 * methods hand back the indexes they touched through reference arguments, which the tests often
 * preset to 7 so that a reset to -1 can be seen. The test collection records recalculated stages
 * in calculatedStages, and its efforts record their own steps in a string.
 */
#include "QVXTypedEffortsCollection.h"

#include "QVXTestEfforts.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testefforts;

namespace
{
constexpr uint8_t MEASURED = QVXPFEffort::KindMeasured;
constexpr uint8_t PREDICTED = QVXPFEffort::KindPredicted;
constexpr uint8_t PRE = QVXPFEffort::KindPre;
constexpr uint8_t STAGE = QVXPFEffort::KindStage;

// Stage A: 0 volume 2.0, 1 volume 0.0 (not measured), 2 volume 4.0, all
// selected, then its best-of effort 3; stage B: 4 volume 6.0 selected,
// then its best-of effort 5.
TypedCollection TwoStages()
{
    TypedCollection collection = CollectionOf<TypedCollection>(
        {Effort(MEASURED, STAGE_A, 1, true, 2.0, 3.0), Effort(MEASURED, STAGE_A, 2, true, 0.0, 0.0),
         Effort(MEASURED, STAGE_A, 3, true, 4.0, 1.5), BestOf(STAGE_A, 4),
         Effort(MEASURED, STAGE_B, 5, true, 6.0), BestOf(STAGE_B, 6)});
    return collection;
}

// Used mainly on best-of efforts, whose volume shows which efforts went into the last calculation.
double VolumeAt(TypedCollection& collection, int index)
{
    return collection.GetItemAs(index)->GetVariable(VOLUME);
}

// Uses the same day and hour as the test efforts, so a minute 0 entry comes before an effort made
// with minute 1.
QVXVisitLogEntry LogEntry(int32_t type, const std::string& text, int minute)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetText(text);
    entry.SetTime(QVXOleDateTime(2024, 3, 1, 10, minute, 0));
    return entry;
}
} // namespace

TEST(QVXTypedEffortsCollection, StageMeanAndMinimumSkipValuesOfExactlyZero)
{
    TypedCollection collection = TwoStages();
    int rpLpIndex = 7;
    // The mean is (2.0 + 4.0) / 2 = 3.0; counting the 0.0 of effort 1 would give 2.0. The return
    // value is the index of the best-of effort written, and rpLpIndex becomes -1 because no effort
    // of the stage has the flag.
    EXPECT_EQ(collection.SetStageMeanValues({VOLUME}, &STAGE_A, rpLpIndex, 0), 3);
    EXPECT_EQ(VolumeAt(collection, 3), 3.0);
    EXPECT_EQ(rpLpIndex, -1);
    EXPECT_TRUE(collection.GetItemAs(3)->IsModified());
    // The minimum replaces the mean stored just before. Skipping zeros gives 2.0 for volume, and
    // 1.5 for pressure out of 3.0, 0.0 and 1.5.
    EXPECT_EQ(collection.SetStageMinValues({VOLUME, PRESSURE}, &STAGE_A, rpLpIndex, 0), 3);
    EXPECT_EQ(VolumeAt(collection, 3), 2.0);
    EXPECT_EQ(collection.GetItemAs(3)->GetVariable(PRESSURE), 1.5);
    // Stage B holds only zero pressures.
    EXPECT_EQ(collection.SetStageMinValues({PRESSURE}, &STAGE_B, rpLpIndex, 0), 5);
    EXPECT_EQ(collection.GetItemAs(5)->GetVariable(PRESSURE), 0.0);
    EXPECT_EQ(collection.SetStageMeanValues({PRESSURE}, &STAGE_B, rpLpIndex, 0), 5);
    EXPECT_EQ(collection.GetItemAs(5)->GetVariable(PRESSURE), 0.0);
    EXPECT_EQ(collection.MatchStageEfforts({VOLUME}, &STAGE_B, rpLpIndex, 0), 5);
    EXPECT_EQ(VolumeAt(collection, 5), 6.0);
}

TEST(QVXTypedEffortsCollection, StageMeanWithoutBestOfEffortOrVariablesWritesNothing)
{
    TypedCollection collection = CollectionOf<TypedCollection>(
        {Effort(MEASURED, STAGE_A, 1, true, 2.0), Effort(MEASURED, STAGE_A, 2, true, 4.0)});
    collection.GetItemAs(1)->SetEffortRpLp(1);
    int rpLpIndex = 7;
    // There is no best-of effort to write, so the result is -1, yet the search still reports the
    // RpLp effort at index 1.
    EXPECT_EQ(collection.SetStageMeanValues({VOLUME}, &STAGE_A, rpLpIndex, 0), -1);
    EXPECT_EQ(rpLpIndex, 1);
    EXPECT_FALSE(collection.IsModified());

    TypedCollection withBestOf = TwoStages();
    // An empty variable list also returns -1, although stage A has a best-of effort here.
    EXPECT_EQ(withBestOf.SetStageMeanValues({}, &STAGE_A, rpLpIndex, 0), -1);
    EXPECT_EQ(rpLpIndex, -1);
    EXPECT_FALSE(withBestOf.IsModified());
}

TEST(QVXTypedEffortsCollection, StageMeanCountsOnlyEffortsSelectedWithTheFlagIndexBeforeTheBestOf)
{
    TypedCollection collection = TwoStages();
    collection.GetItemAs(2)->SetSelected(false, 0);
    // A later effort of the stage, after its best-of effort, does not count.
    collection.SetCurrentIndex(4);
    collection.Insert(Effort(MEASURED, STAGE_A, 5, true, 100.0));
    int rpLpIndex = -1;
    // Effort 2 is deselected, effort 1 is zero and the inserted effort sits at index 4, behind the
    // best-of. That leaves 2.0 alone; counting the inserted 100.0 would give 51.0.
    EXPECT_EQ(collection.SetStageMeanValues({VOLUME}, &STAGE_A, rpLpIndex, 0), 3);
    EXPECT_EQ(VolumeAt(collection, 3), 2.0);
}

TEST(QVXTypedEffortsCollection, SelectionChangeRecomputesTheStagesBestOf)
{
    TypedCollection collection = TwoStages();
    int artificialIndex = -1;
    // Selected efforts 1 and 2 remain with volumes 0.0 and 4.0. The zero is skipped, so the
    // best-of becomes 4.0, and stage A alone is recalculated.
    collection.SetEffortSelected(0, artificialIndex, false, nullptr, 0);
    EXPECT_FALSE(collection.GetItemAs(0)->IsSelected(0));
    EXPECT_EQ(artificialIndex, 3);
    EXPECT_EQ(VolumeAt(collection, 3), 4.0);
    EXPECT_EQ(collection.calculatedStages, (std::vector<int>{1}));

    // A designated effort can be deselected here, unlike in the base.
    collection.GetItemAs(2)->SetEffortTypeID(PRE);
    collection.SetEffortSelected(2, artificialIndex, false, nullptr, 0);
    EXPECT_FALSE(collection.GetItemAs(2)->IsSelected(0));
    // The one effort still selected has volume 0.0, so nothing counts and the best-of is written
    // back to 0.0 instead of keeping the old 4.0.
    EXPECT_EQ(VolumeAt(collection, 3), 0.0);
}

TEST(QVXTypedEffortsCollection, RpLpEffortStaysSelected)
{
    TypedCollection collection = TwoStages();
    int otherIndex = -1;
    int artificialIndex = -1;
    collection.SetEffortRpLp(2, otherIndex, artificialIndex, 1, nullptr);
    // Cleared so that the check below sees just what the refused deselection does.
    collection.calculatedStages.clear();
    collection.SetEffortSelected(2, artificialIndex, false, nullptr, 0);
    EXPECT_TRUE(collection.GetItemAs(2)->IsSelected(0));
    EXPECT_TRUE(collection.calculatedStages.empty());

    // An effort without the flag can still be deselected. Effort 2 stays in, so the mean moves
    // from 3.0 to 4.0.
    collection.SetEffortSelected(0, artificialIndex, false, nullptr, 0);
    EXPECT_EQ(VolumeAt(collection, 3), 4.0);
}

TEST(QVXTypedEffortsCollection, RpLpMovesWithinTheStageAndSelects)
{
    TypedCollection collection = TwoStages();
    collection.GetItemAs(0)->SetEffortRpLp(1);
    collection.GetItemAs(4)->SetEffortRpLp(1);
    collection.GetItemAs(2)->SetSelected(false, 0);
    int otherIndex = 7;
    int artificialIndex = -1;
    // Value 1 is exclusive within a stage: effort 0 loses it and is returned in otherIndex, while
    // effort 4 in stage B keeps its own. Effort 2 also becomes selected again, which brings the
    // mean back to (2.0 + 4.0) / 2 = 3.0.
    collection.SetEffortRpLp(2, otherIndex, artificialIndex, 1, nullptr);
    EXPECT_EQ(otherIndex, 0);
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortRpLp(), 0);
    EXPECT_TRUE(collection.GetItemAs(0)->IsModified());
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortRpLp(), 1);
    EXPECT_TRUE(collection.GetItemAs(2)->IsSelected(0));
    EXPECT_EQ(collection.GetItemAs(4)->GetEffortRpLp(), 1);
    EXPECT_EQ(artificialIndex, 3);
    EXPECT_EQ(VolumeAt(collection, 3), 3.0);

    // Another value sets the flag without taking it from the others.
    collection.SetEffortRpLp(1, otherIndex, artificialIndex, 2, nullptr);
    EXPECT_EQ(otherIndex, -1);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortRpLp(), 2);
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortRpLp(), 1);
    // Value 0 clears it and leaves the selection.
    collection.SetEffortRpLp(1, otherIndex, artificialIndex, 0, nullptr);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortRpLp(), 0);
    EXPECT_TRUE(collection.GetItemAs(1)->IsSelected(0));
}

TEST(QVXTypedEffortsCollection, ArtificialEffortOnlyLosesItsRpLpFlag)
{
    TypedCollection collection = TwoStages();
    collection.GetItemAs(3)->SetEffortRpLp(1);
    collection.GetItemAs(0)->SetEffortRpLp(1);
    int otherIndex = 7;
    int artificialIndex = 7;
    // Asking for value 1 on a best-of effort clears its flag instead. The call returns before the
    // stage is recalculated: artificialIndex keeps its 7 and effort 0 keeps its flag.
    collection.SetEffortRpLp(3, otherIndex, artificialIndex, 1, nullptr);
    EXPECT_EQ(collection.GetItemAs(3)->GetEffortRpLp(), 0);
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortRpLp(), 1);
    EXPECT_FALSE(collection.GetItemAs(3)->IsSelected(0));
    EXPECT_EQ(artificialIndex, 7);
    EXPECT_TRUE(collection.calculatedStages.empty());
}

TEST(QVXTypedEffortsCollection, KindChangeRestoresArtificialKindAndDeselects)
{
    // 0 predicted row, 1 best-of A with kind 2, 2 measured A, 3 Pre B (not
    // artificial), 4 measured B.
    TypedCollection collection =
        CollectionOf<TypedCollection>({Effort(PREDICTED, QVXPFProtocolStage(), 0, false),
                                       BestOf(STAGE_A, 1, PRE), Effort(MEASURED, STAGE_A, 2, true, 2.0),
                                       Effort(PRE, STAGE_B, 3, true), Effort(MEASURED, STAGE_B, 4, true)});
    int first = 7;
    int second = 7;
    // A designated kind has one holder across the whole collection, so both earlier holders lose
    // it, whatever their stage. The best-of at 1 goes back to the stage kind and the effort at 3
    // to measured; first and second return these two indexes.
    collection.SetEffortType(4, PRE, first, second, nullptr);
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{PREDICTED, STAGE, MEASURED, MEASURED, PRE}));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
    EXPECT_FALSE(collection.GetItemAs(4)->IsSelected(0));
    EXPECT_TRUE(collection.GetItemAs(4)->IsModified());
}

TEST(QVXTypedEffortsCollection, DeletingKeepsABestOfOnlyAfterASelectedEffort)
{
    TypedCollection collection = CollectionOf<TypedCollection>(
        {Effort(PREDICTED, QVXPFProtocolStage(), 0, false), Effort(MEASURED, STAGE_A, 1, true),
         Effort(MEASURED, STAGE_A, 2, false), BestOf(STAGE_A, 3), Effort(MEASURED, STAGE_B, 4, false),
         BestOf(STAGE_B, 5)});
    // The predicted row survives although it is not selected. Stage A keeps effort 1 and its
    // best-of, while stage B loses its only measured effort and therefore its best-of too.
    collection.DeleteUnselectedEfforts();
    ASSERT_EQ(KindsOf(collection), (std::vector<int>{PREDICTED, MEASURED, STAGE}));
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 1, 0));
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortArtificial(), 1);
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 3, 0));
}

TEST(QVXTypedEffortsCollection, StageAssignmentRenewsRpLpAndBestOfEfforts)
{
    // Both efforts of stage A claim RpLp; assignment leaves it with the
    // first and recomputes the best-of effort from the new selections.
    TypedCollection collection =
        CollectionOf<TypedCollection>({Effort(MEASURED, STAGE_C, 1, true, 2.0),
                                       Effort(MEASURED, STAGE_C, 2, false, 4.0), BestOf(STAGE_C, 3)});
    collection.GetItemAs(0)->SetEffortRpLp(1);
    collection.GetItemAs(1)->SetEffortRpLp(1);
    const std::vector<QVXPFProtocolStage> protocol = {STAGE_A, STAGE_B};
    const std::vector<QVXVisitLogEntry> log = {
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Baseline", 0)};
    // The log entry at minute 0 precedes the efforts, so they move from stage C to stage A. Effort
    // 1 is not selected, which leaves the best-of volume at 2.0 rather than 3.0.
    EXPECT_TRUE(collection.AssignEffortsToStages(nullptr, protocol, log));
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortRpLp(), 1);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortRpLp(), 0);
    EXPECT_TRUE(collection.GetItemAs(2)->GetProtocolStage().IsSameStage(STAGE_A));
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortTypeID(), STAGE);
    EXPECT_EQ(VolumeAt(collection, 2), 2.0);

    TypedCollection failing = collection;
    const std::vector<QVXVisitLogEntry> badLog = {
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Dose 7", 0)};
    failing.GetItemAs(1)->SetEffortRpLp(1);
    QVXCapturedReports reports;
    EXPECT_FALSE(failing.AssignEffortsToStages(nullptr, protocol, badLog));
    // An unknown stage label makes the assignment fail before duplicate RpLp flags are removed, so
    // the second flag in the stage is still there.
    EXPECT_EQ(failing.GetItemAs(1)->GetEffortRpLp(), 1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Could not find stage label Dose 7."}));
}

TEST(QVXTypedEffortsCollection, CrossTestStepRecalculatesBestOfEffortsInstead)
{
    TypedCollection collection = TwoStages();
    collection.GetItemAs(4)->SetVariable(VOLUME, 8.0);
    // The result counts all six efforts, including the two best-of efforts that do not run the
    // step themselves.
    EXPECT_EQ(collection.ComputeCrossTestVariables(nullptr), 6);
    std::vector<std::string> steps;
    for (const TestEffort& effort : collection.GetItems())
        steps.push_back(effort.steps);
    EXPECT_EQ(steps, (std::vector<std::string>{"C", "C", "C", "", "C", ""}));
    EXPECT_EQ(collection.calculatedStages, (std::vector<int>{1, 2}));
    // Effort 4 is the only measured effort of stage B, so its new volume of 8.0 passes straight
    // into the best-of.
    EXPECT_EQ(VolumeAt(collection, 5), 8.0);
    EXPECT_TRUE(collection.IsModified());
}

TEST(QVXTypedEffortsCollection, FlowsAtVolumesThenRenewTheBestOfEfforts)
{
    TypedCollection collection = TwoStages();
    collection.GetItemAs(0)->SetVariable(VOLUME, 6.0);
    EXPECT_EQ(collection.ComputeFlowsAtVolumes(false, nullptr), 6);
    EXPECT_EQ(collection.GetItemAs(0)->steps, "f");
    EXPECT_EQ(collection.GetItemAs(3)->steps, "");
    // Effort 0 now has 6.0, so the mean for stage A is (6.0 + 4.0) / 2 = 5.0, again without the
    // zero of effort 1.
    EXPECT_EQ(VolumeAt(collection, 3), 5.0);
    EXPECT_EQ(VolumeAt(collection, 5), 6.0);

    TypedCollection empty;
    EXPECT_EQ(empty.ComputeFlowsAtVolumes(true, nullptr), 0);
    EXPECT_EQ(empty.ComputeCrossTestVariables(nullptr), 0);
}

TEST(QVXTypedEffortsCollection, BestOfEffortsAreInsertedThenFollowSelection)
{
    TypedCollection collection = CollectionOf<TypedCollection>(
        {Effort(MEASURED, STAGE_A, 1, true, 2.0), Effort(MEASURED, STAGE_A, 2, true, 4.0),
         Effort(MEASURED, STAGE_B, 3, true, 5.0), Effort(MEASURED, STAGE_B, 4, true, 7.0)});
    // One best-of goes in after the last effort of each stage and is filled at once: (2.0 + 4.0) /
    // 2 = 3.0 and (5.0 + 7.0) / 2 = 6.0.
    collection.InsertArtificialEfforts(nullptr);
    ASSERT_EQ(KindsOf(collection), (std::vector<int>{MEASURED, MEASURED, STAGE, MEASURED, MEASURED, STAGE}));
    EXPECT_EQ(VolumeAt(collection, 2), 3.0);
    EXPECT_EQ(VolumeAt(collection, 5), 6.0);

    int artificialIndex = -1;
    // The first inserted best-of shifted stage B by one, so index 4 is the effort with 7.0.
    // Without it the stage B mean is 5.0, and stage A is untouched.
    collection.SetEffortSelected(4, artificialIndex, false, nullptr, 0);
    EXPECT_EQ(artificialIndex, 5);
    EXPECT_EQ(VolumeAt(collection, 5), 5.0);
    EXPECT_EQ(VolumeAt(collection, 2), 3.0);
}

TEST(QVXTypedEffortsCollection, OperationsOnAMissingEffortReportAndChangeNothing)
{
    TypedCollection collection = TwoStages();
    QVXCapturedReports reports;
    int first = 7;
    int second = 7;
    int artificialIndex = 7;
    collection.SetEffortSelected(9, artificialIndex, true, nullptr, 0);
    collection.SetEffortType(9, PRE, first, second, nullptr);
    collection.SetEffortRpLp(9, first, artificialIndex, 1, nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid Test effort index: 9.", "Invalid Test effort index: 9.",
                                        "Invalid Test effort index: 9."}));
    // The index outputs are reset even when the effort does not exist, so callers do not keep
    // stale values such as the 7 set above.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_FALSE(collection.IsModified());
}
