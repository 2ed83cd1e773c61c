/*
 * Checks how slow vital capacity efforts are measured, how the reserve volume is derived and how
 * the best effort of a stage is selected. Calculate reads VC and IC from the trace and, when a
 * static switch is on, compares the effort with those stored in the visit and sets the selection
 * flags; ComputeVariables then derives ERV from VC and IC. Calling Calculate alone therefore
 * leaves ERV at 0.0, as several tests expect. The traces are synthetic, and their volumes rise on
 * expiration.
 */
#include "QVXSVCEffort.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXCapturedReports.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The automatic selection for one test; the program default is off.
class AutomaticSelection
{
public:
    // The switch is static and so shared by all efforts. The destructor turns it off however the
    // test ends, because a switch left on would change the results of later tests.
    AutomaticSelection() { QVXSVCEffort::SetCalcOption(true); }
    ~AutomaticSelection() { QVXSVCEffort::SetCalcOption(false); }
};

QVXSVCEffort EffortOf(const synthetic::VolumeTrace& trace)
{
    QVXSVCEffort effort;
    synthetic::AppendTo(effort.GetSVCSourceData(), trace);
    return effort;
}

// Four tidal breaths at an end-expiratory level of 3.0 L, a maximal
// inspiration to 0.5 L and a slow expiration to 5.0 L: VC 4.5, IC 2.5,
// ERV 2.0.
synthetic::VolumeTrace FullManoeuvre()
{
    // VC is highest less lowest, 5.0 - 0.5; IC is the end-expiratory level less the lowest, 3.0 -
    // 0.5; ERV is the highest less that level, 5.0 - 3.0.
    return synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 5.0);
}

QVXPFProtocolStage StageOf(uint8_t index)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(index == 1 ? "Baseline" : "Post");
    stage.SetIndex(index);
    return stage;
}

// Builds an effort that has results but no trace, as a candidate for the selection or as input for
// ComputeVariables. The three volumes need not agree with each other, and some tests rely on that.
QVXSVCEffort StoredEffort(uint8_t stageIndex, double vitalCapacity, double inspiratoryCapacity,
                          double expiratoryReserveVolume, bool selected)
{
    QVXSVCEffort effort;
    effort.SetProtocolStage(StageOf(stageIndex));
    effort.SetVariable(QVXSVCEffort::VCSVC, vitalCapacity);
    effort.SetVariable(QVXSVCEffort::ICSVC, inspiratoryCapacity);
    effort.SetVariable(QVXSVCEffort::ERVSVC, expiratoryReserveVolume);
    effort.SetSelected(selected, 0);
    return effort;
}

void ExpectVolumes(const QVXSVCEffort& effort, double vitalCapacity, double inspiratoryCapacity,
                   double expiratoryReserveVolume)
{
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSVCEffort::VCSVC), vitalCapacity);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSVCEffort::ICSVC), inspiratoryCapacity);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXSVCEffort::ERVSVC), expiratoryReserveVolume);
}
} // namespace

TEST(QVXSVCEffort, CalculateMeasuresTheManoeuvreAndComputeVariablesTheReserve)
{
    QVXCapturedReports reports;
    QVXVisit visit;
    QVXSVCEffort effort = EffortOf(FullManoeuvre());
    // No AutomaticSelection is in force here, so the visit's efforts play no part.
    effort.Calculate(&visit);
    ExpectVolumes(effort, 4.5, 2.5, 0.0);
    EXPECT_EQ(effort.GetAutoICSVC(), 2.5);

    effort.ComputeVariables(&visit);
    // The reserve is VC less IC, 4.5 - 2.5 = 2.0, and storing it marks the effort as modified.
    ExpectVolumes(effort, 4.5, 2.5, 2.0);
    EXPECT_TRUE(effort.IsModified());

    // An inspiratory capacity changed by hand gives a new reserve; the
    // automatic one stays what the trace gave.
    effort.SetVariable(QVXSVCEffort::ICSVC, 2.0);
    effort.ComputeVariables(&visit);
    ExpectVolumes(effort, 4.5, 2.0, 2.5);
    EXPECT_EQ(effort.GetAutoICSVC(), 2.5);
    EXPECT_TRUE(reports.Messages().empty());
}

