/*
 * Checks how the SVC collection fills in the best-of effort of a protocol stage. StagedEfforts
 * builds one list of twelve rows, and each test starts from a fresh one, so the expected indexes
 * all refer to the same layout. Three tests call CalculateArtificialEffort directly, through a
 * derived class that makes it public; the last reaches the calculation through SetEffortSelected.
 * Results are read from the best-of row, the returned index and the modified flags.
 */
#include "QVXSVCEffortsCollection.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Opens the best-of rule to the tests.
class SVCEfforts : public QVXSVCEffortsCollection
{
public:
    using QVXSVCEffortsCollection::CalculateArtificialEffort;
};

QVXPFProtocolStage StageOf(const std::string& label, uint8_t index)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    return stage;
}

// The tests pass the addresses of these stages. Label and index differ between the three, so the
// rows of one stage can be told from those of the next.
const QVXPFProtocolStage BASELINE = StageOf("Baseline", 1);
const QVXPFProtocolStage DOSE = StageOf("Dose 1", 2);
const QVXPFProtocolStage POST = StageOf("Post", 3);

// The volumes go in the order VC, IC, ERV. All three are doubles, so swapped arguments would still
// compile.
QVXSVCEffort Effort(const QVXPFProtocolStage& stage, bool selected, double vitalCapacity,
                    double inspiratoryCapacity, double expiratoryReserveVolume)
{
    QVXSVCEffort effort;
    effort.SetProtocolStage(stage);
    effort.SetSelected(selected, 0);
    effort.SetVariable(QVXSVCEffort::VCSVC, vitalCapacity);
    effort.SetVariable(QVXSVCEffort::ICSVC, inspiratoryCapacity);
    effort.SetVariable(QVXSVCEffort::ERVSVC, expiratoryReserveVolume);
    return effort;
}

QVXSVCEffort BestOf(const QVXPFProtocolStage& stage)
{
    // No test expects 9.0 as a result, so a volume that the calculation fails to overwrite shows
    // up.
    QVXSVCEffort effort = Effort(stage, false, 9.0, 9.0, 9.0);
    effort.SetEffortTypeID(QVXPFEffort::KindStage);
    effort.SetEffortArtificial(1);
    // The effort already has a trace, so the dose test can tell a cleared trace from one that was
    // not there to begin with.
    synthetic::AppendTo(effort.GetSVCSourceData(), synthetic::SlowVitalCapacity(2.0, 0.4, 1, 1.0, 3.0));
    return effort;
}

// Predicted and SD rows, then:
//   2..6  baseline: selected 4.0/2.0/2.0, selected 4.5/0.0/2.5, unselected
//         6.0/3.0/3.0, the RpLp effort 4.2/2.4/1.8 with its trace, the
//         best-of effort;
//   7     a selected baseline effort after the best-of effort;
//   8..10 dose: selected efforts of vital capacity 0.0, the best-of effort;
//   11    post: a selected effort without a best-of effort.
SVCEfforts StagedEfforts()
{
    SVCEfforts efforts;
    // Adds two rows, which is why the first appended effort has index 2.
    efforts.InsertEmptySDEffort();
    efforts.Append(Effort(BASELINE, true, 4.0, 2.0, 2.0));
    efforts.Append(Effort(BASELINE, true, 4.5, 0.0, 2.5));
    efforts.Append(Effort(BASELINE, false, 6.0, 3.0, 3.0));
    QVXSVCEffort rpLp = Effort(BASELINE, true, 4.2, 2.4, 1.8);
    // The trace comes from this effort although its 4.2 is not the largest vital capacity: volume
    // and trace are chosen by separate rules.
    rpLp.SetEffortRpLp(1);
    synthetic::AppendTo(rpLp.GetSVCSourceData(), synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.6, 4.8));
    efforts.Append(rpLp);
    efforts.Append(BestOf(BASELINE));
    efforts.Append(Effort(BASELINE, true, 7.0, 5.0, 2.0));
    efforts.Append(Effort(DOSE, true, 0.0, 1.0, 0.0));
    efforts.Append(Effort(DOSE, true, 0.0, 0.0, 0.0));
    efforts.Append(BestOf(DOSE));
    efforts.Append(Effort(POST, true, 3.0, 1.0, 2.0));
    // After this, a set modified flag can only come from the call under test.
    efforts.ClearModifiedFlags();
    return efforts;
}
} // namespace

