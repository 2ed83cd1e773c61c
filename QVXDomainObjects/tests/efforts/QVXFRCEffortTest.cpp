/*
 * Checks how QVXFRCEffort turns a nitrogen washout trace into lung volumes, a clearance index and
 * quality codes. Calculate and ComputeVariables work on the effort's own trace, corrected for the
 * pressure and patient of the visit; ComputeCrossTestVariables then adds IC, ERV and VC from an
 * SVC effort in the visit and derives TLC and RV from them. LookupCrossTestVariables is a separate
 * step that fetches trapped gas from the pleth efforts. Many tests plant stale values first, to
 * show that a result is overwritten or reset to zero.
 */
#include "QVXFRCEffort.h"

#include "QVXSyntheticLungVolumes.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXPatient.h"
#include "QVXPlethEffort.h"
#include "QVXSVCEffort.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Barometric pressure of the tests, mmHg; its dry part is 713 mmHg.
constexpr float SEA_LEVEL = 760.0f;
// Shared by the FRC effort and the SVC effort that belongs to it, so that the cross-test step can
// pair them.
const QVXOleDateTime EFFORT_TIME(2024, 3, 1, 10, 0, 0);

// Builds an effort from a hand-written trace with points 30 s apart. Both lists must have the same
// length, one value per point; this is not checked here. The dead space is given in mL, while the
// volumes are in litres.
QVXFRCEffort EffortWith(const std::vector<double>& volumes, const std::vector<double>& nitrogen,
                        double externalDeadSpaceMl = 0.0)
{
    synthetic::Washout washout;
    washout.volumes = volumes;
    washout.nitrogen = nitrogen;
    for (size_t point = 0; point < volumes.size(); ++point)
        washout.times.push_back(30.0 * static_cast<double>(point));
    QVXFRCEffort effort;
    synthetic::AppendTo(effort.GetFRCSourceData(), washout);
    effort.SetExternalDeadspace(externalDeadSpaceMl);
    effort.SetEffortTime(EFFORT_TIME);
    return effort;
}

// 3.0 L of lungs washed out with 13 breaths of 1.0 L every 4 s, from 80 %
// nitrogen (not measured, so the default) to 80 x 0.75^13 = 1.9006 %: the
// dry trace ends at 3.0 x (80 - 1.9006) / 80 x 713 / 760 = 2.74761 L.
QVXFRCEffort ThreeLitreWashout()
{
    QVXFRCEffort effort;
    synthetic::AppendTo(effort.GetFRCSourceData(),
                        synthetic::NitrogenWashout(3.0, 1.0, 13, 80.0, 4, 713.0 / 760.0));
    effort.SetExternalDeadspace(100.0);
    effort.SetEffortTime(EFFORT_TIME);
    return effort;
}

// Runs the steps in the order they depend on: the cross-test step adds IC to the FRC, so the FRC
// has to be there first.
void Calculate(QVXFRCEffort& effort, QVXVisit& visit)
{
    effort.Calculate(&visit);
    effort.ComputeVariables(&visit);
    effort.ComputeCrossTestVariables(&visit);
}

// The pressure takes part in the FRC correction: at 760 mmHg a washed-out volume is multiplied by
// 760 / 713 = 1.0659.
QVXVisit VisitAt(float barometricPressure)
{
    QVXVisit visit;
    visit.SetBarPress(barometricPressure);
    return visit;
}

// The SVC effort of the same time: IC 2.5, ERV 1.2, VC 4.0.
void AddSVCEffort(QVXVisit& visit, double inspiratoryCapacity = 2.5)
{
    QVXSVCEffort effort;
    effort.SetEffortTime(EFFORT_TIME);
    effort.SetVariable(QVXSVCEffort::ICSVC, inspiratoryCapacity);
    effort.SetVariable(QVXSVCEffort::ERVSVC, 1.2);
    effort.SetVariable(QVXSVCEffort::VCSVC, 4.0);
    visit.GetSVCEfforts().Append(effort);
}
} // namespace

