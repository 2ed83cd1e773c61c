/*
 * Exercises the effort collection through small test collections: placeholder rows, kinds and
 * selection, stage assignment from the visit log, best-of efforts, look-ups, filters and copying.
 * Most tests build a list of rows, call one operation and compare the resulting kinds in order,
 * because the position of a row carries meaning. Much of the behaviour hangs on the first
 * evaluated effort: rows of other kinds ahead of it are passed over by stage assignment and by
 * some look-ups. A best-of effort is tied to a run of neighbouring efforts of one stage, so the
 * order of the rows decides how many there are. Reports are captured to tell a refused call from
 * one that quietly does nothing.
 */
#include "QVXPFEffortsCollection.h"

#include "QVXTestEfforts.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testefforts;

namespace
{
// Short names, because the expected results below are lists with one kind per row.
constexpr uint8_t MEASURED = QVXPFEffort::KindMeasured;
constexpr uint8_t PREDICTED = QVXPFEffort::KindPredicted;
constexpr uint8_t PRE = QVXPFEffort::KindPre;
constexpr uint8_t POST = QVXPFEffort::KindPost;
constexpr uint8_t CHALLENGE = QVXPFEffort::KindChallenge;
constexpr uint8_t SD = QVXPFEffort::KindSD;
constexpr uint8_t STAGE = QVXPFEffort::KindStage;

// A collection that leaves the item look-ups to the base.
class BareCollection : public QVXPFEffortsCollection
{
};

// Such a row has an empty stage and is not selected, unlike the rows made by Effort, which name
// both.
TestEffort Row(uint8_t kind, const QVXOleDateTime& time)
{
    TestEffort row;
    row.SetEffortTypeID(kind);
    row.SetEffortTime(time);
    return row;
}

// The entries fall on the same day and hour as the times of the test efforts, so a minute here
// compares directly with the minute given to Effort.
QVXVisitLogEntry LogEntry(int32_t type, const std::string& text, int minute)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetText(text);
    entry.SetTime(QVXOleDateTime(2024, 3, 1, 10, minute, 0));
    return entry;
}

// The log entries find their stage in this list by label: \"Baseline\" is STAGE_A and \"Dose 1\"
// is STAGE_B.
const std::vector<QVXPFProtocolStage> PROTOCOL = {STAGE_A, STAGE_B, STAGE_C};
} // namespace

TEST(QVXPFEffortsCollection, ClearedCollectionHasStateOneNoFiltersAndValidates)
{
    PlainCollection collection = CollectionOf<PlainCollection>({Effort(MEASURED, STAGE_A, 1, true)});
    // With all nine filters on, any row passes. The predicted row appended after Clear must then
    // be filtered out, which shows that Clear switched the filters off.
    collection.SetEffortFilter(1, 1, 1, 1, 1, 1, 1, 1, 1);
    collection.SetCurrentIndex(0);
    collection.Clear();
    EXPECT_EQ(collection.GetStateFlag(), 1);
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_EQ(collection.GetCurrentIndex(), -1);

    collection.Append(Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0)));
    EXPECT_EQ(collection.GetFilteredEffortCount(), 0);
    QVXValidationError error;
    EXPECT_TRUE(collection.Validate(error));
}

TEST(QVXPFEffortsCollection, ItemLookUpsAnswerEffortsAndNameTheTestsItems)
{
    TypedCollection collection = CollectionOf<TypedCollection>({Effort(MEASURED, STAGE_A, 1, true, 2.5)});
    QVXPFEffortsCollection& base = collection;
    QVXPFEffort* effort = base.GetItem(0);
    ASSERT_NE(effort, nullptr);
    EXPECT_EQ(effort->GetVariable(VOLUME), 2.5);

    QVXCapturedReports reports;
    // Index 1 is one past the only effort, and the current index of -1 is handled the same way: a
    // report and nullptr. The report names the test through the derived collection although the
    // call goes through the base.
    EXPECT_EQ(base.GetItem(1), nullptr);
    EXPECT_EQ(base.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid Test effort index: 1.",
                                                            "Invalid current Test effort index: -1."}));
}

