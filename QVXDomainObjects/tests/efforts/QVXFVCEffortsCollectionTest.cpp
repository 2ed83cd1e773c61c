/*
 * Checks how a collection of FVC efforts judges repeatability and keeps the best-of effort of each
 * protocol stage up to date. Most tests build a collection from efforts with directly entered
 * values, change a selection or the RpLp flag, and read the best-of effort the collection has
 * rewritten. That effort is an ordinary member of the collection, marked artificial, and has to be
 * there already: the collection fills or empties it. Other tests cover stage assignment, deletion
 * of unselected efforts, traces, and values looked up from the SVC efforts of the same visit.
 */
#include "QVXFVCEffortsCollection.h"

#include "QVXSVCEffort.h"
#include "QVXSyntheticManoeuvres.h"
#include "QVXVisit.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t MEASURED = QVXPFEffort::KindMeasured;
constexpr uint8_t PREDICTED = QVXPFEffort::KindPredicted;
constexpr uint8_t PRE = QVXPFEffort::KindPre;
constexpr uint8_t STAGE = QVXPFEffort::KindStage;

// Breaths and dosage are the same for each stage built here, so two stages differ by label and
// index only.
QVXPFProtocolStage Stage(const std::string& label, uint8_t index)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    stage.SetBreaths(1);
    stage.SetDosage(1.0);
    return stage;
}

const QVXPFProtocolStage BASELINE = Stage("Baseline", 1);
const QVXPFProtocolStage DOSE = Stage("Dose 1", 2);

// Members left out of a braced list stay 0.0, which the tests use as not measured: {3.0, 2.5}
// gives an effort without peak flow.
struct Values
{
    double FVC = 0.0;
    double FEV1 = 0.0;
    double FEFMax = 0.0;
};

// One manoeuvre whose results were entered directly, as the data store
// loads them.
QVXFVCEffort Effort(const QVXPFProtocolStage& stage, int minute, bool selected, Values values,
                    const std::string& codes = {}, uint8_t kind = MEASURED)
{
    // The minute becomes the effort time, 10:minute, so a row can still be recognised by its time
    // after deletions have shifted the indexes.
    QVXFVCEffort effort;
    effort.SetEffortTypeID(kind);
    effort.SetProtocolStage(stage);
    effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, minute, 0));
    // Selection is kept under a number, and the tests use 0 throughout; IsSelected and
    // SetEffortSelected have to be given the same one.
    effort.SetSelected(selected, 0);
    effort.SetVariable(QVXFVCEffort::FVC, values.FVC);
    effort.SetVariable(QVXFVCEffort::FEV1, values.FEV1);
    effort.SetVariable(QVXFVCEffort::FEFMax, values.FEFMax);
    effort.SetFVLATSCodes(codes);
    return effort;
}

// Starts unselected and with all values at 0.0, so a value found in it later was written by the
// collection or by the test itself. Both the kind and the artificial flag are set to mark it.
QVXFVCEffort BestOf(const QVXPFProtocolStage& stage, int minute)
{
    QVXFVCEffort effort = Effort(stage, minute, false, {}, {}, STAGE);
    effort.SetEffortArtificial(1);
    return effort;
}

QVXFVCEffortsCollection CollectionOf(const std::vector<QVXFVCEffort>& efforts)
{
    QVXFVCEffortsCollection collection;
    for (const QVXFVCEffort& effort : efforts)
        collection.Append(effort);
    // Clears the flags after filling, so a later IsModified reports what happened after the
    // set-up.
    collection.ClearModifiedFlags();
    return collection;
}

double ValueAt(const QVXFVCEffortsCollection& collection, int index, int variableId)
{
    return collection.GetItemAs(index)->GetVariable(variableId);
}

// Applies the selection of the effort at the index again, which renews the
// best-of effort of its stage; answers the best-of effort's index.
int Reselect(QVXFVCEffortsCollection& collection, int index)
{
    // 99 is neither a valid index here nor the -1 for no best-of effort, so a result of -1 was
    // really written by the call.
    int artificialIndex = 99;
    // Passing the effort's own current state leaves the selection as it was; the call is made for
    // the recalculation it triggers.
    collection.SetEffortSelected(index, artificialIndex, collection.GetItemAs(index)->IsSelected(0), nullptr,
                                 0);
    return artificialIndex;
}
} // namespace