TEST(QVXFRCEffort, AWashoutGivesTheLungVolumeItWasMadeFrom)
{
    QVXVisit visit = VisitAt(SEA_LEVEL);
    AddSVCEffort(visit);
    // The corrections must undo what the synthetic trace put in: 2.74761 x 760 / 713 x 80 / (80 -
    // 1.9006) = 3.0 L.
    QVXFRCEffort effort = ThreeLitreWashout();
    effort.SetVariable(QVXFRCEffort::VDanN2, 0.15);
    Calculate(effort, visit);

    EXPECT_EQ(effort.GetFRCATSCodes(), "");
    EXPECT_TRUE(effort.IsSelected(0));
    // 13 breaths of 4 s are 52 s; the wash time is kept in minutes.
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXFRCEffort::WashTime), 52.0 / 60.0);
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::FinalN2), 1.90058, 1e-5);
    // Less the 100 mL of mouthpiece and filter.
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::FRCN2), 2.9, 1e-12);
    // The clearance index is the volume breathed out, 13 x 1.0 L, divided by the FRC after the
    // dead space has come off: about 4.48.
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::ClearIndex), 13.0 / 2.9, 1e-12);
    // The measured 0.15 L loses the same 100 mL.
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::VDanN2), 0.05, 1e-15);
    // TLC = FRC + IC, RV = TLC - VC.
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::TLCN2), 5.4, 1e-12);
    // The ERV plays no part in this: FRC - ERV would give 2.9 - 1.2 = 1.7 instead of 5.4 - 4.0 =
    // 1.4.
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::RVN2), 1.4, 1e-12);
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::RVTLCN2), 1.4 / 5.4 * 100.0, 1e-9);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::ICSVC), 2.5);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::ERVSVC), 1.2);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::VCSVC), 4.0);

    // A second calculation changes nothing, the dead space included.
    std::vector<double> first;
    for (int id : {60, 61, 62, 63, 64, 65, 66, 67})
        first.push_back(effort.GetVariable(id));
    Calculate(effort, visit);
    std::vector<double> second;
    for (int id : {60, 61, 62, 63, 64, 65, 66, 67})
        second.push_back(effort.GetVariable(id));
    // Compared without tolerance. The second run has to start again from the measured values, not
    // from its own corrected results.
    EXPECT_EQ(second, first);
}