TEST(QVXPFEffortsCollection, BaseItemLookUpsReportThatTheyShouldNotRun)
{
    BareCollection collection;
    QVXCapturedReports reports;
    // A derived collection that forgets its own look-ups gets nullptr and one report per call,
    // even for index 0 of an empty collection.
    EXPECT_EQ(collection.GetItem(0), nullptr);
    EXPECT_EQ(collection.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Should never get here.", "Should never get here."}));
}

TEST(QVXPFEffortsCollection, EmptyCollectionAnswersNeutrallyAndChangesNothing)
{
    PlainCollection collection;
    // No protocol stage is called \"Nowhere\", yet no report is expected: with no effort to
    // assign, the call succeeds without complaining about the label.
    const std::vector<QVXVisitLogEntry> log = {
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Nowhere", 0)};
    QVXCapturedReports reports;
    EXPECT_TRUE(collection.AssignEffortsToStages(nullptr, PROTOCOL, log));
    // The result is 0 for an empty collection, while rows without an evaluated effort give -1, as
    // the next test shows.
    EXPECT_EQ(collection.ComputeCrossTestVariables(nullptr), 0);
    EXPECT_EQ(collection.LookupCrossTestVariables(nullptr), 0);
    EXPECT_EQ(collection.ComputeFlowsAtVolumes(true, nullptr), 0);
    EXPECT_FALSE(collection.HasUnselectedStage());
    EXPECT_FALSE(collection.IsLastEffortArtificial());
    EXPECT_EQ(collection.GetFirstEvaluatedEffortIndex(), -1);
    const TestEffort reference = Effort(MEASURED, STAGE_A, 1, true);
    for (int mode : {0, 1, 2})
        EXPECT_EQ(collection.FindMatchingEffort(&reference, mode), nullptr);
    collection.InsertArtificialEfforts(nullptr);
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_FALSE(collection.IsModified());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXPFEffortsCollection, PredictedAndSDRowsAloneHoldNothingToEvaluate)
{
    PlainCollection collection;
    collection.InsertEmptySDEffort();
    // Inserting the rows may mark them as modified, so the flags are cleared first; the last check
    // then speaks for the calls in between.
    collection.ClearModifiedFlags();
    EXPECT_FALSE(collection.HasUnselectedStage());
    EXPECT_EQ(collection.GetKind2Effort(), nullptr);
    collection.InsertArtificialEfforts(nullptr);
    // Both rows are still alone: with no evaluated effort there is no stage run that could get a
    // best-of effort.
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.ComputeCrossTestVariables(nullptr), -1);
    EXPECT_EQ(collection.ComputeFlowsAtVolumes(false, nullptr), -1);
    EXPECT_FALSE(collection.IsModified());
}

TEST(QVXPFEffortsCollection, SDRowOnEmptyCollectionBringsThePredictedRowFirst)
{
    PlainCollection collection;
    collection.SetCurrentIndex(-1);
    collection.InsertEmptySDEffort();
    // One call adds two rows, since the predicted row has to be there before the SD row can stand
    // behind it.
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{PREDICTED, SD}));
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortTime(), QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(1805, 1, 1, 0, 0, 0));
    // Inserting rows does not make one of them current when there was no current effort before.
    EXPECT_EQ(collection.GetCurrentIndex(), -1);
    EXPECT_EQ(collection.GetPredEffort(), collection.GetItem(0));
    EXPECT_EQ(collection.GetSDEffort(), collection.GetItem(1));

    // With a predicted row in place only the SD row is added, behind it.
    PlainCollection withRow = CollectionOf<PlainCollection>({Effort(MEASURED, STAGE_A, 1, true)});
    withRow.InsertEmptyPredEffort();
    withRow.SetCurrentIndex(2);
    withRow.InsertEmptySDEffort();
    EXPECT_EQ(KindsOf(withRow), (std::vector<int>{PREDICTED, SD, MEASURED}));
    // Index 2 is the measured effort's place once both rows stand in front of it.
    EXPECT_EQ(withRow.GetCurrentIndex(), 2);
}