// FVC and FEV1 are each judged by the gap between their two largest values, and both gaps must be
// within the limit. A gap of 0.15 still passes and 0.20 fails. With a largest FVC of 0.95 the
// limit is tighter: 0.95 - 0.86 = 0.09 passes, 0.95 - 0.84 = 0.11 does not. Three candidates are
// needed even if two are identical, and zeros do not make a pair although their gap is 0.
TEST(QVXFVCEffortsCollection, RepeatabilityOfTheTwoLargestFVCAndFEV1)
{
    struct Case
    {
        const char* name;
        std::vector<Values> efforts;
        int expected;
    };
    const Case cases[] = {
        {"within 0.15", {{3.00, 2.50}, {2.90, 2.45}, {2.80, 2.40}}, 1},
        {"only two candidates", {{3.00, 2.50}, {3.00, 2.50}}, 0},
        // Two equal largest values are a repeatable pair.
        {"equal largest FVC", {{3.00, 2.50}, {3.00, 2.45}, {2.80, 2.40}}, 1},
        {"equal largest FVC and FEV1", {{3.00, 2.50}, {3.00, 2.50}, {2.00, 1.00}}, 1},
        {"FVC 0.20 apart", {{3.00, 2.50}, {2.80, 2.45}, {2.70, 2.40}}, 0},
        {"FEV1 0.20 apart", {{3.00, 2.50}, {2.90, 2.30}, {2.80, 2.20}}, 0},
        {"exactly 0.15 apart", {{3.00, 2.50}, {2.85, 2.35}, {2.10, 2.00}}, 1},
        {"small lung 0.11 apart", {{0.95, 0.80}, {0.84, 0.75}, {0.80, 0.70}}, 0},
        {"small lung 0.09 apart", {{0.95, 0.80}, {0.86, 0.75}, {0.80, 0.70}}, 1},
        {"small lung, FEV1 0.11 apart", {{0.95, 0.80}, {0.86, 0.69}, {0.80, 0.60}}, 0},
        {"second FVC not measured", {{3.00, 2.50}, {0.00, 2.45}, {0.00, 2.40}}, 0},
        {"nothing measured", {{}, {}, {}}, 0},
    };
    for (const Case& test : cases)
    {
        // Names the failing row in the test output, as all rows share the one expectation below.
        SCOPED_TRACE(test.name);
        QVXFVCEffortsCollection collection;
        int minute = 0;
        // Selection does not matter.
        for (const Values& values : test.efforts)
        {
            ++minute;
            // Only even minutes are selected, so a row of three efforts has one selected effort
            // and still counts three candidates.
            collection.Append(Effort(BASELINE, minute, minute % 2 == 0, values));
        }
        EXPECT_EQ(collection.EvaluateReproducibility(&BASELINE), test.expected);
    }
}

// Each excluded effort has values close to the valid ones, so counting a single one of them would
// bring the baseline to three candidates and turn the result into 1. As it stands, only the
// efforts at minutes 1 and 2 count.
TEST(QVXFVCEffortsCollection, RepeatabilityCountsOnlyTheStagesMeasuredEffortsWithoutCodes)
{
    QVXCapturedReports reports;
    // A predicted row and the efforts of another stage are no candidates;
    // of the baseline, one effort has a code and one is the best-of effort.
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 0, false, {3.0, 2.5}, {}, PREDICTED),
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, true, {2.90, 2.45}),
        Effort(BASELINE, 3, true, {2.95, 2.48}, "2"),
        BestOf(BASELINE, 4),
        Effort(DOSE, 5, true, {2.92, 2.46}),
        Effort(DOSE, 6, true, {2.94, 2.47}),
    });
    // The best-of effort gets plausible values here; left at 0.0, its exclusion could not be told
    // from that of an unmeasured effort.
    collection.GetItemAs(4)->SetVariable(QVXFVCEffort::FVC, 3.0);
    collection.GetItemAs(4)->SetVariable(QVXFVCEffort::FEV1, 2.5);
    EXPECT_EQ(collection.EvaluateReproducibility(&BASELINE), 0);
    EXPECT_EQ(collection.EvaluateReproducibility(&DOSE), 0);

    // Only the codes of the code set in use count: "5" belongs to the old set.
    collection.GetItemAs(3)->SetFVLATSCodes("5");
    // The effort at minute 3 is now the third candidate. The largest FVCs are 3.00 and 2.95, the
    // largest FEV1s 2.50 and 2.48, and both gaps are within 0.15.
    EXPECT_EQ(collection.EvaluateReproducibility(&BASELINE), 1);

    // A null stage is reported and gives 0 rather than a crash. The list holds this one message,
    // so the evaluations before it reported nothing.
    EXPECT_EQ(collection.EvaluateReproducibility(nullptr), 0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Stage not initialized."});
}