// The end-expiratory level is taken from the peaks of quiet breathing, which must lie below the
// maximum of the trace. Without such a peak IC is 0.0, and the reserve must then be 0.0 too
// instead of taking the whole VC: the ramp would otherwise show a reserve of 3.0.
TEST(QVXSVCEffort, WithoutAnEndExpiratoryLevelThereIsNoInspiratoryCapacityNorReserve)
{
    synthetic::VolumeTrace tidalOnly;
    // Quiet breathing alone: every peak lies at the maximum of 3.0 L.
    synthetic::AppendSineBreathing(tidalOnly, 2.5, 0.5, 100, 400, true);
    synthetic::VolumeTrace rampOnly;
    // A slow expiration from 1.0 L to 4.0 L has no peak at all.
    rampOnly.volumes.push_back(1.0);
    synthetic::AppendRamp(rampOnly, 4.0, 150);
    struct Case
    {
        const char* name;
        synthetic::VolumeTrace trace;
        double vitalCapacity;
    };
    const Case cases[] = {
        {"peaks at the maximum", tidalOnly, 0.5},
        {"no peaks", rampOnly, 3.0},
        {"no points", {}, 0.0},
    };
    QVXVisit visit;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXSVCEffort effort = EffortOf(test.trace);
        // Values of 9.0 are planted so that results merely left untouched cannot pass for results
        // set to 0.0.
        effort.SetVariable(QVXSVCEffort::ICSVC, 9.0);
        effort.SetVariable(QVXSVCEffort::ERVSVC, 9.0);
        effort.SetAutoICSVC(9.0);
        effort.Calculate(&visit);
        effort.ComputeVariables(&visit);
        ExpectVolumes(effort, test.vitalCapacity, 0.0, 0.0);
        EXPECT_EQ(effort.GetAutoICSVC(), 0.0);
    }
}

TEST(QVXSVCEffort, ComputeVariablesLeavesPredictedRowsManualEffortsAndAMissingVisitAlone)
{
    QVXVisit visit;
    // The reserve of 9.0 contradicts VC less IC, 4.0 - 1.0 = 3.0, so a recalculation would be
    // visible. The same numbers serve for all three efforts in this test.
    QVXSVCEffort predicted = StoredEffort(0, 4.0, 1.0, 9.0, false);
    predicted.SetEffortTypeID(QVXPFEffort::KindPredicted);
    QVXSVCEffort manual = StoredEffort(1, 4.0, 1.0, 9.0, true);
    manual.SetEffortManual(true);
    for (QVXSVCEffort* effort : {&predicted, &manual})
    {
        effort->ComputeVariables(&visit);
        ExpectVolumes(*effort, 4.0, 1.0, 9.0);
        EXPECT_FALSE(effort->IsModified());
    }

    QVXCapturedReports reports;
    QVXSVCEffort measured = StoredEffort(1, 4.0, 1.0, 9.0, true);
    // This effort is neither predicted nor manual; the null visit alone stops the calculation,
    // with a report.
    measured.ComputeVariables(nullptr);
    ExpectVolumes(measured, 4.0, 1.0, 9.0);
    EXPECT_FALSE(measured.IsModified());
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Visit is not initialized."}));
}

// Entered values must win over a trace that is present, which would give VC 4.5 and IC 2.5. The
// switch is on to show that a manual effort also leaves Calculate before the selection.
TEST(QVXSVCEffort, AManuallyEnteredEffortIsNeverRecalculated)
{
    AutomaticSelection selection;
    QVXVisit visit;
    visit.SetLastPFProtocolStageIndex(1);
    visit.GetSVCEfforts().Append(StoredEffort(1, 3.0, 1.5, 1.5, true));
    QVXSVCEffort manual = EffortOf(FullManoeuvre());
    manual.SetEffortManual(true);
    manual.SetVariable(QVXSVCEffort::VCSVC, 3.8);
    manual.SetVariable(QVXSVCEffort::ICSVC, 2.1);
    manual.SetAutoICSVC(1.9);

    QVXCapturedReports reports;
    manual.Calculate(&visit);
    ExpectVolumes(manual, 3.8, 2.1, 0.0);
    EXPECT_EQ(manual.GetAutoICSVC(), 1.9);
    EXPECT_FALSE(manual.IsSelected(0));
    // The stored effort has the smaller VC, 3.0 against 3.8, yet it keeps its flag because no
    // comparison took place.
    EXPECT_TRUE(visit.GetSVCEfforts().GetItemAs(0)->IsSelected(0));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered SVC effort."}));
}

