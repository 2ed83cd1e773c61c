/*
 * Checks single-breath nitrogen efforts and the best-of effort of their collection against
 * synthetic curves whose results can be worked out by hand. AddTrace samples a nitrogen curve into
 * an effort; Calculate then finds the phase marks and the exhaled volume, ComputeVariables turns
 * the marks into dead space and closing volume, and ComputeCrossTestVariables adds the lung
 * capacities, for which it needs a visit. The tests keep this order because each step reads what
 * the earlier one left in the effort. The collection test stores results directly instead and
 * checks how they are averaged.
 */
#include "QVXSBN2Effort.h"
#include "QVXSBN2EffortsCollection.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double STEP = 0.02;

// Exhaled volume 0 to last in steps (0.02 L unless given) with the
// nitrogen n(v).
void AddTrace(QVXSBN2SourceData& data, double last, const std::function<double(double)>& nitrogen,
              double step = STEP)
{
    // The 1e-9 keeps the end point when i * step rounds to just above last. Both ends count, so
    // 4.0 L gives 201 points (index 0 to 200) and 1.0 L gives 51.
    for (int i = 0; i * step <= last + 1e-9; ++i)
        data.AddTracePoint({i * step, nitrogen(i * step)});
}

// Dead space gas (no nitrogen) up to 0.12 L, a step to the plateau at
// 0.14 L rising 2 %/L, airway closure from 3.6 L rising 20 %/L, to 4.0 L.
double SingleBreathCurve(double v)
{
    // The limit lies between the samples at 0.12 and 0.14 L, so rounding of i * step cannot move
    // the step to another index.
    if (v < 0.13)
        return 0.0;
    const double plateau = 30.0 + 2.0 * (v - 0.14);
    // The two lines meet at 3.6 L, at 30 + 2 * 3.46 = 36.92 %, so the curve bends there without a
    // jump; the steeper one reaches 44.92 % at 4.0 L.
    return v < 3.6 - 1e-9 ? plateau : 30.0 + 2.0 * (3.6 - 0.14) + 20.0 * (v - 3.6);
}

class SBN2Efforts : public QVXSBN2EffortsCollection
{
public:
    using QVXSBN2EffortsCollection::CalculateArtificialEffort;
};
} // namespace

TEST(QVXSBN2Effort, PhasesDeadSpaceAndClosingVolumeOfASyntheticCurve)
{
    QVXSBN2Effort effort;
    AddTrace(effort.GetSBN2SourceData(), 4.0, SingleBreathCurve);
    synthetic::AppendTo(effort.GetSVCSourceData(), synthetic::SlowVitalCapacity(2.5, 0.5, 4, 0.5, 4.5));
    effort.SetExternalDeadSpace(30.0);
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);

    const QVXSBN2SourceData& data = effort.GetSBN2SourceData();
    // Rise: 0.0 at index 5, 30 at index 7. Plateau: the four-point mean is
    // flat from index 10 on, so the slopes at 10 and 12 first average below
    // 5 %/L at 12. Closure: the first point above the plateau line.
    EXPECT_EQ(data.GetMarks().phase2Start, 5);
    // With 0.02 L between points, index 12 is 0.24 L and index 180 below is 3.6 L, the bend of the
    // curve.
    EXPECT_EQ(data.GetMarks().phase3Start, 12);
    EXPECT_EQ(data.GetMarks().phase3End, 180);
    EXPECT_EQ(data.GetSecondMarks(), data.GetMarks());
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSBN2Effort::SVCSBN2), 4.0);
    // Equal areas at the step: 0.14 L, less 30 mL of mouthpiece.
    EXPECT_DOUBLE_EQ(data.GetDeadSpaceVolume(), 0.14);
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::VDanSBN2), 0.11, 1e-12);
    // Closing volume 4.0 - 3.6 L, 10 % of the vital capacity.
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CV), 0.4, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CVVC), 10.0, 1e-7);
    // The plateau line: 2 %/L through 30 % at 0.14 L.
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::DPhase3), 2.0, 1e-9);
    EXPECT_NEAR(data.GetPhase3Intercept(), 30.0 - 2.0 * 0.14, 1e-9);
    // Inspiratory capacity: end-expiratory level 2.5 less the lowest 0.5.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSBN2Effort::ICSBN2), 2.0);

    // 200 mL of mouthpiece is more than the 0.14 L found, so the dead space is held at 0.0 rather
    // than becoming -0.06 L.
    effort.SetExternalDeadSpace(200.0);
    effort.ComputeVariables(nullptr);
    EXPECT_EQ(effort.GetVariable(QVXSBN2Effort::VDanSBN2), 0.0);
}