// Two rules work together: FVC, FEV1 and FEFMax are each the largest among the selected efforts,
// while the remaining values come from the one effort with the largest FVC + FEV1. The sums are
// 5.40, 5.50 and 5.35, so the second effort is the best one although it has neither the largest
// FVC nor the largest FEV1.
TEST(QVXFVCEffortsCollection, BestOfEffortTakesTheLargestValuesOfTheSelection)
{
    // The largest FVC, FEV1 and peak flow come from three different
    // efforts; effort 2 has the largest FVC + FEV1. The unselected effort 4
    // and the dose stage do not count.
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.10, 2.30, 7.0}),
        Effort(BASELINE, 2, true, {3.00, 2.50, 8.0}),
        Effort(BASELINE, 3, true, {2.80, 2.55, 9.0}),
        Effort(BASELINE, 4, false, {4.00, 3.00, 10.0}),
        BestOf(BASELINE, 5),
        Effort(DOSE, 6, true, {5.00, 4.00, 12.0}),
        BestOf(DOSE, 7),
    });
    // Only the best effort gets these two values, so finding them in the best-of effort shows
    // which effort the rest was taken from.
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FEF50, 4.2);
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FEV6, 3.0);

    EXPECT_EQ(Reselect(collection, 0), 4);
    const QVXFVCEffort& bestOf = *collection.GetItemAs(4);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FVC), 3.10);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FEV1), 2.55);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FEFMax), 9.0);
    // PEF is the peak flow per minute: 9.0 * 60 = 540.
    EXPECT_DOUBLE_EQ(bestOf.GetVariable(QVXFVCEffort::PEF), 540.0);
    // The ratio is formed from the two maxima, about 82.3, and belongs to no single effort: the
    // FEV1 is from the third and the FVC from the first.
    EXPECT_DOUBLE_EQ(bestOf.GetVariable(QVXFVCEffort::FEV1FVC), 2.55 / 3.10 * 100.0);
    // The rest is the best effort's.
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FEF50), 4.2);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FEV6), 3.0);
    EXPECT_EQ(bestOf.GetFVLATSCodes(), "z");
    // Its own fields stay.
    EXPECT_EQ(bestOf.GetEffortArtificial(), 1);
    EXPECT_EQ(bestOf.GetEffortTypeID(), STAGE);
    EXPECT_EQ(bestOf.GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 5, 0));
    EXPECT_TRUE(bestOf.IsModified());
    // Renewing the baseline leaves the best-of effort of the dose stage empty, although that stage
    // has a selected effort.
    EXPECT_EQ(ValueAt(collection, 6, QVXFVCEffort::FVC), 0.0);
}

// Both sums are 5.50, so only the order in the collection can decide.
TEST(QVXFVCEffortsCollection, FirstOfEqualSumsIsTheBestEffort)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, true, {2.50, 3.00}),
        BestOf(BASELINE, 3),
    });
    collection.GetItemAs(0)->SetVariable(QVXFVCEffort::FEF25, 6.0);
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FEF25, 5.0);
    // Reselecting the second effort shows that the tie goes to the first in order, not to the
    // effort the call was made for.
    EXPECT_EQ(Reselect(collection, 1), 2);
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FEF25), 6.0);
}