TEST(QVXPFEffortsCollection, KindLookUpsSkipTheRowsBeforeTheFirstEvaluatedEffort)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PRE, QVXOleDateTime(1801, 1, 1, 0, 0, 0)), Row(PREDICTED, QVXOleDateTime()),
         Row(QVXPFEffort::KindReference7, QVXOleDateTime()), Effort(MEASURED, STAGE_A, 1, true),
         Effort(POST, STAGE_A, 2, true), Row(QVXPFEffort::KindReference6, QVXOleDateTime()),
         Effort(CHALLENGE, STAGE_B, 3, true), Effort(PRE, STAGE_B, 4, true)});
    // The Pre row at 0 is itself evaluated; the getters from the first
    // evaluated effort on see it, the row getters scan from 0.
    EXPECT_EQ(collection.GetFirstEvaluatedEffortIndex(), 0);
    EXPECT_EQ(collection.GetKind2Effort(), collection.GetItem(0));
    // Changing row 0 to a kind that is not evaluated moves the start of the search to row 3. The
    // look-up for kind 2 then finds row 7 instead of row 0.
    collection.GetItemAs(0)->SetEffortTypeID(SD);
    EXPECT_EQ(collection.GetFirstEvaluatedEffortIndex(), 3);
    EXPECT_EQ(collection.GetKind2Effort(), collection.GetItem(7));
    EXPECT_EQ(collection.GetKind3Effort(), collection.GetItem(4));
    EXPECT_EQ(collection.GetKind4Effort(), collection.GetItem(6));
    // Rows 0, 1 and 2 lie before the first evaluated effort at 3 and are still found, because
    // these getters do not start there.
    EXPECT_EQ(collection.GetPredEffort(), collection.GetItem(1));
    EXPECT_EQ(collection.GetSDEffort(), collection.GetItem(0));
    EXPECT_EQ(collection.GetKind6Effort(), collection.GetItem(5));
    EXPECT_EQ(collection.GetKind7Effort(), collection.GetItem(2));
}

TEST(QVXPFEffortsCollection, KindIsUniqueAndOneDesignationPerStage)
{
    // 0 pre A, 1 measured A, 2 post A, 3 stage B (artificial), 4 measured B
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Effort(PRE, STAGE_A, 1, true), Effort(MEASURED, STAGE_A, 2, false), Effort(POST, STAGE_A, 3, true),
         BestOf(STAGE_B, 4), Effort(MEASURED, STAGE_B, 5, false)});
    // The 7 is no valid result here, so the checks show that both outputs are written even when
    // nothing is to be named.
    int first = 7;
    int second = 7;
    // Kind 2 moves from effort 0 to effort 4; effort 3 of stage B loses its
    // designation.
    collection.SetEffortType(4, PRE, first, second, nullptr);
    // Effort 0 gives up Pre because the kind may be held once, effort 3 gives up its kind because
    // stage B may have one designation. Post on effort 2 is untouched, being another kind in
    // another stage.
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{MEASURED, MEASURED, POST, MEASURED, PRE}));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    // Effort 4 was built unselected: giving it a designation selects it too.
    EXPECT_TRUE(collection.GetItemAs(4)->IsSelected(0));
    EXPECT_TRUE(collection.GetItemAs(4)->IsModified());
    EXPECT_TRUE(collection.GetItemAs(0)->IsModified());

    // Kind 8 may be held by efforts of different stages.
    collection.SetEffortType(3, STAGE, first, second, nullptr);
    // Effort 3 keeps kind 8 although effort 1 now has it too, but Post on effort 2 goes, as it
    // shares stage A. That single loser is reported in first and second becomes -1, so the outputs
    // are filled in turn and have no fixed role.
    collection.SetEffortType(1, STAGE, first, second, nullptr);
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{MEASURED, STAGE, MEASURED, STAGE, MEASURED}));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, -1);

    // Kind 0 only takes the designation away.
    collection.SetEffortType(1, MEASURED, first, second, nullptr);
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{MEASURED, MEASURED, MEASURED, STAGE, MEASURED}));
    // No other effort lost its kind, so first is -1; the effort that was passed in is not
    // reported.
    EXPECT_EQ(first, -1);
}

TEST(QVXPFEffortsCollection, BaseSelectionNeverDeselectsADesignatedEffort)
{
    PlainCollection collection =
        CollectionOf<PlainCollection>({Effort(PRE, STAGE_A, 1, true), Effort(MEASURED, STAGE_A, 2, true)});
    int changed = 5;
    // The request is dropped without a trace: the effort stays selected and is not marked as
    // modified.
    collection.SetEffortSelected(0, changed, false, nullptr, 0);
    EXPECT_TRUE(collection.GetItemAs(0)->IsSelected(0));
    EXPECT_FALSE(collection.GetItemAs(0)->IsModified());
    collection.SetEffortSelected(1, changed, false, nullptr, 0);
    EXPECT_FALSE(collection.GetItemAs(1)->IsSelected(0));
    EXPECT_TRUE(collection.GetItemAs(1)->IsModified());
    // The base leaves the output argument as it was, so a caller has to give it a value before the
    // call.
    EXPECT_EQ(changed, 5);
}