// ComputeVariables must cope with marks that were stored earlier and do not fit the trace. Each
// bad set is put into a copy of a calculated effort, and the search has to give the same marks as
// Calculate did.
TEST(QVXSBN2Effort, StoredMarksOutsideTheTraceAreFoundAgain)
{
    QVXSBN2Effort calculated;
    AddTrace(calculated.GetSBN2SourceData(), 4.0, SingleBreathCurve);
    calculated.SetExternalDeadSpace(30.0);
    calculated.Calculate(nullptr);
    const QVXSBN2SourceData::PhaseMarks found = calculated.GetSBN2SourceData().GetMarks();
    ASSERT_EQ(found, (QVXSBN2SourceData::PhaseMarks{5, 12, 180}));

    const QVXSBN2SourceData::PhaseMarks stored[] = {
        {5, -1, 180},      // an old volume mark beyond the trace
        {5, 12, 5000},     // past the end
        {-32768, 12, 180}, // before the start
        {12, 5, 180},      // out of order
    };
    for (const QVXSBN2SourceData::PhaseMarks& marks : stored)
    {
        SCOPED_TRACE(testing::Message()
                     << marks.phase2Start << " " << marks.phase3Start << " " << marks.phase3End);
        QVXSBN2Effort effort = calculated;
        effort.GetSBN2SourceData().SetMarks(marks);
        effort.GetSBN2SourceData().SetSecondMarks(marks);
        // No dead space is held at this point, so the 0.11 L expected below must come from the
        // marks found again.
        EXPECT_EQ(effort.GetSBN2SourceData().GetDeadSpaceVolume(), 0.0);

        QVXCapturedReports reports;
        effort.ComputeVariables(nullptr);
        EXPECT_TRUE(reports.Messages().empty());
        EXPECT_EQ(effort.GetSBN2SourceData().GetMarks(), found);
        // Only the first set of marks is replaced; the second keeps the stored values, even those
        // outside the trace.
        EXPECT_EQ(effort.GetSBN2SourceData().GetSecondMarks(), marks);
        EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::VDanSBN2), 0.11, 1e-12);
        EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CV), 0.4, 1e-9);
    }
}

TEST(QVXSBN2Effort, TheNitrogenRiseNeedsTheUpperVolume)
{
    // 30 % nearest 0.75 L rising 3 %/L: 31.5 % nearest 1.25 L.
    for (double last : {1.2, 1.25})
    {
        QVXSBN2Effort effort;
        // Steps of 0.05 L put samples exactly on 0.75 L (index 15) and 1.25 L (index 25); the
        // usual 0.02 L steps would miss both.
        AddTrace(
            effort.GetSBN2SourceData(), last, [](double v) { return 30.0 + 3.0 * (v - 0.75); }, 0.05);
        effort.Calculate(nullptr);
        ASSERT_NEAR(effort.GetVariable(QVXSBN2Effort::SVCSBN2), last, 1e-9);
        // The trace to 1.2 L ends one sample short. Its last point holds 31.35 %, so taking the
        // nearest point regardless would give 1.35 instead of the expected 0.0.
        EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::N27501250), last < 1.25 ? 0.0 : 1.5, 1e-9) << last;
    }
}