// The best-of effort gets the code "z" when at least two efforts of the stage are selected and no
// selected one has a code; otherwise its code is empty.
TEST(QVXFVCEffortsCollection, RepeatableSelectionCode)
{
    struct Case
    {
        const char* name;
        std::vector<QVXFVCEffort> efforts;
        std::string expected;
    };
    const Case cases[] = {
        // The best-of effort counts among the stage's efforts.
        {"two selected without codes",
         {Effort(BASELINE, 1, true, {3.0, 2.5}), Effort(BASELINE, 2, true, {2.9, 2.4})},
         "z"},
        {"one selected", {Effort(BASELINE, 1, true, {3.0, 2.5}), Effort(BASELINE, 2, false, {2.9, 2.4})}, ""},
        {"a selected effort with a code",
         {Effort(BASELINE, 1, true, {3.0, 2.5}), Effort(BASELINE, 2, true, {2.9, 2.4}),
          Effort(BASELINE, 3, true, {2.8, 2.3}, "4")},
         ""},
        // Codes of unselected efforts do not matter.
        {"an unselected effort with a code",
         {Effort(BASELINE, 1, true, {3.0, 2.5}), Effort(BASELINE, 2, true, {2.9, 2.4}),
          Effort(BASELINE, 3, false, {2.8, 2.3}, "4")},
         "z"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The table is const, so the best-of effort is added to a copy of the row. It goes last
        // and is therefore found at GetCount() - 1 whatever the length of the row.
        std::vector<QVXFVCEffort> efforts = test.efforts;
        efforts.push_back(BestOf(BASELINE, 9));
        QVXFVCEffortsCollection collection = CollectionOf(efforts);
        // A leftover code makes the empty results meaningful: the renewal has to replace the old
        // code even if it sets none.
        collection.GetItemAs(collection.GetCount() - 1)->SetFVLATSCodes("old");
        // The first effort is selected in each row, so this call keeps the selection the row
        // describes.
        Reselect(collection, 0);
        EXPECT_EQ(collection.GetItemAs(collection.GetCount() - 1)->GetFVLATSCodes(), test.expected);
    }
}

// The RpLp effort supplies the inspiratory values even though it is not selected, while the
// expiratory ones still come from the selection. The best-of effort can thus combine two
// manoeuvres.
TEST(QVXFVCEffortsCollection, BestOfEffortTakesTheInspirationOfTheRpLpEffort)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, false, {2.00, 1.50}),
        BestOf(BASELINE, 3),
    });
    collection.GetItemAs(0)->SetVariable(QVXFVCEffort::FEF50, 3.0);
    // A misleading value: 9.9 would end up in the best-of effort if the inspiration were taken
    // from the selected effort instead of the RpLp effort, which has 3.0.
    collection.GetItemAs(0)->SetVariable(QVXFVCEffort::FIVC, 9.9);
    QVXFVCEffort& rpLp = *collection.GetItemAs(1);
    rpLp.SetEffortRpLp(1);
    const std::vector<std::pair<int, double>> inspiration = {
        {QVXFVCEffort::FIF25, 5.5},   {QVXFVCEffort::FIF2575, 4.5}, {QVXFVCEffort::FIF50, 4.0},
        {QVXFVCEffort::FIF75, 3.5},   {QVXFVCEffort::FIFMax, 6.0},  {QVXFVCEffort::FIV1, 2.8},
        {QVXFVCEffort::FIV1FIVC, 93}, {QVXFVCEffort::FIVC, 3.0}};
    for (const auto& [id, value] : inspiration)
        rpLp.SetVariable(id, value);

    Reselect(collection, 0);
    for (const auto& [id, value] : inspiration)
        EXPECT_EQ(ValueAt(collection, 2, id), value) << id;
    // The ratio spans both efforts: FEF50 of 3.0 from the selected one over FIF50 of 4.0 from the
    // RpLp one, times 100.
    EXPECT_DOUBLE_EQ(ValueAt(collection, 2, QVXFVCEffort::FEF50FIF50), 75.0);
    // The expiration stays the selected effort's.
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FVC), 3.0);

    // An inspiration without FIF50 gives no ratio.
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FIF50, 0.0);
    // The best-of effort still holds the 75.0 from before, so the renewal must reset the ratio to
    // 0.0 and must not divide by the zero FIF50.
    Reselect(collection, 0);
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FEF50FIF50), 0.0);
}

// With the last selection gone, the results and the code of the best-of effort are emptied, but
// the effort itself remains in the collection with its identity.
TEST(QVXFVCEffortsCollection, DeselectingEveryEffortEmptiesTheBestOfEffort)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, false, {2.90, 2.40}),
        BestOf(BASELINE, 3),
    });
    // Fills the best-of effort first; otherwise the zeros expected at the end would be there from
    // the start.
    Reselect(collection, 0);
    ASSERT_EQ(ValueAt(collection, 2, QVXFVCEffort::FVC), 3.0);
    // The best-of effort is itself selected here, which must not count as a selection of the
    // stage: its own 3.0 would otherwise keep it filled.
    collection.GetItemAs(2)->SetSelected(true, 0);
    collection.GetItemAs(2)->SetFVLATSCodes("z");

    int artificialIndex = -1;
    collection.SetEffortSelected(0, artificialIndex, false, nullptr, 0);
    EXPECT_EQ(artificialIndex, 2);
    const QVXFVCEffort& bestOf = *collection.GetItemAs(2);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FVC), 0.0);
    EXPECT_EQ(bestOf.GetVariable(QVXFVCEffort::FEV1), 0.0);
    EXPECT_EQ(bestOf.GetFVLATSCodes(), "");
    // Time, stage, kind and flags stay.
    EXPECT_EQ(bestOf.GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 3, 0));
    EXPECT_TRUE(bestOf.GetProtocolStage().IsSameStage(BASELINE));
    EXPECT_EQ(bestOf.GetEffortTypeID(), STAGE);
    EXPECT_TRUE(bestOf.IsSelected(0));
    EXPECT_TRUE(bestOf.IsModified());
}