// Stored and reloaded, a washout gives the FRC and the end-of-test code it
// gave when it was measured: whole-percent nitrogen read a final 2.53 % as
// 2 % (losing the code) and moved the FRC by a tenth of a percent and more.
TEST(QVXFRCEffort, AStoredWashoutIsRecalculatedToTheSameResult)
{
    struct Case
    {
        int breaths;
        const char* codes;
    };
    // 80 x 0.75^13 = 1.90 %; 80 x 0.75^12 = 2.53 %.
    for (const Case& test : {Case{13, ""}, Case{12, "1"}})
    {
        SCOPED_TRACE(testing::Message() << test.breaths << " breaths");
        QVXVisit visit = VisitAt(SEA_LEVEL);
        QVXFRCEffort measured;
        synthetic::AppendTo(measured.GetFRCSourceData(),
                            synthetic::NitrogenWashout(3.0, 1.0, test.breaths, 80.0, 4, 713.0 / 760.0));
        measured.SetExternalDeadspace(100.0);
        Calculate(measured, visit);
        ASSERT_EQ(measured.GetFRCATSCodes(), test.codes);

        QVXBlobData blob;
        ASSERT_TRUE(measured.GetFRCSourceData().ToBlob(blob));
        QVXFRCEffort reloaded;
        // The dead space belongs to the effort and not to the source data in the blob, so it is
        // set again. Without it the reloaded FRC would come out 0.1 L too high.
        reloaded.SetExternalDeadspace(100.0);
        reloaded.GetFRCSourceData().FromBlob(blob);
        // Stops here if the trace was not loaded, since all the comparisons below rest on it.
        ASSERT_EQ(reloaded.GetFRCSourceData().GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        Calculate(reloaded, visit);

        EXPECT_EQ(reloaded.GetFRCATSCodes(), test.codes);
        EXPECT_DOUBLE_EQ(reloaded.GetVariable(QVXFRCEffort::WashTime),
                         measured.GetVariable(QVXFRCEffort::WashTime));
        // Storing may round the nitrogen a little, so the final value may move by 0.01 and the FRC
        // by 0.1 %, about 0.003 L of 2.9 L. The wash time has to come back unchanged.
        EXPECT_NEAR(reloaded.GetVariable(QVXFRCEffort::FinalN2), measured.GetVariable(QVXFRCEffort::FinalN2),
                    0.01);
        const double measuredFRC = measured.GetVariable(QVXFRCEffort::FRCN2);
        EXPECT_NEAR(reloaded.GetVariable(QVXFRCEffort::FRCN2), measuredFRC, measuredFRC * 0.001);
        EXPECT_NEAR(reloaded.GetVariable(QVXFRCEffort::ClearIndex),
                    measured.GetVariable(QVXFRCEffort::ClearIndex),
                    measured.GetVariable(QVXFRCEffort::ClearIndex) * 0.001);
    }
}

TEST(QVXFRCEffort, QualityCodesDecideTheSelection)
{
    struct Case
    {
        const char* name;
        std::vector<double> nitrogen;
        std::string codes;
    };
    // Pairs of values at and just over each limit. Code 1 stands for a final nitrogen above 2.0
    // and code 2 for a rise of more than 10.0, as from 20.0 to 30.01; the limits themselves still
    // pass. With both faults the codes are joined to "12".
    const Case cases[] = {
        {"ends at 2.0", {80.0, 40.0, 2.0}, ""},         {"ends at 2.01", {80.0, 40.0, 2.01}, "1"},
        {"rises by 10.0", {80.0, 20.0, 30.0, 1.0}, ""}, {"rises by 10.01", {80.0, 20.0, 30.01, 1.0}, "2"},
        {"both", {80.0, 20.0, 31.0, 2.5}, "12"},        {"no points", {}, ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The volume is the same at every point, so the nitrogen alone decides the outcome.
        QVXFRCEffort effort = EffortWith(std::vector<double>(test.nitrogen.size(), 1.0), test.nitrogen);
        // Old codes and the opposite of the expected selection are set first, so Calculate has to
        // write both. An effort without codes ends up selected, even one without points.
        effort.SetFRCATSCodes("old");
        effort.SetSelected(!test.codes.empty(), 0);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetFRCATSCodes(), test.codes);
        EXPECT_EQ(effort.IsSelected(0), test.codes.empty());
        EXPECT_EQ(effort.GetVariable(QVXFRCEffort::FinalN2),
                  test.nitrogen.empty() ? 0.0 : test.nitrogen.back());
    }
}

TEST(QVXFRCEffort, TheDeadSpaceComesOffOnceAndNeverBelowZero)
{
    QVXFRCEffort effort = EffortWith({0.0, 2.0}, {80.0, 1.0}, 100.0);
    effort.SetVariable(QVXFRCEffort::VDanN2, 0.15);
    // Run twice on purpose: 0.15 - 0.1 = 0.05 must stay 0.05, where a second subtraction would end
    // at zero.
    effort.Calculate(nullptr);
    effort.Calculate(nullptr);
    EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::VDanN2), 0.05, 1e-15);

    // A copy goes on from the measured value too.
    QVXFRCEffort copy = effort;
    // 0.15 - 0.12 = 0.03. Had the copy kept just the corrected 0.05, the larger dead space would
    // have taken it to zero.
    copy.SetExternalDeadspace(120.0);
    copy.Calculate(nullptr);
    EXPECT_NEAR(copy.GetVariable(QVXFRCEffort::VDanN2), 0.03, 1e-15);

    // A newly measured value is the new starting point.
    effort.SetVariable(QVXFRCEffort::VDanN2, 0.08);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::VDanN2), 0.0);
}