TEST(QVXPFEffortsCollection, StageEntriesAssignStagesAndCumulativeDoses)
{
    // A at 10:00; test at 10:05; B at 10:10; test at 10:15.
    const std::vector<QVXVisitLogEntry> log = {
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Baseline", 0),
        LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_P100", 5),
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Dose 1", 10),
        LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_P100", 15)};
    // The efforts start out in STAGE_C, which the log does not mention, so a stage of A or B can
    // only come from the assignment. The effort at 10:16 has no entry of its own and still falls
    // under the stage started at 10:10.
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0)), Effort(MEASURED, STAGE_C, 5, true),
         Effort(MEASURED, STAGE_C, 15, true), Effort(PRE, STAGE_C, 16, false)});
    EXPECT_TRUE(collection.AssignEffortsToStages(nullptr, PROTOCOL, log));
    EXPECT_TRUE(collection.IsModified());
    struct Expected
    {
        int index;
        const QVXPFProtocolStage& stage;
        double CDUs;
    };
    // The dose adds up over the stages started so far: 1.0 after STAGE_A, and 2.0 once STAGE_B has
    // been started as well.
    for (const Expected& expected :
         {Expected{1, STAGE_A, 1.0}, Expected{2, STAGE_B, 2.0}, Expected{3, STAGE_B, 2.0}})
    {
        EXPECT_TRUE(collection.GetItemAs(expected.index)->GetProtocolStage().IsSameStage(expected.stage))
            << expected.index;
        EXPECT_EQ(collection.GetItemAs(expected.index)->GetEffortCDUs(), expected.CDUs) << expected.index;
    }
    // The predicted row comes before the first evaluated effort and keeps
    // its empty stage; the Pre effort was selected again by its kind.
    EXPECT_TRUE(collection.GetItemAs(0)->GetProtocolStage().GetLabel().empty());
    EXPECT_TRUE(collection.GetItemAs(3)->IsSelected(0));
}

TEST(QVXPFEffortsCollection, UnknownStageLabelIsReportedAndKeepsEarlierAssignments)
{
    // The entries are worked through in order. The effort at 10:15 gets STAGE_A from the first
    // one, and the unknown label then ends the call with false; nothing is rolled back to STAGE_C.
    const std::vector<QVXVisitLogEntry> log = {
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Baseline", 0),
        LogEntry(QVXVisitLogEntry::TestEffortMade, "IDS_P100", 5),
        LogEntry(QVXVisitLogEntry::ProtocolStageStarted, "Dose 9", 10)};
    PlainCollection collection = CollectionOf<PlainCollection>({Effort(MEASURED, STAGE_C, 15, true)});
    QVXCapturedReports reports;
    EXPECT_FALSE(collection.AssignEffortsToStages(nullptr, PROTOCOL, log));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Could not find stage label Dose 9."}));
    EXPECT_TRUE(collection.GetItemAs(0)->GetProtocolStage().IsSameStage(STAGE_A));
}

TEST(QVXPFEffortsCollection, ArtificialEffortFollowsEachRunOfAStage)
{
    // After the selection flag come volume, pressure and seconds, so the second effort of stage A
    // was made at 10:02:59. The last effort of stage B is not selected.
    TypedCollection collection = CollectionOf<TypedCollection>(
        {Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0)), Effort(MEASURED, STAGE_A, 1, true, 2.0, 5.0),
         Effort(MEASURED, STAGE_A, 2, true, 4.0, 3.0, 59), Effort(MEASURED, STAGE_B, 3, true, 6.0),
         Effort(MEASURED, STAGE_B, 4, false, 9.0)});
    // The doses sit on the last effort of each run, which is where the best-of effort's dose is
    // expected to come from.
    collection.GetItemAs(2)->SetEffortCDUs(1.0);
    collection.GetItemAs(4)->SetEffortCDUs(2.0);
    collection.InsertArtificialEfforts(nullptr);

    ASSERT_EQ(KindsOf(collection),
              (std::vector<int>{PREDICTED, MEASURED, MEASURED, STAGE, MEASURED, MEASURED, STAGE}));
    // The calculation ran once for each run, here recorded by stage index, in the order of the
    // rows.
    EXPECT_EQ(collection.calculatedStages, (std::vector<int>{1, 2}));
    struct Expected
    {
        int index;
        const QVXPFProtocolStage& stage;
        QVXOleDateTime time;
        double CDUs;
        double volume;
        double pressure;
    };
    // For stage A the volume is the mean (2.0 + 4.0) / 2 = 3.0 and the pressure the lower of 5.0
    // and 3.0. Stage B has the volume 6.0 because the unselected 9.0 does not count. The times are
    // one second after the run's last effort, selected or not: 10:02:59 gives 10:03:00 and
    // 10:04:00 gives 10:04:01.
    for (const Expected& expected :
         {Expected{3, STAGE_A, QVXOleDateTime(2024, 3, 1, 10, 3, 0), 1.0, 3.0, 3.0},
          Expected{6, STAGE_B, QVXOleDateTime(2024, 3, 1, 10, 4, 1), 2.0, 6.0, 0.0}})
    {
        const TestEffort& bestOf = *collection.GetItemAs(expected.index);
        EXPECT_EQ(bestOf.GetEffortArtificial(), 1);
        EXPECT_TRUE(bestOf.GetProtocolStage().IsSameStage(expected.stage));
        EXPECT_EQ(bestOf.GetEffortTime(), expected.time);
        EXPECT_EQ(bestOf.GetEffortCDUs(), expected.CDUs);
        EXPECT_EQ(bestOf.GetVariable(VOLUME), expected.volume);
        EXPECT_EQ(bestOf.GetVariable(PRESSURE), expected.pressure);
        EXPECT_EQ(bestOf.GetTestType(), PF_TEST_TYPE_P100);
    }
}