// Being selected is not enough; an effort must also have usable values. NaN fails every ordering
// comparison and the negative pair lies below 0.0, so neither can become a largest value, and the
// best-of effort is emptied as if nothing were selected.
TEST(QVXFVCEffortsCollection, SelectedEffortsWithoutUsableValuesCountAsNoSelection)
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    for (const Values& values : {Values{missing, missing}, Values{-1.0, -0.5}})
    {
        QVXFVCEffortsCollection collection = CollectionOf({
            Effort(BASELINE, 1, true, values),
            Effort(BASELINE, 2, true, values),
            BestOf(BASELINE, 3),
        });
        Reselect(collection, 0);
        // The best-of effort is already empty, so a marker value is put in to make the second
        // clearing visible.
        collection.GetItemAs(2)->SetVariable(QVXFVCEffort::FVC, 1.0);
        EXPECT_EQ(Reselect(collection, 0), 2);
        EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FVC), 0.0);
        EXPECT_TRUE(collection.GetItemAs(2)->IsModified());
    }
}

// The dose stage has no best-of effort, so the index comes back as -1 and none is created. The
// baseline's best-of effort stays at 0.0 although its stage has a selected effort with 3.00: the
// call works on the stage of the given effort only. The missing best-of effort is not reported
// either.
TEST(QVXFVCEffortsCollection, StageWithoutBestOfEffortChangesNothing)
{
    QVXCapturedReports reports;
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        BestOf(BASELINE, 2),
        Effort(DOSE, 3, true, {2.90, 2.40}),
    });
    EXPECT_EQ(Reselect(collection, 2), -1);
    EXPECT_EQ(ValueAt(collection, 1, QVXFVCEffort::FVC), 0.0);
    EXPECT_FALSE(collection.GetItemAs(1)->IsModified());
    EXPECT_TRUE(reports.Messages().empty());
}

// Neither the kind KindPre nor the RpLp flag holds an effort in the selection.
TEST(QVXFVCEffortsCollection, DesignatedAndRpLpEffortsCanBeDeselected)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}, {}, PRE),
        Effort(BASELINE, 2, true, {2.90, 2.40}),
        BestOf(BASELINE, 3),
    });
    collection.GetItemAs(1)->SetEffortRpLp(1);
    int artificialIndex = -1;
    collection.SetEffortSelected(0, artificialIndex, false, nullptr, 0);
    EXPECT_FALSE(collection.GetItemAs(0)->IsSelected(0));
    // Only the second effort is still selected, so the maximum drops from 3.00 to 2.90.
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FVC), 2.90);
    collection.SetEffortSelected(1, artificialIndex, false, nullptr, 0);
    EXPECT_FALSE(collection.GetItemAs(1)->IsSelected(0));
    // The RpLp flag does not stand in for a selection: with no effort selected the FVC is emptied.
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::FVC), 0.0);
}

// The RpLp flag moves from the first effort to the second, and the call hands back two further
// indexes the caller needs: the effort that lost the flag and the renewed best-of effort. The
// newly flagged effort stays unselected.
TEST(QVXFVCEffortsCollection, SettingTheRpLpEffortKeepsItsSelection)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, false, {2.90, 2.40}),
        Effort(BASELINE, 3, true, {2.80, 2.30}),
        BestOf(BASELINE, 4),
    });
    collection.GetItemAs(0)->SetEffortRpLp(1);
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FIVC, 3.3);

    int otherIndex = -1;
    int artificialIndex = -1;
    collection.SetEffortRpLp(1, otherIndex, artificialIndex, 1, nullptr);
    EXPECT_EQ(otherIndex, 0);
    EXPECT_EQ(artificialIndex, 3);
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortRpLp(), 0);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortRpLp(), 1);
    EXPECT_FALSE(collection.GetItemAs(1)->IsSelected(0));
    // The best-of effort follows the selection and the new RpLp effort.
    EXPECT_EQ(ValueAt(collection, 3, QVXFVCEffort::FVC), 3.00);
    EXPECT_EQ(ValueAt(collection, 3, QVXFVCEffort::FIVC), 3.3);

    // A best-of effort only loses the flag.
    collection.GetItemAs(3)->SetEffortRpLp(1);
    collection.SetEffortRpLp(3, otherIndex, artificialIndex, 1, nullptr);
    EXPECT_EQ(otherIndex, -1);
    EXPECT_EQ(collection.GetItemAs(3)->GetEffortRpLp(), 0);
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortRpLp(), 1);
}

