/*
 * Exercises how the best-of row of a protocol stage is rebuilt from the selected manoeuvres of a
 * DLCO collection. Each test fills a collection, lets CalculateArtificialEffort find the best-of
 * row and write its index, then reads that row back. Two selected efforts are averaged, one passes
 * its inputs through, and none leaves zeros. The best-of row starts with stale values, so a result
 * that was not rewritten shows up as a failure.
 */
#include "QVXDLCOEffortsCollection.h"

#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

namespace
{
class DLCOEfforts : public QVXDLCOEffortsCollection
{
public:
    using QVXDLCOEffortsCollection::CalculateArtificialEffort;
};

// Shared by the efforts and by Recalculate, so the stage asked for is the one that the rows carry.
const QVXPFProtocolStage BASELINE = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);

// A selected manoeuvre with VA va, RV rv, TLC tlc, breath hold bht and
// collection protocol protocol.
QVXDLCOEffort Effort(bool selected, double va, double rv, double tlc, double bht, int32_t protocol)
{
    QVXDLCOEffort effort;
    effort.SetProtocolStage(BASELINE);
    effort.SetSelected(selected, 0);
    effort.SetVariable(QVXDLCOEffort::VA, va);
    effort.SetVariable(QVXDLCOEffort::RVSB, rv);
    effort.SetVariable(QVXDLCOEffort::TLCSB, tlc);
    // The same marker in each effort: a plain mean would return 99.0 again, so another result
    // proves that the ratio was derived.
    effort.SetVariable(QVXDLCOEffort::RVTLCSB, 99.0);
    // With VA 6.0 this gives IVC 5.0, from which the cross-test step gets RV 1.0. With VA 0.0 it
    // would be -1.0, so such callers set IVC themselves.
    effort.SetVariable(QVXDLCOEffort::IVC, va - 1.0);
    effort.SetVariable(QVXDLCOEffort::FiNe, 0.3);
    effort.SetVariable(QVXDLCOEffort::BHT, bht);
    effort.SetVariable(QVXDLCOEffort::StopCollectVol, 1.5);
    effort.SetCollectionProtocol(protocol);
    return effort;
}

QVXDLCOEffort BestOf()
{
    // Stale 9.0 values, protocol 7 and one trace point, which a recalculation has to replace or
    // clear.
    QVXDLCOEffort effort = Effort(false, 9.0, 9.0, 9.0, 9.0, 7);
    effort.SetEffortTypeID(QVXPFEffort::KindStage);
    effort.SetEffortArtificial(1);
    effort.GetSVCSourceData().AddTracePoint({1.0, 0.5});
    return effort;
}

int Recalculate(DLCOEfforts& efforts, QVXVisit& visit)
{
    // Neither a row index nor the -1 for a missing best-of row, so an index left unwritten is
    // noticed.
    int index = -2;
    efforts.CalculateArtificialEffort(&BASELINE, index, &visit);
    return index;
}
} // namespace