TEST(QVXPFEffortsCollection, ArtificialEffortTimeRollsOverToTheNextDay)
{
    TestEffort late = Effort(MEASURED, STAGE_A, 0, true);
    // One second later is another minute, hour, day, month and year, so adding to the seconds
    // field alone would not give a valid time.
    late.SetEffortTime(QVXOleDateTime(2023, 12, 31, 23, 59, 59));
    PlainCollection collection = CollectionOf<PlainCollection>({late});
    collection.InsertArtificialEfforts(nullptr);
    ASSERT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(2024, 1, 1, 0, 0, 0));
}

TEST(QVXPFEffortsCollection, TemplateOfAnotherEffortClassIsRefused)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Effort(MEASURED, STAGE_A, 1, true), Effort(MEASURED, STAGE_B, 2, true)});
    // A plain base effort is not of the class that this collection stores, so it cannot serve as
    // the pattern for new rows.
    QVXPFEffort otherClass;
    QVXCapturedReports reports;
    collection.InsertArtificialEffortsFrom(nullptr, otherClass);
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{MEASURED, MEASURED}));
    // The refusal comes before any stage is calculated, so the collection is left as it was.
    EXPECT_TRUE(collection.calculatedStages.empty());
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid Test effort item."}));
}

TEST(QVXPFEffortsCollection, PlaceholdersAndArtificialEffortsAreRemoved)
{
    const QVXOleDateTime early(1849, 12, 31, 0, 0, 0);
    // The limit itself stays: the Pre row at exactly this time survives, while the challenge row
    // one second earlier is removed.
    const QVXOleDateTime limit(1850, 1, 1, 1, 1, 1);
    const std::vector<TestEffort> efforts = {Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0)),
                                             Row(SD, QVXOleDateTime(1805, 1, 1, 0, 0, 0)),
                                             Row(PRE, early),
                                             Row(POST, early),
                                             Row(CHALLENGE, QVXOleDateTime(1850, 1, 1, 1, 1, 0)),
                                             Row(PRE, limit),
                                             Row(STAGE, early),
                                             Row(PRE, QVXOleDateTime()),
                                             Effort(MEASURED, STAGE_A, 1, true),
                                             BestOf(STAGE_A, 2)};
    PlainCollection placeholders = CollectionOf<PlainCollection>(efforts);
    placeholders.RemovePlaceholderEfforts();
    // Gone are the early Pre and Post rows and the challenge row. The predicted, SD and stage rows
    // stay in spite of their early times, since the time matters for kinds 2, 3 and 4 alone.
    EXPECT_EQ(KindsOf(placeholders), (std::vector<int>{PREDICTED, SD, PRE, STAGE, PRE, MEASURED, STAGE}));
    EXPECT_EQ(placeholders.GetItemAs(2)->GetEffortTime(), limit);

    PlainCollection artificial = CollectionOf<PlainCollection>(efforts);
    artificial.RemoveArtificialEfforts();
    // This call drops the placeholders as well as the best-of effort. The early stage row stays:
    // it has the kind, but its artificial flag was not set, so the kind alone is not enough.
    EXPECT_EQ(KindsOf(artificial), (std::vector<int>{PREDICTED, SD, PRE, STAGE, PRE, MEASURED}));
    EXPECT_TRUE(artificial.IsModified());
}