// Stages are assigned by comparing effort times with the log. The single entry starts the dose
// stage at 9:00 and the efforts are at 10:00 and later, so they fall into that stage although they
// were built as baseline efforts.
TEST(QVXFVCEffortsCollection, StageAssignmentTakesTheDesignationsOfMeasuredEfforts)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 0, false, {}, {}, PREDICTED),
        Effort(BASELINE, 1, true, {3.00, 2.50}, {}, PRE),
        Effort(BASELINE, 2, true, {2.90, 2.40}),
        BestOf(BASELINE, 3),
    });
    QVXVisitLogEntry entry;
    entry.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    // The entry names its stage by label, so the text has to match one of the stages passed in.
    entry.SetText(DOSE.GetLabel());
    entry.SetTime(QVXOleDateTime(2024, 3, 1, 9, 0, 0));
    const std::vector<QVXPFProtocolStage> stages = {BASELINE, DOSE};
    const std::vector<QVXVisitLogEntry> log = {entry};

    EXPECT_TRUE(collection.AssignEffortsToStages(nullptr, stages, log));
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortTypeID(), PREDICTED);
    // A measured effort loses its KindPre designation on reassignment, while the predicted row and
    // the best-of effort keep their kinds.
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortTypeID(), MEASURED);
    EXPECT_EQ(collection.GetItemAs(3)->GetEffortTypeID(), STAGE);
    EXPECT_TRUE(collection.GetItemAs(1)->GetProtocolStage().IsSameStage(DOSE));
    // The selections were applied again under the new stage.
    EXPECT_EQ(ValueAt(collection, 3, QVXFVCEffort::FVC), 3.00);
}

// A best-of effort is kept only as long as its stage keeps an effort. The baseline retains its
// selected one, but the dose stage has only an unselected effort and so loses both rows. The
// predicted row stays although it is unselected.
TEST(QVXFVCEffortsCollection, DeletingUnselectedEffortsKeepsRpLpEffortsAndTheirBestOf)
{
    // Two stages: [selected, unselected, best-of], [unselected, best-of].
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 0, false, {}, {}, PREDICTED),
        Effort(BASELINE, 1, true, {3.0, 2.5}),
        Effort(BASELINE, 2, false, {2.0, 1.5}),
        BestOf(BASELINE, 3),
        Effort(DOSE, 4, false, {2.0, 1.5}),
        BestOf(DOSE, 5),
    });
    // Copied before the deletion, so both runs start from the same six efforts and differ only in
    // the RpLp flag.
    QVXFVCEffortsCollection withRpLp = collection;
    collection.DeleteUnselectedEfforts();
    ASSERT_EQ(collection.GetCount(), 3);
    EXPECT_EQ(collection.GetItemAs(0)->GetEffortTypeID(), PREDICTED);
    // The times identify the survivors: minutes 1 and 3 remain, and the best-of effort has moved
    // from index 3 to 2.
    EXPECT_EQ(collection.GetItemAs(1)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 1, 0));
    EXPECT_EQ(collection.GetItemAs(2)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 3, 0));

    // An unselected RpLp effort stays and keeps its stage's best-of effort.
    withRpLp.GetItemAs(4)->SetEffortRpLp(1);
    withRpLp.DeleteUnselectedEfforts();
    // Only the unselected baseline effort at minute 2 goes, so the two dose rows move from indexes
    // 4 and 5 to 3 and 4.
    ASSERT_EQ(withRpLp.GetCount(), 5);
    EXPECT_EQ(withRpLp.GetItemAs(3)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 4, 0));
    EXPECT_EQ(withRpLp.GetItemAs(4)->GetEffortTime(), QVXOleDateTime(2024, 3, 1, 10, 5, 0));
}

namespace
{
// Exposes the stage's best value of a variable.
class BestVariableCollection : public QVXFVCEffortsCollection
{
public:
    double BestOfStage(const QVXPFProtocolStage* stage, int variableId) const
    {
        // Starts at -1.0, so a result of 0.0 was written by the call and is not just the initial
        // value.
        double value = -1.0;
        GetBestVariable(stage, variableId, value);
        return value;
    }
};
} // namespace

