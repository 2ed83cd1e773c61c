/*
 * Checks how the collection fills its computed rows: the best-of effort of a protocol stage and
 * the predicted row. CalculateArtificialEffort finds the best-of effort of the given stage,
 * averages the selected efforts before it, takes over the traces of the RpLp effort and then
 * derives the lung volumes. The position in the list therefore matters, and StagedEfforts arranges
 * its entries to show it. The predicted row instead borrows from the predicted rows of the SVC and
 * pleth collections in the same visit.
 */
#include "QVXFRCEffortsCollection.h"

#include "QVXSyntheticLungVolumes.h"

#include "QVXPlethEffort.h"
#include "QVXSVCEffort.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Opens the best-of rule to the tests.
class FRCEfforts : public QVXFRCEffortsCollection
{
public:
    using QVXFRCEffortsCollection::CalculateArtificialEffort;
};

const QVXPFProtocolStage BASELINE = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);
const QVXPFProtocolStage POST = testvisits::ProtocolStage("Post", 2, 0, 0.0);
// The order must match the list of values in Effort, which pairs the two by position.
const std::vector<int> AVERAGED = {QVXFRCEffort::FRCN2,      QVXFRCEffort::VDanN2,
                                   QVXFRCEffort::WashTime,   QVXFRCEffort::FinalN2,
                                   QVXFRCEffort::ClearIndex, QVXFRCEffort::SwitchInError};

// An effort whose six averaged values are frc, 0.1, washTime, 1.5, 6.0 and
// 20.0.
QVXFRCEffort Effort(const QVXPFProtocolStage& stage, bool selected, double frc, double washTime = 2.0)
{
    QVXFRCEffort effort;
    effort.SetProtocolStage(stage);
    effort.SetSelected(selected, 0);
    const std::vector<double> values = {frc, 0.1, washTime, 1.5, 6.0, 20.0};
    for (size_t id = 0; id < AVERAGED.size(); ++id)
        effort.SetVariable(AVERAGED[id], values[id]);
    return effort;
}

// Marked as best-of by its type and the artificial flag. The values of 9.0, the short washout and
// the SVC point are leftovers that the calculation has to replace or remove.
QVXFRCEffort BestOf(const QVXPFProtocolStage& stage)
{
    QVXFRCEffort effort = Effort(stage, false, 9.0, 9.0);
    effort.SetEffortTypeID(QVXPFEffort::KindStage);
    effort.SetEffortArtificial(1);
    synthetic::AppendTo(effort.GetFRCSourceData(), synthetic::NitrogenWashout(2.0, 1.0, 3, 80.0, 5, 1.0));
    effort.GetSVCSourceData().AddTracePoint({1.0, 0.5});
    return effort;
}

// Baseline: selected FRC 2.0 (wash time 0.0), the RpLp effort FRC 3.0 with
// its traces, unselected 10.0, the best-of effort, then a selected 7.0
// after it. Post: one unselected effort and the best-of effort.
FRCEfforts StagedEfforts()
{
    FRCEfforts efforts;
    // The expected indices show that two rows stand before the first appended effort: the baseline
    // best-of effort is the fourth one appended and is found at index 5.
    efforts.InsertEmptySDEffort();
    efforts.Append(Effort(BASELINE, true, 2.0, 0.0));
    // The one effort with a washout trace of its own besides the best-of efforts. Its 14 points
    // tell it apart from their shorter trace.
    QVXFRCEffort rpLp = Effort(BASELINE, true, 3.0, 4.0);
    rpLp.SetEffortRpLp(1);
    synthetic::AppendTo(rpLp.GetFRCSourceData(), synthetic::NitrogenWashout(3.0, 1.0, 13, 80.0, 4, 1.0));
    efforts.Append(rpLp);
    efforts.Append(Effort(BASELINE, false, 10.0));
    efforts.Append(BestOf(BASELINE));
    efforts.Append(Effort(BASELINE, true, 7.0));
    efforts.Append(Effort(POST, false, 4.0));
    efforts.Append(BestOf(POST));
    return efforts;
}
} // namespace