TEST(QVXFRCEffort, TheWashoutVolumeIsCorrectedAsThePatientAndTheTraceRequire)
{
    // The trace: 2.0 L washed out, the nitrogen down to 4 %. Switch-in
    // error 50 mL, external dead space 150 mL.
    struct Case
    {
        const char* name;
        float barometricPressure;
        bool syringe;
        uint8_t BTPSFlag;
        // 0.0 stands for not measured, and a default is used: 80.0 for a patient, 79.6 for a
        // syringe.
        double measuredInitialN2;
        double expectedFRC;
    };
    // The expected value is volume x P / (P - 47) x initial / (initial - final nitrogen), plus the
    // switch-in error and less the dead space. For the patient that is 2.0 x 1.0659 x 1.0526 +
    // 0.05 - 0.15 = 2.144 L; a syringe keeps its dead space. The nitrogen factor is left out
    // unless the initial value exceeds the final one, and the pressure factor at 47 mmHg, where
    // the divisor would be zero, or when the BTPS flag is 0.
    const Case cases[] = {
        {"patient", 760.0f, false, 1, 0.0, 2.0 * 760.0 / 713.0 * 80.0 / 76.0 - 0.1},
        {"syringe", 760.0f, true, 1, 0.0, 2.0 * 760.0 / 713.0 * 79.6 / 75.6 + 0.05},
        {"measured initial N2", 760.0f, false, 1, 79.0, 2.0 * 760.0 / 713.0 * 79.0 / 75.0 - 0.1},
        {"initial N2 below the final", 760.0f, false, 1, 3.0, 2.0 * 760.0 / 713.0 - 0.1},
        {"initial N2 at the final", 760.0f, false, 1, 4.0, 2.0 * 760.0 / 713.0 - 0.1},
        {"pressure of 47", 47.0f, false, 1, 0.0, 2.0 * 80.0 / 76.0 - 0.1},
        {"already at body conditions", 760.0f, false, 0, 0.0, 2.0 * 80.0 / 76.0 - 0.1},
    };
    QVXPatient patient;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXVisit visit = VisitAt(test.barometricPressure);
        patient.SetSyringeFlag(test.syringe ? 1 : 0);
        visit.SetPatient(&patient);
        QVXFRCEffort effort = EffortWith({0.0, 2.0}, {80.0, 4.0}, 150.0);
        effort.GetFRCSourceData().SetBTPSFlag(test.BTPSFlag);
        effort.GetFRCSourceData().SetInitialN2(test.measuredInitialN2);
        // Set directly instead of being built up from breaths, so the clearance index is simply
        // 10.0 / FRC, about 4.66 for the patient.
        effort.GetFRCSourceData().SetCumulativeExpiredVolume(10.0);
        effort.SetVariable(QVXFRCEffort::SwitchInError, 50.0);
        effort.Calculate(&visit);
        effort.ComputeVariables(&visit);
        EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::FRCN2), test.expectedFRC, 1e-12);
        EXPECT_NEAR(effort.GetVariable(QVXFRCEffort::ClearIndex), 10.0 / test.expectedFRC, 1e-12);
        EXPECT_TRUE(effort.IsModified());
        // The patient is a local object shared by all passes, so the visit lets go of it before it
        // goes out of scope itself.
        visit.SetPatient(nullptr);
    }

    // An empty washout has no FRC and no clearance index.
    QVXVisit visit = VisitAt(SEA_LEVEL);
    QVXFRCEffort empty;
    // Old results that must drop to zero, because an empty trace gives nothing to replace them
    // with.
    empty.SetVariable(QVXFRCEffort::FRCN2, 3.0);
    empty.SetVariable(QVXFRCEffort::ClearIndex, 4.0);
    empty.Calculate(&visit);
    empty.ComputeVariables(&visit);
    EXPECT_EQ(empty.GetVariable(QVXFRCEffort::FRCN2), 0.0);
    EXPECT_EQ(empty.GetVariable(QVXFRCEffort::ClearIndex), 0.0);
    EXPECT_EQ(empty.GetVariable(QVXFRCEffort::WashTime), 0.0);
}

TEST(QVXFRCEffort, LungVolumesNeedTheInspiratoryCapacityOfTheSVCTest)
{
    QVXVisit visit = VisitAt(SEA_LEVEL);
    QVXFRCEffort effort;
    effort.SetEffortTime(EFFORT_TIME);
    // The FRC is present, so a missing IC is the one reason for TLC and RV to lose their old 9.0.
    effort.SetVariable(QVXFRCEffort::FRCN2, 3.0);
    effort.SetVariable(QVXFRCEffort::TLCN2, 9.0);
    effort.SetVariable(QVXFRCEffort::RVN2, 9.0);

    // No SVC effort: no IC, ERV or VC.
    effort.ComputeCrossTestVariables(&visit);
    for (int id : {QVXFRCEffort::TLCN2, QVXFRCEffort::RVN2, QVXFRCEffort::RVTLCN2, QVXFRCEffort::ICSVC,
                   QVXFRCEffort::ERVSVC, QVXFRCEffort::VCSVC})
        EXPECT_EQ(effort.GetVariable(id), 0.0) << id;

    // An SVC effort without an IC.
    AddSVCEffort(visit, 0.0);
    effort.ComputeCrossTestVariables(&visit);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::TLCN2), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::RVN2), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::RVTLCN2), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::VCSVC), 4.0);
    EXPECT_TRUE(effort.IsModified());
}