TEST(QVXPFEffortsCollection, BaseDeletesUnselectedEvaluatedEffortsOnly)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PREDICTED, QVXOleDateTime()), Effort(MEASURED, STAGE_A, 1, false),
         Effort(MEASURED, STAGE_A, 2, true), BestOf(STAGE_A, 3),
         Row(QVXPFEffort::KindReference6, QVXOleDateTime()), Effort(PRE, STAGE_B, 4, false)});
    // A designation does not protect an effort here: the unselected Pre effort goes, and so does
    // the best-of effort. The predicted row and the reference row are not selected either but
    // stay, as their kinds are not evaluated.
    collection.DeleteUnselectedEfforts();
    EXPECT_EQ(KindsOf(collection), (std::vector<int>{PREDICTED, MEASURED, QVXPFEffort::KindReference6}));
}

TEST(QVXPFEffortsCollection, MatchingEffortBySearchMode)
{
    // 0 predicted row, 1 measured A at 10:01, 2 Post C, 3 Pre B,
    // 4 measured C at 10:04; stage indexes A 1, B 2, C 3.
    QVXPFProtocolStage stage5 = Stage("Dose 4", 5, 1, 1.0);
    // Stage index 4 is left free, so a reference with that index has no effort of its own stage.
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0)), Effort(MEASURED, STAGE_A, 1, true),
         Effort(POST, STAGE_C, 2, true), Effort(PRE, STAGE_B, 3, true), Effort(MEASURED, stage5, 4, true)});
    const TestEffort sameTimeStageB = Effort(MEASURED, STAGE_B, 1, true);
    const TestEffort otherTimeStageB = Effort(MEASURED, STAGE_B, 30, true);
    const TestEffort stage4 = Effort(MEASURED, Stage("x", 4, 0, 0.0), 30, true);
    const TestEffort stage0 = Effort(MEASURED, Stage("x", 0, 0, 0.0), 30, true);
    const TestEffort stage1 = Effort(MEASURED, STAGE_A, 30, true);
    TestEffort predicted = Row(PREDICTED, QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    // The predicted reference carries stage B, for which a Pre effort exists. Finding row 0 or
    // nothing then shows that a predicted row is not matched by its stage.
    predicted.SetProtocolStage(STAGE_B);
    TestEffort predictedOtherTime = predicted;
    predictedOtherTime.SetEffortTime(QVXOleDateTime(1802, 1, 1, 0, 0, 0));
    struct Case
    {
        const TestEffort& reference;
        int mode;
        int expected;
    };
    // Mode 0 looks for the same time first, which gives row 1, and falls back on the stage, which
    // gives row 3. Mode 1 goes by the stage and passes over measured efforts, so index 1 finds
    // nothing; mode 7 acts like mode 1. Mode 2 accepts another stage's designated effort: index 4
    // gets row 2 with index 3, and indexes 1 and 0 get row 3 with index 2.
    const Case cases[] = {{sameTimeStageB, 0, 1},
                          {otherTimeStageB, 0, 3},
                          {sameTimeStageB, 1, 3},
                          {sameTimeStageB, 7, 3},
                          {stage1, 1, -1},
                          {sameTimeStageB, 2, 3},
                          {stage4, 2, 2},
                          {stage1, 2, 3},
                          {stage0, 2, 3},
                          {predicted, 0, 0},
                          {predicted, 1, 0},
                          {predicted, 2, -1},
                          {predictedOtherTime, 0, -1}};
    for (const Case& test : cases)
    {
        const QVXPFEffort* found = collection.FindMatchingEffort(&test.reference, test.mode);
        const QVXPFEffort* expected = test.expected < 0 ? nullptr : collection.GetItem(test.expected);
        EXPECT_EQ(found, expected) << "stage " << int(test.reference.GetProtocolStage().GetIndex())
                                   << " mode " << test.mode;
        // Both calls must answer the same effort, nullptr included.
        EXPECT_EQ(collection.GetStageBestValues(&test.reference, test.mode), found);
    }
}

TEST(QVXPFEffortsCollection, UnselectedStageIsARunWithoutSelection)
{
    struct Case
    {
        std::vector<bool> selected;
        bool expected;
    };
    // Runs: A A | B | A; the last A is a run of its own.
    for (const Case& test : {Case{{true, false, true, true}, false}, Case{{false, false, true, true}, true},
                             Case{{false, true, false, true}, true}, Case{{true, true, true, false}, true}})
    {
        // The predicted row is unselected in every case, also in the first, which expects false,
        // so it does not count as a run. In the last case the selected efforts of the first A run
        // do not help the second A run.
        PlainCollection collection = CollectionOf<PlainCollection>(
            {Row(PREDICTED, QVXOleDateTime()), Effort(MEASURED, STAGE_A, 1, test.selected[0]),
             Effort(MEASURED, STAGE_A, 2, test.selected[1]), Effort(MEASURED, STAGE_B, 3, test.selected[2]),
             Effort(MEASURED, STAGE_A, 4, test.selected[3])});
        EXPECT_EQ(collection.HasUnselectedStage(), test.expected);
    }
}