TEST(QVXFRCEffortsCollection, TheBestOfEffortAveragesTheSelectedEffortsBeforeIt)
{
    QVXVisit visit;
    // The baseline SVC best-of effort supplies IC 2.0 and VC 4.5.
    QVXSVCEffort SVCBestOf;
    // No effort time is set, so the SVC values have to be found through the stage.
    SVCBestOf.SetProtocolStage(BASELINE);
    SVCBestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    SVCBestOf.SetVariable(QVXSVCEffort::ICSVC, 2.0);
    SVCBestOf.SetVariable(QVXSVCEffort::VCSVC, 4.5);
    visit.GetSVCEfforts().Append(SVCBestOf);

    FRCEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    // Reports the index of the best-of effort through its second argument.
    efforts.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 5);
    const QVXFRCEffort* bestOf = efforts.GetItemAs(5);
    // 2.0 and 3.0; the unselected 10.0 and the 7.0 after the best-of
    // effort do not count, nor does a wash time of 0.0.
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::FRCN2), 2.5);
    // The mean of one value. Counting the 0.0 as well would give 2.0.
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::WashTime), 4.0);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::VDanN2), 0.1);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::FinalN2), 1.5);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::ClearIndex), 6.0);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::SwitchInError), 20.0);
    // The traces of the RpLp effort, then its lung volumes: TLC 2.5 + 2.0,
    // RV 4.5 - 4.5 is not above 0.
    EXPECT_EQ(bestOf->GetFRCSourceData().GetTracePointCount(), 14);
    // The RpLp effort has no SVC trace, so the leftover point disappears: both traces are
    // replaced, not merged.
    EXPECT_EQ(bestOf->GetSVCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::TLCN2), 4.5);
    EXPECT_EQ(bestOf->GetVariable(QVXFRCEffort::RVN2), 0.0);
    EXPECT_TRUE(bestOf->IsModified());
}

TEST(QVXFRCEffortsCollection, AStageWithoutSelectedOrRpLpEffortsGetsNoValuesAndNoTraces)
{
    QVXVisit visit;
    FRCEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    // The one effort before this best-of effort is not selected, so there is nothing to average
    // and the leftover values must become 0.0.
    efforts.CalculateArtificialEffort(&POST, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 8);
    const QVXFRCEffort* bestOf = efforts.GetItemAs(8);
    for (int id : AVERAGED)
        EXPECT_EQ(bestOf->GetVariable(id), 0.0) << id;
    EXPECT_EQ(bestOf->GetFRCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(bestOf->GetSVCSourceData().GetTracePointCount(), 0);

    // A stage without a best-of effort changes nothing.
    FRCEfforts unstaged;
    unstaged.Append(Effort(BASELINE, true, 2.0));
    // The index still holds 8 from the call above, so the -1 shows that it is written even when no
    // best-of effort is found.
    unstaged.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    EXPECT_EQ(artificialIndex, -1);
}

TEST(QVXFRCEffortsCollection, ThePredictedRowBorrowsPredictedValuesOfTheOtherTests)
{
    QVXVisit visit;
    QVXFRCEffortsCollection& efforts = visit.GetFRCEfforts();
    // The row has to be inserted before GetPredEffort is used to fill it.
    efforts.InsertEmptyPredEffort();
    efforts.GetPredEffort()->SetVariable(QVXFRCEffort::VCSVC, 9.0);
    visit.GetPlethEfforts().InsertEmptyPredEffort();
    visit.GetPlethEfforts().GetPredEffort()->SetVariable(QVXPlethEffort::TrappGas, 0.3);

    // No predicted SVC row: only the trapped gas.
    efforts.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXFRCEffort::TrappGas), 0.3);
    // With no predicted SVC row to borrow from, the old VC stays. A measured effort without an SVC
    // partner is reset to zero instead.
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXFRCEffort::VCSVC), 9.0);

    visit.GetSVCEfforts().InsertEmptyPredEffort();
    QVXPFEffort* SVCPredicted = visit.GetSVCEfforts().GetPredEffort();
    SVCPredicted->SetVariable(QVXSVCEffort::VCSVC, 4.8);
    SVCPredicted->SetVariable(QVXSVCEffort::ICSVC, 3.1);
    SVCPredicted->SetVariable(QVXSVCEffort::ERVSVC, 1.7);
    // Now that the source row exists, the same call replaces the old 9.0 with 4.8.
    efforts.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXFRCEffort::VCSVC), 4.8);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXFRCEffort::ICSVC), 3.1);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXFRCEffort::ERVSVC), 1.7);
}