TEST(QVXSBN2Effort, NitrogenDilutionGivesTotalLungCapacityAndClosingCapacity)
{
    QVXVisit visit;
    QVXSBN2Effort effort;
    // 20 % over 4.0 L: mean exhaled fraction 0.2.
    AddTrace(effort.GetSBN2SourceData(), 4.0, [](double) { return 20.0; });
    effort.Calculate(&visit);
    effort.SetVariable(QVXSBN2Effort::CV, 0.4);
    effort.SetVariable(QVXSBN2Effort::ICSBN2, 2.5);
    effort.ComputeCrossTestVariables(&visit);
    // With a mean fraction of 0.2 the volume is scaled by (1 - 0.2) / (0.8 - 0.2), which gives
    // 5.333 L.
    const double TLC = 4.0 * 0.8 / 0.6;
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::TLCSBN2), TLC, 1e-9);
    // The closing volume is added to what remains after the full expiration: 5.333 - 4.0 + 0.4 =
    // 1.733 L, which is 32.5 % of 5.333 L.
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CC), TLC - 4.0 + 0.4, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CCTLC), 32.5, 1e-9);
    // The level at the end of a quiet breath is 5.333 - 2.5 = 2.833 L, and 1.733 - 2.833 = -1.1.
    // The difference keeps its sign.
    EXPECT_NEAR(effort.GetVariable(QVXSBN2Effort::CCFRC), -1.1, 1e-9);

    // The reference TLC of the matching FVC effort; a best-of effort keeps
    // its averaged results.
    QVXFVCEffort FVC;
    FVC.SetVariable(62, 6.1);
    visit.GetFVCEfforts().Append(FVC);
    effort.SetEffortArtificial(1);
    // 5.0 differs from the 5.333 the trace would give, so a recalculation of the best-of effort
    // would show. The reference value is still fetched for it.
    effort.SetVariable(QVXSBN2Effort::TLCSBN2, 5.0);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_DOUBLE_EQ(effort.GetReferenceTLC(), 6.1);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSBN2Effort::TLCSBN2), 5.0);

    // 80 % or more exhaled: no dilution to measure.
    for (double percent : {80.0, 85.0})
    {
        // The divisor 0.8 minus the mean fraction is zero at 80 % and negative at 85 %, where the
        // formula would yield -12 L. The total and the closing results that rest on it stay 0.0,
        // although a closing volume is set.
        QVXSBN2Effort undiluted;
        AddTrace(undiluted.GetSBN2SourceData(), 4.0, [percent](double) { return percent; });
        undiluted.Calculate(&visit);
        undiluted.SetVariable(QVXSBN2Effort::CV, 0.4);
        undiluted.ComputeCrossTestVariables(&visit);
        EXPECT_EQ(undiluted.GetVariable(QVXSBN2Effort::TLCSBN2), 0.0);
        EXPECT_EQ(undiluted.GetVariable(QVXSBN2Effort::CC), 0.0);
        EXPECT_EQ(undiluted.GetVariable(QVXSBN2Effort::CCTLC), 0.0);
    }
}

TEST(QVXSBN2Effort, EmptyTracesManualEffortsAndAMissingVisit)
{
    QVXSBN2Effort effort;
    synthetic::AppendTo(effort.GetSVCSourceData(), synthetic::SlowVitalCapacity(2.5, 0.5, 4, 0.5, 4.5));
    effort.SetVariable(QVXSBN2Effort::CV, 0.3);
    effort.SetVariable(QVXSBN2Effort::VDanSBN2, 0.1);
    effort.Calculate(nullptr);
    // The inspiratory capacity comes from the slow vital capacity trace alone, so it is found
    // without any nitrogen points.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSBN2Effort::ICSBN2), 2.0);
    // Clearing the flag here makes the last check concern ComputeVariables only: resetting results
    // for an empty trace does not mark the effort as modified.
    effort.SetModified(false);
    effort.ComputeVariables(nullptr);
    EXPECT_EQ(effort.GetVariable(QVXSBN2Effort::CV), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXSBN2Effort::VDanSBN2), 0.0);
    EXPECT_FALSE(effort.IsModified());

    // Capturing starts after the first effort is done, so the list holds only what the manual
    // effort reports, in the order of the calls.
    QVXCapturedReports reports;
    QVXSBN2Effort manual;
    manual.SetEffortManual(true);
    manual.SetVariable(QVXSBN2Effort::SVCSBN2, 4.2);
    manual.Calculate(nullptr);
    manual.ComputeCrossTestVariables(nullptr);
    EXPECT_EQ(manual.GetVariable(QVXSBN2Effort::SVCSBN2), 4.2);
    manual.SetVariable(1, 1.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Manually entered SBN2 effort.", "Visit is not initialized.",
                                        "Invalid SBN2 variable: 1."}));
}