TEST(QVXPFEffortsCollection, StageValuesOverTheStagesEfforts)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Effort(MEASURED, STAGE_B, 1, true, 9.0), Effort(MEASURED, STAGE_A, 2, true, 2.0),
         Effort(MEASURED, STAGE_A, 3, false, 7.0), Effort(MEASURED, STAGE_A, 4, true, 5.0),
         Effort(MEASURED, STAGE_A, 5, true, 5.0)});
    EXPECT_EQ(collection.GetStageMinValue(&STAGE_A, VOLUME), 2.0);
    // The 7.0 of the unselected effort and the 9.0 of stage B are left out, so the largest value
    // is 5.0.
    EXPECT_EQ(collection.GetStageMaxValue(&STAGE_A, VOLUME), 5.0);
    // Without a selected effort in the stage the start values of the search come back, so a caller
    // has to recognise 99999.0 and -99999.0 as no value.
    EXPECT_EQ(collection.GetStageMinValue(&STAGE_C, VOLUME), 99999.0);
    EXPECT_EQ(collection.GetStageMaxValue(&STAGE_C, VOLUME), -99999.0);
    // Selection does not matter for the best effort; the first of equal
    // values wins, and 0 when no value is above 0.0.
    EXPECT_EQ(collection.GetBestEffortIndexForStage(&STAGE_A, VOLUME), 2);
    // Effort 0 belongs to stage B, so an answer of 0 does not prove that a best effort of the
    // given stage was found.
    EXPECT_EQ(collection.GetBestEffortIndexForStage(&STAGE_A, PRESSURE), 0);

    QVXCapturedReports reports;
    // A null stage is reported and answered with nullptr, whereas a stage that merely has no
    // best-of effort is not an error.
    EXPECT_EQ(collection.GetStageEffort(nullptr), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Stage not initialized."}));
}

TEST(QVXPFEffortsCollection, StageEffortIsTheStagesFirstArtificialEffort)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Effort(MEASURED, STAGE_A, 1, true), BestOf(STAGE_A, 2), BestOf(STAGE_B, 3), BestOf(STAGE_A, 4)});
    // Row 0 is in the same stage but is a measured effort, and row 3 is a later best-of effort of
    // stage A; the first artificial one wins.
    EXPECT_EQ(collection.GetStageEffort(&STAGE_A), collection.GetItem(1));
    EXPECT_EQ(collection.GetStageEffort(&STAGE_C), nullptr);
    // Label and index are still those of STAGE_B, yet another key makes it a different stage.
    QVXPFProtocolStage otherKey = STAGE_B;
    otherKey.GetKey().SetKey(3);
    EXPECT_EQ(collection.GetStageEffort(&otherKey), nullptr);
    EXPECT_TRUE(collection.IsLastEffortArtificial());
}

TEST(QVXPFEffortsCollection, RecalculationsReachTheEvaluatedKinds)
{
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PREDICTED, QVXOleDateTime()), Row(SD, QVXOleDateTime()), Effort(MEASURED, STAGE_A, 1, true),
         Effort(PRE, STAGE_A, 2, true), BestOf(STAGE_A, 3),
         Row(QVXPFEffort::KindReference6, QVXOleDateTime())});
    // The results are the number of rows, 6, not the number of efforts that were recalculated,
    // which is 3.
    EXPECT_EQ(collection.LookupCrossTestVariables(nullptr), 6);
    EXPECT_EQ(collection.ComputeCrossTestVariables(nullptr), 6);
    EXPECT_EQ(collection.ComputeFlowsAtVolumes(true, nullptr), 6);
    std::vector<std::string> steps;
    for (const TestEffort& effort : collection.GetItems())
        steps.push_back(effort.steps);
    // Each letter is a call that reached the effort, in the order in which the three were made.
    // The flow step, F, reaches the measured effort but not the Pre or best-of effort, and the
    // other kinds get no call.
    EXPECT_EQ(steps, (std::vector<std::string>{"", "", "LCF", "LC", "LC", ""}));
    EXPECT_TRUE(collection.IsModified());
    // The count covers the whole collection again, including rows that were never modified.
    EXPECT_EQ(collection.ClearModifiedFlags(), 6);
    EXPECT_FALSE(collection.IsModified());
}