// Unlike the repeatability check, this search also takes in the predicted row: its 4.0 wins over
// the measured 3.0, and neither of the two baseline efforts is selected.
TEST(QVXFVCEffortsCollection, BestVariableOfAStageWhateverTheSelectionOrKind)
{
    BestVariableCollection collection;
    collection.Append(Effort(BASELINE, 0, false, {4.0, 3.5}, {}, PREDICTED));
    collection.Append(Effort(BASELINE, 1, false, {3.0, 2.5}));
    collection.Append(Effort(DOSE, 2, true, {5.0, 4.5}));
    EXPECT_EQ(collection.BestOfStage(&BASELINE, QVXFVCEffort::FVC), 4.0);
    EXPECT_EQ(collection.BestOfStage(&DOSE, QVXFVCEffort::FEV1), 4.5);
    // Nothing above 0.0.
    EXPECT_EQ(collection.BestOfStage(&DOSE, QVXFVCEffort::FEF25), 0.0);
    EXPECT_EQ(collection.BestOfStage(&BASELINE, QVXFVCEffort::VolExtrap), 0.0);
}

TEST(QVXFVCEffortsCollection, RepeatabilityOfCalculatedManoeuvres)
{
    // Three healthy expirations a little apart in peak flow (FVC 4.70, 4.66
    // and 4.61 L): repeatable. With a cough in the second, its code "2"
    // leaves two candidates.
    for (const bool cough : {false, true})
    {
        SCOPED_TRACE(cough ? "with a cough" : "without a cough");
        QVXFVCEffortsCollection collection;
        for (int number = 0; number < 3; ++number)
        {
            synthetic::ForcedExpiration shape =
                cough && number == 1 ? synthetic::CoughExpiration() : synthetic::NormalExpiration();
            // Lowers the peak flow by 1 % per effort, giving factors of 1.00, 0.99 and 0.98, so
            // the manoeuvres differ but stay close. The two largest FVCs, 4.70 and 4.66, are 0.04
            // apart.
            shape.peakFlow *= 1.0 - 0.01 * number;
            // No values are entered, so the FVC and the codes checked below have to come from
            // Calculate, which needs the trace points added first.
            QVXFVCEffort effort = Effort(BASELINE, number, true, {});
            synthetic::AddPoints(effort.GetFVLExpiratorySourceData(), synthetic::Sample(shape, 100.0));
            effort.Calculate(nullptr);
            collection.Append(effort);
        }
        // Makes sure the calculation gave a real volume; a 0 from the repeatability check could
        // otherwise just mean nothing was measured.
        EXPECT_GT(ValueAt(collection, 2, QVXFVCEffort::FVC), 4.5);
        EXPECT_EQ(collection.GetItemAs(1)->GetATSAcceptabilityCodes(), cough ? "2" : "");
        EXPECT_EQ(collection.EvaluateReproducibility(&BASELINE), cough ? 0 : 1);
    }
}

// Traces follow the same split as the values: the expiratory one comes from the best selected
// effort, the inspiratory one from the unselected RpLp effort. Each source effort is given only
// one of the two, so a trace from the wrong effort would be empty.
TEST(QVXFVCEffortsCollection, BestOfEffortTakesTheTracesOfTheBestAndTheRpLpEffort)
{
    QVXFVCEffortsCollection collection = CollectionOf({
        Effort(BASELINE, 1, true, {3.00, 2.50}),
        Effort(BASELINE, 2, false, {2.00, 1.50}),
        BestOf(BASELINE, 3),
    });
    const std::vector<synthetic::TracePoint> expiration =
        synthetic::Sample(synthetic::NormalExpiration(), 10.0);
    const std::vector<synthetic::TracePoint> inspiration =
        synthetic::Sample(synthetic::NormalInspiration(), 10.0);
    synthetic::AddPoints(collection.GetItemAs(0)->GetFVLExpiratorySourceData(), expiration);
    synthetic::AddPoints(collection.GetItemAs(1)->GetFVLInspiratorySourceData(), inspiration);
    collection.GetItemAs(1)->SetEffortRpLp(1);

    Reselect(collection, 0);
    const QVXFVCEffort& bestOf = *collection.GetItemAs(2);
    const QVXFVLInspiratorySourceData& inspiratory = bestOf.GetFVLInspiratorySourceData();
    EXPECT_EQ(bestOf.GetFVLExpiratorySourceData().GetTracePointCount(), static_cast<int>(expiration.size()));
    // Must stop the test on a mismatch, because point 12 is read by index below.
    ASSERT_EQ(inspiratory.GetTracePointCount(), static_cast<int>(inspiration.size()));
    EXPECT_EQ(inspiratory.GetFlowChannelIndex(),
              collection.GetItemAs(1)->GetFVLInspiratorySourceData().GetFlowChannelIndex());
    // One point inside the trace is compared by value, since equal counts alone would not show
    // that the points were copied.
    EXPECT_NEAR(inspiratory.GetValue(CHAN_Volume, 12), inspiration[12].volume, 0.001);
}