TEST(QVXDLCOEffortsCollection, TwoSelectedEffortsAverageAndClearTheSingleManoeuvreInputs)
{
    QVXVisit visit;
    DLCOEfforts efforts;
    // Adds two placeholder rows at indexes 0 and 1, which moves the best-of row, appended last, to
    // index 5.
    efforts.InsertEmptySDEffort();
    // Lung volumes entered without an alveolar volume, so that the best-of
    // effort's cross-test step leaves its RV and TLC as averaged.
    QVXDLCOEffort first = Effort(true, 0.0, 2.0, 6.0, 10.0, 1);
    first.SetVariable(QVXDLCOEffort::IVC, 5.0);
    efforts.Append(first);
    QVXDLCOEffort rpLp = Effort(true, 0.0, 0.0, 4.0, 11.0, 2);
    rpLp.SetVariable(QVXDLCOEffort::IVC, 4.0);
    rpLp.SetEffortRpLp(1);
    rpLp.GetSVCSourceData().AddTracePoint({2.0, 0.5});
    rpLp.GetSVCSourceData().SetMark1(1.25);
    rpLp.GetGasSourceData().AddTracePoint({0.2, 0.5});
    efforts.Append(rpLp);
    // Not selected: its 20.0 values would visibly shift the means if it were counted.
    efforts.Append(Effort(false, 20.0, 20.0, 20.0, 20.0, 3));
    efforts.Append(BestOf());

    ASSERT_EQ(Recalculate(efforts, visit), 5);
    const QVXDLCOEffort& best = *efforts.GetItemAs(5);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::VA), 0.0);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::IVC), 4.5);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::RVSB), 2.0); // the 0.0 left out
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::TLCSB), 5.0);
    // Not averaged (99.0 in each) but RV / TLC of the means.
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::RVTLCSB), 40.0);
    // The inputs were 10.0 and 11.0 s; with two manoeuvres no single breath hold applies, so the
    // result is 0.0 and not 10.5.
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::BHT), 0.0);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::FiNe), 0.0);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::StopCollectVol), 0.0);
    EXPECT_EQ(best.GetCollectionProtocol(), -1);
    // The traces of the RpLp effort.
    EXPECT_EQ(best.GetSVCSourceData().GetValue(CHAN_Volume, 0), 2.0);
    EXPECT_EQ(best.GetSVCSourceData().GetMark1(), 1.25);
    EXPECT_EQ(best.GetGasSourceData().GetTracePointCount(), 1);
    EXPECT_TRUE(best.IsModified());
}

TEST(QVXDLCOEffortsCollection, OneSelectedEffortCarriesItsInputsAndNoneLeavesZeros)
{
    QVXVisit visit;
    DLCOEfforts efforts;
    efforts.Append(Effort(false, 5.0, 1.0, 5.0, 11.0, 2));
    efforts.Append(Effort(true, 6.0, 2.0, 6.0, 10.0, 1));
    efforts.Append(BestOf());
    ASSERT_EQ(Recalculate(efforts, visit), 2);
    const QVXDLCOEffort& best = *efforts.GetItemAs(2);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::BHT), 10.0);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::FiNe), 0.3);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::StopCollectVol), 1.5);
    EXPECT_EQ(best.GetCollectionProtocol(), 1);
    // Its cross-test step ran: TLC = VA, RV = VA - IVC.
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXDLCOEffort::RVSB), 1.0);
    // Without an RpLp effort the traces are cleared.
    EXPECT_EQ(best.GetSVCSourceData().GetTracePointCount(), 0);

    // No selected effort: zeros, no protocol, no cross-test step (which
    // would have looked up a reference VC).
    efforts.GetItemAs(1)->SetSelected(false, 0);
    // A marker that the cross-test step would overwrite; it must still be 3.0 afterwards.
    efforts.GetItemAs(2)->SetVariable(QVXDLCOEffort::RefVC, 3.0);
    ASSERT_EQ(Recalculate(efforts, visit), 2);
    // The reference taken before the first check is reused, so this relies on the row being
    // updated in place.
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::VA), 0.0);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::RVTLCSB), 0.0);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::BHT), 0.0);
    EXPECT_EQ(best.GetCollectionProtocol(), -1);
    EXPECT_EQ(best.GetVariable(QVXDLCOEffort::RefVC), 3.0);
}

TEST(QVXDLCOEffortsCollection, PlaceholderRowsAndAStageWithoutBestOf)
{
    QVXVisit visit;
    DLCOEfforts efforts;
    efforts.InsertEmptySDEffort();
    ASSERT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindSD);
    efforts.Append(Effort(true, 6.0, 2.0, 6.0, 10.0, 1));
    // The selected effort alone does not create a best-of row; the index comes back as -1.
    EXPECT_EQ(Recalculate(efforts, visit), -1);
}