TEST(QVXPFEffortsCollection, ResettingStageIndexesTakesEffortsOffTheGraphs)
{
    PlainCollection collection = CollectionOf<PlainCollection>({Effort(MEASURED, STAGE_A, 1, true)});
    // A slot of -1 is what a new effort has too, so the reset brings back the state before the
    // effort was placed.
    collection.GetItemAs(0)->SetDisplaySlot(2);
    collection.ResetStageIndexes();
    EXPECT_EQ(collection.GetItemAs(0)->GetDisplaySlot(), -1);
}

TEST(QVXPFEffortsCollection, EffortFilterChoosesByKindAndSelection)
{
    // 0 predicted (selected), 1 SD, 2 measured A selected, 3 measured A,
    // 4 Pre A, 5 measured B selected, 6 Post B, 7 measured C selected,
    // 8 challenge C, 9 stage C.
    PlainCollection collection = CollectionOf<PlainCollection>(
        {Row(PREDICTED, QVXOleDateTime()), Row(SD, QVXOleDateTime()), Effort(MEASURED, STAGE_A, 1, true),
         Effort(MEASURED, STAGE_A, 2, false), Effort(PRE, STAGE_A, 3, false),
         Effort(MEASURED, STAGE_B, 4, true), Effort(POST, STAGE_B, 5, true),
         Effort(MEASURED, STAGE_C, 6, true), Effort(CHALLENGE, STAGE_C, 7, false), BestOf(STAGE_C, 8)});
    // The predicted row is selected so that the first case can show that selection alone does not
    // let it through; its kind is not evaluated.
    collection.GetItemAs(0)->SetSelected(true, 0);
    struct Case
    {
        std::vector<int32_t> flags;
        std::vector<int> passing;
    };
    // The first five flags together pass the predicted, Pre, Post, challenge and stage rows, and
    // the fourth alone passes Post. The sixth passes selected evaluated efforts and the seventh
    // every row. The last two narrow the selected efforts to a stage: A gives row 2, B gives rows
    // 5 and 6. With no flag set nothing passes.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 1, 0, 0, 0}, {2, 5, 6, 7}},
        {{0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{1, 1, 1, 1, 1, 0, 0, 0, 0}, {0, 4, 6, 8, 9}},
        {{0, 0, 0, 0, 0, 0, 0, 1, 0}, {2}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1}, {5, 6}},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0}, {6}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& test : cases)
    {
        const std::vector<int32_t>& f = test.flags;
        // Setting the filter replaces the one of the case before, so the cases do not add up.
        collection.SetEffortFilter(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
        ASSERT_EQ(collection.GetFilteredEffortCount(), static_cast<int>(test.passing.size()));
        for (size_t n = 0; n < test.passing.size(); ++n)
            EXPECT_EQ(collection.GetFilteredEffort(static_cast<int>(n)), collection.GetItem(test.passing[n]));
        // The index counts within the rows that pass, and one past the last of them gives nullptr.
        EXPECT_EQ(collection.GetFilteredEffort(static_cast<int>(test.passing.size())), nullptr);
    }
}

TEST(QVXPFEffortsCollection, CopyTakesTheEffortsAndTheCollectionState)
{
    PlainCollection source =
        CollectionOf<PlainCollection>({Effort(MEASURED, STAGE_A, 1, true, 2.0), BestOf(STAGE_A, 2)});
    // The filter lets Pre efforts through, and neither effort is one yet.
    source.SetEffortFilter(0, 1, 0, 0, 0, 0, 0, 0, 0);
    source.SetCurrentIndex(1);
    PlainCollection copy;
    copy = source;
    // The source is changed after the copy was made; the copy must still read 2.0, so it has
    // efforts of its own.
    source.GetItemAs(0)->SetVariable(VOLUME, 8.0);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    EXPECT_EQ(copy.GetItemAs(0)->GetVariable(VOLUME), 2.0);
    EXPECT_EQ(copy.GetFilteredEffortCount(), 0);
    // The count of 0 above would also fit a filter that was lost. Turning the effort into a Pre
    // effort and getting 1 proves that the filter was copied, and that the count follows later
    // changes of kind.
    copy.GetItemAs(0)->SetEffortTypeID(PRE);
    EXPECT_EQ(copy.GetFilteredEffortCount(), 1);
}
