/*
 * Runs the best-of calculation of the two strap collections, raw and TGV, through one templated
 * check, as both are expected to follow the same rules on different variable ids. Staged builds
 * six efforts of which only some may count, and CheckBestOf lets the collection find and overwrite
 * the best-of row among them. A second test covers the TGV predicted row, which takes three
 * volumes from the predicted row of the SVC efforts in the same visit.
 */
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapTGVEffortsCollection.h"

#include "QVXSVCEffort.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const QVXPFProtocolStage BASELINE = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);

template <typename Collection> class Opened : public Collection
{
public:
    using Collection::CalculateArtificialEffort;
};

template <typename Effort> Effort StrapEffort(bool selected, const std::vector<int>& ids, double value)
{
    Effort effort;
    effort.SetProtocolStage(BASELINE);
    effort.SetSelected(selected);
    for (int id : ids)
        effort.SetVariable(id, value);
    return effort;
}

// 2.0, 0.0 and 4.0 selected, 9.0 not, then the best-of effort (selected
// and RpLp), then 8.0 after it.
template <typename Collection, typename Effort> Opened<Collection> Staged(const std::vector<int>& ids)
{
    Opened<Collection> efforts;
    efforts.Append(StrapEffort<Effort>(true, ids, 2.0));
    efforts.Append(StrapEffort<Effort>(true, ids, 0.0));
    efforts.Append(StrapEffort<Effort>(false, ids, 9.0));
    efforts.Append(StrapEffort<Effort>(true, ids, 4.0));
    // Starts with 7.0, selected and RpLp, so that each of these has to be changed by the
    // calculation.
    Effort bestOf = StrapEffort<Effort>(true, ids, 7.0);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortRpLp(1);
    efforts.Append(bestOf);
    efforts.Append(StrapEffort<Effort>(true, ids, 8.0));
    return efforts;
}

template <typename Collection, typename Effort> void CheckBestOf(const std::vector<int>& ids)
{
    QVXVisit visit;
    Opened<Collection> efforts = Staged<Collection, Effort>(ids);
    int artificialIndex = 0;
    efforts.CalculateArtificialEffort(&BASELINE, artificialIndex, &visit);
    ASSERT_EQ(artificialIndex, 4);
    const Effort* bestOf = efforts.GetItemAs(4);
    // (2.0 + 4.0) / 2 = 3.0. Counting the 0.0 would give 2.0, counting the unselected 9.0 would
    // give 5.0, and counting the 8.0 behind the best-of row about 4.67.
    for (int id : ids)
        EXPECT_EQ(bestOf->GetVariable(id), 3.0) << id;
    // Never selected, never the RpLp effort.
    EXPECT_FALSE(bestOf->IsSelected());
    EXPECT_EQ(bestOf->GetEffortRpLp(), 0);
    EXPECT_TRUE(bestOf->IsModified());

    // No effort belongs to this stage, so the index has to go from 4 to -1.
    const QVXPFProtocolStage post = testvisits::ProtocolStage("Post", 2, 0, 0.0);
    efforts.CalculateArtificialEffort(&post, artificialIndex, &visit);
    EXPECT_EQ(artificialIndex, -1);
}
} // namespace

TEST(QVXStrapEffortsCollections, BestOfEffortsAverageTheirOwnVariables)
{
    CheckBestOf<QVXStrapRawEffortsCollection, QVXStrapRawEffort>({46, 47, 51, 88, 297});
    CheckBestOf<QVXStrapTGVEffortsCollection, QVXStrapTGVEffort>({89, 100, 101, 296});
}

TEST(QVXStrapEffortsCollections, TheTGVPredictedRowTakesTheSVCPredictedVolumes)
{
    QVXVisit visit;
    QVXStrapTGVEffortsCollection& efforts = visit.GetStrapTGVEfforts();
    efforts.InsertEmptyPredEffort();
    // The 9.0 is a marker: a missing SVC row must leave it as it is, not set it to 0.
    efforts.GetPredEffort()->SetVariable(52, 9.0);
    // No SVC predicted row: nothing is copied.
    efforts.LookupCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(52), 9.0);

    visit.GetSVCEfforts().InsertEmptyPredEffort();
    QVXPFEffort* svcRow = visit.GetSVCEfforts().GetPredEffort();
    svcRow->SetVariable(QVXSVCEffort::VCSVC, 4.5);
    svcRow->SetVariable(QVXSVCEffort::ICSVC, 3.0);
    svcRow->SetVariable(QVXSVCEffort::ERVSVC, 1.5);
    efforts.LookupCrossTestVariables(&visit);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(52), 4.5);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(53), 3.0);
    EXPECT_EQ(efforts.GetPredEffort()->GetVariable(54), 1.5);
}