TEST(QVXSVCEffortsCollection, BestOfTakesTheLargestVitalCapacityAndTheMeanCapacitiesBeforeIt)
{
    SVCEfforts efforts = StagedEfforts();
    // Starts at a value other than the expected one, to show that the call writes the index.
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&BASELINE, artificialIndex, nullptr);
    ASSERT_EQ(artificialIndex, 6);
    const QVXSVCEffort* bestOf = efforts.GetItemAs(6);
    // VC: 4.5 of the selected 4.0, 4.5 and 4.2; IC: (2.0 + 2.4) / 2, the
    // 0.0 left out; ERV: (2.0 + 2.5 + 1.8) / 3. Neither the unselected 6.0
    // nor the 7.0 after the best-of effort counts.
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::VCSVC), 4.5);
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::ICSVC), 2.2);
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::ERVSVC), 2.1);
    // The trace of the RpLp effort: 600 points from 0.6 L to 4.8 L.
    const QVXSVCSourceData& trace = bestOf->GetSVCSourceData();
    // The counts match the RpLp trace alone, so the trace the best-of effort had before was
    // replaced, not extended.
    EXPECT_EQ(trace.GetTracePointCount(), 600);
    EXPECT_EQ(trace.GetValue(CHAN_Volume, 599), 4.8);
    EXPECT_EQ(trace.GetPeakCount(), 4);
    EXPECT_TRUE(bestOf->IsModified());
    // Row 5 is the RpLp effort. Its trace is read, which must not mark it as changed.
    EXPECT_FALSE(efforts.GetItemAs(5)->IsModified());
}

TEST(QVXSVCEffortsCollection, VitalCapacitiesOfZeroGiveZeroAndNoRpLpEffortClearsTheTrace)
{
    SVCEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&DOSE, artificialIndex, nullptr);
    ASSERT_EQ(artificialIndex, 10);
    const QVXSVCEffort* bestOf = efforts.GetItemAs(10);
    EXPECT_EQ(bestOf->GetVariable(QVXSVCEffort::VCSVC), 0.0);
    // Only the 1.0 enters the mean; counting the 0.0 of the second effort would give 0.5.
    EXPECT_EQ(bestOf->GetVariable(QVXSVCEffort::ICSVC), 1.0);
    // Both ERV values are 0.0, and the result is a plain 0.0 that replaces the 9.0 set up before.
    EXPECT_EQ(bestOf->GetVariable(QVXSVCEffort::ERVSVC), 0.0);
    EXPECT_EQ(bestOf->GetSVCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(bestOf->GetSVCSourceData().GetChannelCount(), 2) << "cleared, ready for a trace";
}

TEST(QVXSVCEffortsCollection, AStageWithoutBestOfEffortChangesNothing)
{
    QVXCapturedReports reports;
    SVCEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&POST, artificialIndex, nullptr);
    EXPECT_EQ(artificialIndex, -1);
    for (int index = 0; index < efforts.GetCount(); ++index)
        EXPECT_FALSE(efforts.GetItemAs(index)->IsModified()) << index;
    EXPECT_EQ(efforts.GetItemAs(11)->GetVariable(QVXSVCEffort::VCSVC), 3.0);

    // Reset so that the next -1 must come from the call with the null stage.
    artificialIndex = 0;
    efforts.CalculateArtificialEffort(nullptr, artificialIndex, nullptr);
    EXPECT_EQ(artificialIndex, -1);
    // Only the null stage is reported; a stage without a best-of effort gives -1 silently.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Stage not initialized."}));
}

TEST(QVXSVCEffortsCollection, SelectionChangesRecalculateTheBestOfEffort)
{
    SVCEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    // Deselecting the 4.5 leaves 4.2 the largest, IC (2.0 + 2.4) / 2 and
    // ERV (2.0 + 1.8) / 2.
    efforts.SetEffortSelected(3, artificialIndex, false, nullptr, 0);
    // The index returned is that of the recalculated best-of effort, not of row 3, whose selection
    // changed. Row 3 had an IC of 0.0, so the mean IC stays at 2.2 while VC and ERV drop.
    EXPECT_EQ(artificialIndex, 6);
    const QVXSVCEffort* bestOf = efforts.GetItemAs(6);
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::VCSVC), 4.2);
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::ICSVC), 2.2);
    EXPECT_DOUBLE_EQ(bestOf->GetVariable(QVXSVCEffort::ERVSVC), 1.9);
}
