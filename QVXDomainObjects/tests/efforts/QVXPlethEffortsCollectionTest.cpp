#include "QVXPlethEffortsCollection.h"

#include "QVXSVCEffort.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Opens the best-of rule to the tests.
class PlethEfforts : public QVXPlethEffortsCollection
{
public:
    using QVXPlethEffortsCollection::CalculateArtificialEffort;
};

const QVXPFProtocolStage BASELINE = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);
const QVXPFProtocolStage POST = testvisits::ProtocolStage("Post", 2, 0, 0.0);

QVXPlethEffort Effort(const QVXPFProtocolStage& stage, bool raw, bool tgv, double resistance, double volume,
                      double frequency)
{
    QVXPlethEffort effort;
    effort.SetProtocolStage(stage);
    effort.SetSelected(raw, QVXPlethEffort::RAWFlag);
    effort.SetSelected(tgv, QVXPlethEffort::TGVFlag);
    effort.SetVariable(QVXPlethEffort::Raw, resistance);
    effort.SetVariable(QVXPlethEffort::VPant, volume);
    effort.SetVariable(QVXPlethEffort::TGVPleth, volume);
    effort.SetVariable(QVXPlethEffort::VPantFreq, frequency);
    return effort;
}

QVXPlethEffort BestOf(const QVXPFProtocolStage& stage)
{
    QVXPlethEffort effort = Effort(stage, true, true, 9.0, 9.0, 9.0);
    effort.SetEffortTypeID(QVXPFEffort::KindStage);
    effort.SetEffortArtificial(1);
    effort.SetVariable(QVXPlethEffort::PlethClosedSlope, -9.0);
    effort.GetPlethOpenSourceData().AddTracePoint({1.0, 1.0});
    return effort;
}

// Baseline (after the predicted and SD rows): RAW-selected Raw 2.0, a
// TGV-selected effort with Raw 4.0 and TGV 3.0 (the RpLp effort, with its
// lines and a trace), a RAW-selected Raw 0.0, one with neither flag, the
// best-of effort (whose flags are set) and a RAW- and TGV-selected effort
// after it. Post: a
// TGV-selected effort of TGV 2.5 and the best-of effort.
PlethEfforts StagedEfforts()
{
    PlethEfforts efforts;
    efforts.InsertEmptySDEffort();
    efforts.Append(Effort(BASELINE, true, false, 2.0, 2.8, 70.0));
    QVXPlethEffort rpLp = Effort(BASELINE, false, true, 4.0, 3.0, 80.0);
    rpLp.SetEffortRpLp(1);
    rpLp.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.4);
    rpLp.SetPlethAutoOpenSlope(200.0);
    rpLp.GetPlethClosedSourceData().AddTracePoint({10.0, -4.0});
    efforts.Append(rpLp);
    efforts.Append(Effort(BASELINE, true, false, 0.0, 3.2, 90.0));
    efforts.Append(Effort(BASELINE, false, false, 8.0, 8.0, 100.0));
    efforts.Append(BestOf(BASELINE));
    efforts.Append(Effort(BASELINE, true, true, 50.0, 50.0, 50.0));
    efforts.Append(Effort(POST, false, true, 6.0, 2.5, 0.0));
    efforts.Append(BestOf(POST));
    return efforts;
}

// The SVC best-of efforts of both stages: ERV 1.0 and VC 4.0.
QVXVisit VisitWithSVC()
{
    QVXVisit visit;
    for (const QVXPFProtocolStage& stage : {BASELINE, POST})
    {
        QVXSVCEffort SVC;
        SVC.SetProtocolStage(stage);
        SVC.SetEffortTypeID(QVXPFEffort::KindStage);
        SVC.SetVariable(QVXSVCEffort::ERVSVC, 1.0);
        SVC.SetVariable(QVXSVCEffort::VCSVC, 4.0);
        visit.GetSVCEfforts().Append(SVC);
    }
    return visit;
}
} // namespace