TEST(QVXSVCEffort, WithTheSwitchOffCalculateSelectsNothing)
{
    QVXVisit visit;
    visit.SetLastPFProtocolStageIndex(1);
    visit.GetSVCEfforts().Append(StoredEffort(1, 3.0, 1.5, 1.5, true));
    // Cleared so that the check at the end shows whether Calculate touched the stored effort.
    visit.GetSVCEfforts().ClearModifiedFlags();
    QVXSVCEffort effort = EffortOf(FullManoeuvre());
    effort.Calculate(&visit);
    ExpectVolumes(effort, 4.5, 2.5, 0.0);
    // The new VC of 4.5 beats the stored 3.0, so with the switch on this effort would be selected
    // and the stored one deselected. Calculate by itself does not mark an effort as modified; that
    // is left to the selection and to ComputeVariables.
    EXPECT_FALSE(effort.IsSelected(0));
    EXPECT_FALSE(effort.IsModified());
    const QVXSVCEffort* stored = visit.GetSVCEfforts().GetItemAs(0);
    EXPECT_TRUE(stored->IsSelected(0));
    EXPECT_FALSE(stored->IsModified());
}

TEST(QVXSVCEffort, TheLargestVitalCapacityOfTheStageNowTestedIsSelected)
{
    // Stored efforts of the visit: A, B and C of stage 2 (the stage now
    // tested), D of stage 1. C has the largest vital capacity but neither
    // an inspiratory capacity nor a reserve; A and B tie at 4.5.
    synthetic::VolumeTrace tidalOnly;
    synthetic::AppendSineBreathing(tidalOnly, 2.5, 0.5, 100, 400, true);
    struct Case
    {
        const char* name;
        synthetic::VolumeTrace trace;
        bool newSelected;
        // The expected index is compared with 0 to 2 only; D is checked separately since its flag
        // must not change.
        int storedSelected; // index among A, B, C, D; -1 none of stage 2
    };
    const Case cases[] = {
        // The new effort, VC 4.5 and IC 2.5, is met first.
        {"new effort ties with the best", FullManoeuvre(), true, -1},
        // VC 4.0: A, the first of A and B.
        {"a stored effort is larger", synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 4.5), false, 0},
        // VC 5.0 and IC 2.5.
        {"the new effort is largest", synthetic::SlowVitalCapacity(3.0, 0.5, 4, 0.5, 5.5), true, -1},
        // VC 0.5 without IC.
        {"the new effort has no inspiratory capacity", tidalOnly, false, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AutomaticSelection selection;
        QVXVisit visit;
        visit.SetLastPFProtocolStageIndex(2);
        QVXSVCEffortsCollection& efforts = visit.GetSVCEfforts();
        // Adds the predicted and the SD row at 0 and 1, so A, B, C and D are at 2, 3, 4 and 5.
        efforts.InsertEmptySDEffort();
        efforts.Append(StoredEffort(2, 4.5, 2.5, 2.0, false));
        efforts.Append(StoredEffort(2, 4.5, 0.0, 2.5, true));
        efforts.Append(StoredEffort(2, 4.6, 0.0, 0.0, true));
        // D has by far the largest VC, 9.0, and would win in every case if the stage were ignored.
        efforts.Append(StoredEffort(1, 9.0, 4.0, 5.0, true));
        efforts.ClearModifiedFlags();

        QVXSVCEffort effort = EffortOf(test.trace);
        // The new effort carries stage 1 although stage 2 is being tested. It still competes with
        // A, B and C, so the candidates are chosen by the visit's stage index and not by the stage
        // of the new effort.
        effort.SetProtocolStage(StageOf(1));
        effort.Calculate(&visit);
        EXPECT_EQ(effort.IsSelected(0), test.newSelected);
        // Each candidate is marked as modified, including those whose selection ends as it began,
        // such as A when the new effort wins.
        EXPECT_TRUE(effort.IsModified());
        for (int stored = 0; stored < 3; ++stored)
        {
            const QVXSVCEffort* candidate = efforts.GetItemAs(2 + stored);
            EXPECT_EQ(candidate->IsSelected(0), stored == test.storedSelected) << "stored " << stored;
            EXPECT_TRUE(candidate->IsModified());
        }
        // Another stage and the predicted and SD rows are left alone.
        EXPECT_TRUE(efforts.GetItemAs(5)->IsSelected(0));
        EXPECT_FALSE(efforts.GetItemAs(5)->IsModified());
        EXPECT_FALSE(efforts.GetItemAs(0)->IsModified());
        EXPECT_FALSE(efforts.GetItemAs(1)->IsModified());
    }
}