TEST(QVXSBN2EffortsCollection, TheBestOfEffortAveragesNonZeroResultsAndTakesTheRpLpTraces)
{
    const QVXPFProtocolStage stage = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);
    auto effort = [&stage](bool selected, double cv)
    {
        QVXSBN2Effort e;
        e.SetProtocolStage(stage);
        e.SetSelected(selected, 0);
        e.SetVariable(QVXSBN2Effort::CV, cv);
        e.SetVariable(QVXSBN2Effort::TLCSBN2, 6.0);
        return e;
    };
    SBN2Efforts efforts;
    // On an empty collection this adds the predicted row as well as the SD row. With the further
    // SD row below, the appended efforts start at index 3 and the best-of effort lands at 7.
    efforts.InsertEmptySDEffort();
    ASSERT_EQ(efforts.GetCount(), 2);
    EXPECT_EQ(efforts.GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_EQ(efforts.GetItemAs(1)->GetEffortTypeID(), QVXPFEffort::KindSD);
    efforts.InsertEmptySDEffort(); // the predicted row exists: one more SD row only
    EXPECT_EQ(efforts.GetCount(), 3);
    efforts.Append(effort(true, 0.30));
    // Selected but with a closing volume of 0.0: it must supply its trace without pulling down the
    // average.
    QVXSBN2Effort rpLp = effort(true, 0.0);
    rpLp.SetEffortRpLp(1);
    AddTrace(rpLp.GetSBN2SourceData(), 1.0, [](double) { return 25.0; });
    efforts.Append(rpLp);
    efforts.Append(effort(true, 0.36));
    efforts.Append(effort(false, 0.9));
    // Stale results of 9.0 and 3.0 are planted so that the test can tell whether the calculation
    // overwrites them.
    QVXSBN2Effort bestOf = effort(false, 9.0);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetVariable(QVXSBN2Effort::DPhase3, 3.0);
    efforts.Append(bestOf);

    int index = -2;
    efforts.CalculateArtificialEffort(&stage, index, nullptr);
    ASSERT_EQ(index, 7);
    const QVXSBN2Effort& best = *efforts.GetItemAs(7);
    // (0.30 + 0.36) / 2 = 0.33. Counting the zero would give 0.22, and counting the unselected 0.9
    // as a third value would give 0.52.
    EXPECT_NEAR(best.GetVariable(QVXSBN2Effort::CV), 0.33, 1e-12);
    EXPECT_DOUBLE_EQ(best.GetVariable(QVXSBN2Effort::TLCSBN2), 6.0);
    // No selected effort has a value here, so the old 3.0 is cleared rather than kept.
    EXPECT_EQ(best.GetVariable(QVXSBN2Effort::DPhase3), 0.0);
    EXPECT_EQ(best.GetSBN2SourceData().GetTracePointCount(), 51);

    // Once no effort holds the RpLp flag, the next calculation must also remove the trace copied
    // before.
    efforts.GetItemAs(4)->SetEffortRpLp(0);
    efforts.CalculateArtificialEffort(&stage, index, nullptr);
    EXPECT_EQ(best.GetSBN2SourceData().GetTracePointCount(), 0);

    QVXCapturedReports reports;
    EXPECT_EQ(efforts.GetItem(-1), nullptr);
    EXPECT_EQ(efforts.GetItem(efforts.GetCount()), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid SBN2 effort index: -1.", "Invalid SBN2 effort index: 8."}));
}