TEST(QVXPlethEffortsCollection, TheBestOfEffortAveragesEachGroupOverItsOwnSelection)
{
    QVXVisit visit = VisitWithSVC();
    PlethEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 6);
    const QVXPlethEffort* bestOf = efforts.GetItemAs(6);
    // Resistance from the RAW-selected efforts (2.0 and 0.0, which does not
    // count); their panting volumes 2.8 and 3.2.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::Raw), 2.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::VPant), 3.0);
    // Volume from the TGV-selected effort alone; RV and TLC follow it.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::TGVPleth), 3.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::RVPleth), 2.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::TLCPleth), 6.0);
    EXPECT_NEAR(bestOf->GetVariable(QVXPlethEffort::RVTLCPl), 100.0 / 3.0, 1e-12);
    // The frequency from either group: 70, 80 and 90.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::VPantFreq), 80.0);
    // A variable that is 0.0 everywhere stays 0.0.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::sRaw), 0.0);
    // The lines and traces of the RpLp effort.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::PlethClosedSlope), -0.4);
    EXPECT_EQ(bestOf->GetPlethAutoOpenSlope(), 200.0);
    EXPECT_EQ(bestOf->GetPlethClosedSourceData().GetTracePointCount(), 1);
    EXPECT_EQ(bestOf->GetPlethOpenSourceData().GetTracePointCount(), 0);
    // No flag is left.
    EXPECT_FALSE(bestOf->IsSelected(QVXPlethEffort::RAWFlag));
    EXPECT_FALSE(bestOf->IsSelected(QVXPlethEffort::TGVFlag));
    EXPECT_FALSE(bestOf->IsSelected(0));
    EXPECT_TRUE(bestOf->IsModified());

    // A best-of effort that holds the RpLp flag loses it.
    efforts.GetItemAs(6)->SetEffortRpLp(1);
    efforts.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    EXPECT_EQ(bestOf->GetEffortRpLp(), 0);
    EXPECT_FALSE(bestOf->IsSelected(0));
}

TEST(QVXPlethEffortsCollection, WithoutAnRpLpEffortTheBestOfEffortHasNoLinesOrTraces)
{
    QVXVisit visit = VisitWithSVC();
    PlethEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&POST, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 9);
    const QVXPlethEffort* bestOf = efforts.GetItemAs(9);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::PlethClosedSlope), 0.0);
    EXPECT_EQ(bestOf->GetPlethOpenSourceData().GetTracePointCount(), 0);
    // The TGV-only effort gives its volume but no resistance; its
    // frequency of 0.0 does not count.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::TGVPleth), 2.5);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::Raw), 0.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::VPantFreq), 0.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::RVPleth), 1.5);

    PlethEfforts unstaged;
    unstaged.Append(Effort(BASELINE, true, true, 2.0, 3.0, 70.0));
    unstaged.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    EXPECT_EQ(artificialIndex, -1);
}

TEST(QVXPlethEffortsCollection, DeselectingTheOnlyVolumeEffortEmptiesTheStageVolumes)
{
    QVXVisit visit = VisitWithSVC();
    PlethEfforts efforts = StagedEfforts();
    int artificialIndex = 0;
    efforts.SetEffortFlagSelected(3, artificialIndex, false, &visit, QVXPlethEffort::TGVFlag);
    EXPECT_EQ(artificialIndex, 6);
    // The RpLp flag keeps the effort itself selected.
    EXPECT_FALSE(efforts.GetItemAs(3)->IsSelected(QVXPlethEffort::TGVFlag));
    EXPECT_TRUE(efforts.GetItemAs(3)->IsSelected(0));
    EXPECT_TRUE(efforts.GetItemAs(3)->IsModified());
    const QVXPlethEffort* bestOf = efforts.GetItemAs(6);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::TGVPleth), 0.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::RVPleth), 0.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::TLCPleth), 0.0);
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::Raw), 2.0);
    // 70 and 90.
    EXPECT_EQ(bestOf->GetVariable(QVXPlethEffort::VPantFreq), 80.0);
}

TEST(QVXPlethEffortsCollection, ThePredictedRowBorrowsThePredictedSVCVolumes)
{
    QVXVisit visit;
    QVXPlethEffortsCollection& efforts = visit.GetPlethEfforts();
    efforts.InsertEmptyPredEffort();
    efforts.GetPredEffort()->SetVariable(QVXPlethEffort::VCSVC, 9.0);
    efforts.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXPlethEffort::VCSVC), 9.0);

    visit.GetSVCEfforts().InsertEmptyPredEffort();
    QVXPFEffort* SVCPredicted = visit.GetSVCEfforts().GetPredEffort();
    SVCPredicted->SetVariable(QVXSVCEffort::VCSVC, 4.8);
    SVCPredicted->SetVariable(QVXSVCEffort::ICSVC, 3.1);
    SVCPredicted->SetVariable(QVXSVCEffort::ERVSVC, 1.7);
    efforts.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXPlethEffort::VCSVC), 4.8);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXPlethEffort::ICSVC), 3.1);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(QVXPlethEffort::ERVSVC), 1.7);
}