// A candidate needs a VC as well as an IC or a reserve. The first stored effort lacks the VC, the
// second has nothing but a VC, and the ramp gives VC 3.0 without IC.
TEST(QVXSVCEffort, WithoutQualifyingCandidateEveryCandidateStaysDeselected)
{
    AutomaticSelection selection;
    QVXVisit visit;
    visit.SetLastPFProtocolStageIndex(1);
    visit.GetSVCEfforts().Append(StoredEffort(1, 0.0, 2.0, 1.0, true));
    visit.GetSVCEfforts().Append(StoredEffort(1, 3.0, 0.0, 0.0, true));
    synthetic::VolumeTrace rampOnly;
    rampOnly.volumes.push_back(1.0);
    synthetic::AppendRamp(rampOnly, 4.0, 150);
    QVXSVCEffort effort = EffortOf(rampOnly);
    // All three candidates start out selected. The old flags must go even though no winner
    // replaces them, so the stage ends with no selection.
    effort.SetSelected(true, 0);
    effort.Calculate(&visit);
    EXPECT_FALSE(effort.IsSelected(0));
    EXPECT_FALSE(visit.GetSVCEfforts().GetItemAs(0)->IsSelected(0));
    EXPECT_FALSE(visit.GetSVCEfforts().GetItemAs(1)->IsSelected(0));
}

TEST(QVXSVCEffort, TheSelectionNeedsAVisit)
{
    AutomaticSelection selection;
    QVXCapturedReports reports;
    QVXSVCEffort effort = EffortOf(FullManoeuvre());
    // The volumes need only the trace and are measured before the missing visit is reported; just
    // the selection is left out.
    effort.Calculate(nullptr);
    ExpectVolumes(effort, 4.5, 2.5, 0.0);
    EXPECT_FALSE(effort.IsSelected(0));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Visit is not initialized."}));
}

TEST(QVXSVCEffort, CopiesCarryTheTrace)
{
    QVXSVCEffort effort = EffortOf(FullManoeuvre());
    effort.GetSVCSourceData().SetEndTidalTime(20.0);
    QVXSVCEffort assigned;
    assigned = effort;
    QVXSVCEffort constructed(effort);
    // Clearing the source after both copies are made shows that each copy holds its own points,
    // peaks and end tidal time. Shared data would read as zero in the loop below.
    effort.Clear();
    EXPECT_EQ(effort.GetSVCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetSVCSourceData().GetEndTidalTime(), 0.0);
    for (const QVXSVCEffort* copy : {&assigned, &constructed})
    {
        EXPECT_EQ(copy->GetTestType(), PF_TEST_TYPE_SVC);
        EXPECT_EQ(copy->GetSVCSourceData().GetTracePointCount(), 600);
        EXPECT_EQ(copy->GetSVCSourceData().GetPeakCount(), 4);
        EXPECT_EQ(copy->GetSVCSourceData().GetEndTidalTime(), 20.0);
    }
}