// Looking up brings the VCSVC of the SVC efforts into the FVC efforts, and computing then forms
// FEV1SVC, so the lookup has to run first. The predicted row takes part in both steps, but row 1
// does not.
TEST(QVXFVCEffortsCollection, CrossTestStepsIncludeThePredictedRow)
{
    QVXCapturedReports reports;
    const QVXOleDateTime effortTime(2024, 3, 1, 10, 1, 0);
    QVXVisit visit;
    QVXSVCEffortsCollection& SVCEfforts = visit.GetSVCEfforts();
    SVCEfforts.InsertEmptySDEffort();
    SVCEfforts.GetItemAs(0)->SetVariable(QVXSVCEffort::VCSVC, 5.0);
    SVCEfforts.GetItemAs(1)->SetVariable(QVXSVCEffort::VCSVC, 0.5);
    QVXSVCEffort SVCEffort;
    SVCEffort.SetEffortTime(effortTime);
    SVCEffort.SetVariable(QVXSVCEffort::VCSVC, 4.0);
    SVCEfforts.Append(SVCEffort);

    // Both collections are taken by reference from the same visit, because the calls below are
    // given the visit and find the SVC values through it.
    QVXFVCEffortsCollection& collection = visit.GetFVCEfforts();
    collection.InsertEmptySDEffort();
    collection.GetItemAs(0)->SetVariable(QVXFVCEffort::FEV1, 4.0);
    collection.GetItemAs(1)->SetVariable(QVXFVCEffort::FEV1, 0.4);
    // Only the rows: no evaluated effort, nothing runs.
    collection.ClearModifiedFlags();
    // With only the two inserted rows present both steps give up with a negative result, and even
    // the predicted row is left without a VCSVC.
    EXPECT_LT(collection.ComputeCrossTestVariables(&visit), 0);
    EXPECT_EQ(collection.LookupCrossTestVariables(&visit), -1);
    EXPECT_FALSE(collection.IsModified());
    EXPECT_EQ(ValueAt(collection, 0, QVXFVCEffort::VCSVC), 0.0);

    // Has the same time, 10:01, as the SVC effort appended above, whose VCSVC of 4.0 it is
    // expected to receive.
    QVXFVCEffort measured = Effort(BASELINE, 1, true, {3.5, 3.0});
    collection.Append(measured);
    // A best-of effort keeps its values and only runs its own step.
    QVXFVCEffort bestOf = BestOf(BASELINE, 2);
    // 9.9 could not come from the stage's measured effort with its 3.5, so it shows whether the
    // best-of effort was recalculated.
    bestOf.SetVariable(QVXFVCEffort::FVC, 9.9);
    collection.Append(bestOf);
    collection.ClearModifiedFlags();

    EXPECT_EQ(collection.LookupCrossTestVariables(&visit), 4);
    EXPECT_TRUE(collection.IsModified());
    EXPECT_EQ(ValueAt(collection, 0, QVXFVCEffort::VCSVC), 5.0);
    EXPECT_EQ(ValueAt(collection, 1, QVXFVCEffort::VCSVC), 0.0);
    EXPECT_EQ(ValueAt(collection, 2, QVXFVCEffort::VCSVC), 4.0);

    EXPECT_EQ(collection.ComputeCrossTestVariables(&visit), 4);
    // The predicted row gives 4.0 / 5.0 * 100 = 80, the measured effort below 3.0 / 4.0 * 100 =
    // 75.
    EXPECT_DOUBLE_EQ(ValueAt(collection, 0, QVXFVCEffort::FEV1SVC), 80.0);
    // Row 1 would also reach 0.4 / 0.5 * 100 = 80 if it took part, so the 0.0 and the untouched
    // modified flag show that both steps skip it.
    EXPECT_EQ(ValueAt(collection, 1, QVXFVCEffort::FEV1SVC), 0.0);
    EXPECT_FALSE(collection.GetItemAs(1)->IsModified());
    EXPECT_DOUBLE_EQ(ValueAt(collection, 2, QVXFVCEffort::FEV1SVC), 75.0);
    EXPECT_EQ(ValueAt(collection, 3, QVXFVCEffort::FVC), 9.9);
    EXPECT_TRUE(collection.GetItemAs(3)->IsModified());
    EXPECT_TRUE(reports.Messages().empty());
}