TEST(QVXFRCEffort, OnlyABestOfEffortTakesTrappedGasFromThePlethTest)
{
    QVXPFProtocolStage baseline;
    baseline.SetLabel("Baseline");
    baseline.SetIndex(1);
    QVXVisit visit = VisitAt(SEA_LEVEL);
    QVXPlethEffort plethBestOf;
    plethBestOf.SetEffortTime(QVXOleDateTime(2024, 3, 1, 11, 0, 0));
    plethBestOf.SetProtocolStage(baseline);
    plethBestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    plethBestOf.SetVariable(QVXPlethEffort::TrappGas, 0.4);
    QVXPlethEffort plethSameTime;
    plethSameTime.SetEffortTime(EFFORT_TIME);
    plethSameTime.SetVariable(QVXPlethEffort::TrappGas, 0.7);
    // The effort with the same time goes in first, so the 0.4 expected below cannot come from
    // simply taking the first entry.
    visit.GetPlethEfforts().Append(plethSameTime);
    visit.GetPlethEfforts().Append(plethBestOf);

    QVXFRCEffort measured;
    measured.SetEffortTime(EFFORT_TIME);
    measured.SetProtocolStage(baseline);
    measured.SetVariable(QVXFRCEffort::TrappGas, 9.0);
    // Same time and stage as the measured effort; the artificial flag and the type are all that
    // differ. The measured one loses its old 9.0 instead of keeping it.
    QVXFRCEffort bestOf = measured;
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    measured.LookupCrossTestVariables(&visit);
    bestOf.LookupCrossTestVariables(&visit);
    EXPECT_EQ(measured.GetVariable(QVXFRCEffort::TrappGas), 0.0);
    // The stage first, then the time.
    EXPECT_EQ(bestOf.GetVariable(QVXFRCEffort::TrappGas), 0.4);
}

TEST(QVXFRCEffort, ManualEffortsAndAMissingVisitKeepTheirValues)
{
    QVXVisit visit = VisitAt(SEA_LEVEL);
    AddSVCEffort(visit);
    QVXFRCEffort manual = ThreeLitreWashout();
    manual.SetEffortManual(true);
    manual.SetFRCATSCodes("1");
    // A different value for each id, 1.60 to 1.67, so that a mix-up between variables would show.
    for (int id : {60, 61, 62, 64, 65, 66, 67})
        manual.SetVariable(id, 1.0 + id / 100.0);
    manual.SetVariable(QVXFRCEffort::RVTLCN2, 0.0);

    QVXCapturedReports reports;
    Calculate(manual, visit);
    manual.LookupCrossTestVariables(&visit);
    for (int id : {60, 61, 62, 64, 65, 66, 67})
        EXPECT_EQ(manual.GetVariable(id), 1.0 + id / 100.0) << id;
    // The visit does hold an SVC effort with an IC of 2.5, but a manual effort does not take it.
    EXPECT_EQ(manual.GetVariable(QVXFRCEffort::ICSVC), 0.0);
    EXPECT_EQ(manual.GetFRCATSCodes(), "1");
    // Only RV/TLC follows the entered values.
    EXPECT_NEAR(manual.GetVariable(QVXFRCEffort::RVTLCN2), 1.61 / 1.62 * 100.0, 1e-12);
    // Four calls on the manual effort lead to a single report.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered FRC effort."}));

    QVXFRCEffort effort = ThreeLitreWashout();
    // Without a visit each of the three calls reports and returns, leaving the values and the
    // modified flag alone. The list still starts with the message from the manual effort.
    effort.ComputeVariables(nullptr);
    effort.ComputeCrossTestVariables(nullptr);
    effort.LookupCrossTestVariables(nullptr);
    EXPECT_EQ(effort.GetVariable(QVXFRCEffort::FRCN2), 0.0);
    EXPECT_FALSE(effort.IsModified());
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Manually entered FRC effort.", "Visit not initialized.",
                                        "Visit not initialize.", "Visit not initialized."}));
}

TEST(QVXFRCEffort, CopiesCarryBothTraces)
{
    QVXFRCEffort effort = ThreeLitreWashout();
    effort.GetSVCSourceData().AddTracePoint({1.0, 0.5});
    const QVXFRCEffort copy(effort);
    // 13 breaths and the starting point make 14.
    EXPECT_EQ(copy.GetFRCSourceData().GetTracePointCount(), 14);
    EXPECT_EQ(copy.GetFRCSourceData().GetCumulativeExpiredVolume(), 13.0);
    EXPECT_EQ(copy.GetSVCSourceData().GetTracePointCount(), 1);
    effort.Clear();
    EXPECT_EQ(effort.GetFRCSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetSVCSourceData().GetTracePointCount(), 0);
}
