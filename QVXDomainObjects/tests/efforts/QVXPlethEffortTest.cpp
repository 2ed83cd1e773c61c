/*
 * Checks how QVXPlethEffort turns the slopes of its lines into volumes and resistances. The slopes
 * are set directly, so no trace has to be fitted first; ComputeVariables then takes pressure,
 * weight and patient from the visit and stores its results in the effort. Residual volume, total
 * capacity and trapped gas also draw on the SVC and washout efforts of the same visit. Further
 * tests cover what is kept between calls, what predicted and manual efforts leave alone, and which
 * values are copied or cleared together with the traces.
 */
#include "QVXPlethEffort.h"

#include "QVXCapturedReports.h"
#include "QVXFRCEffort.h"
#include "QVXPatient.h"
#include "QVXSVCEffort.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared by the pleth, SVC and washout efforts, so a difference in time plays no part when their
// values are combined.
const QVXOleDateTime EFFORT_TIME(2024, 3, 1, 10, 0, 0);
// Stored resistances are in kPa/L/s.
constexpr double KPA_PER_CMH2O = 0.098;

// Sea level, 70 kg, a 700 L box; the closed-shutter line falls 0.4 per box
// unit, the open-shutter lines rise 200 (whole), 160 (inspiratory) and 250
// (expiratory); an external resistance of 0.5.
struct Measurement
{
    // The visit refers to this very object, so a change to the patient after construction reaches
    // the next ComputeVariables. It is declared before the visit and therefore outlives it. A
    // copied Measurement would still have its visit pointing at the patient of the first one.
    QVXPatient patient;
    QVXVisit visit;
    QVXPlethEffort effort;

    Measurement()
    {
        visit.SetBarPress(760.0f);
        visit.SetWeight(70.0f);
        visit.SetPatient(&patient);
        effort.SetEffortTime(EFFORT_TIME);
        effort.SetBoxVolume(700.0);
        effort.SetExternalResistance(0.5);
        effort.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.4);
        effort.SetVariable(QVXPlethEffort::PlethOpenSlope, 200.0);
        effort.SetVariable(QVXPlethEffort::PlethOpenISlope, 160.0);
        effort.SetVariable(QVXPlethEffort::PlethOpenESlope, 250.0);
    }
    double Value(int variableId) const { return effort.GetVariable(variableId); }
};

// Boyle's law: the 713 mmHg of dry gas (x 1.36 in cmH2O) over 0.4 cmH2O per
// mL, in litres, less the 70 / 1.07 L of body in the 700 L box.
const double PANTING_VOLUME = 713.0 * 1.36 / 0.4 * 0.001 * (700.0 - 70.0 / 1.07) / 700.0;
} // namespace

TEST(QVXPlethEffort, ComputeVariablesAppliesBoylesLawAndTheResistanceLines)
{
    Measurement m;
    m.effort.ComputeVariables(&m.visit);
    EXPECT_NEAR(m.Value(QVXPlethEffort::VPant), PANTING_VOLUME, 1e-12);
    // The expected volume comes from the same formula as the code under test, so the constant
    // itself is pinned to a number: 2.4242 L before the body correction, times 634.58 / 700.
    EXPECT_NEAR(PANTING_VOLUME, 2.19764, 1e-5);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TGVPleth), PANTING_VOLUME, 1e-12);
    // 0.4 / 200 x 1000 - 0.5 = 1.5 cmH2O/L/s, and likewise 2.0 and 1.1.
    EXPECT_NEAR(m.Value(QVXPlethEffort::Raw), 1.5 * KPA_PER_CMH2O, 1e-12);
    EXPECT_NEAR(m.Value(QVXPlethEffort::RawInspiratory), 2.0 * KPA_PER_CMH2O, 1e-12);
    EXPECT_NEAR(m.Value(QVXPlethEffort::RawExpiratory), 1.1 * KPA_PER_CMH2O, 1e-12);
    // Conductance is the reciprocal of the stored resistance in kPa, not of the cmH2O value: 1 /
    // 0.147 is about 6.80. Divided by the panting volume it gives an sGaw of about 3.10, the
    // reciprocal of sRaw at about 0.323.
    EXPECT_NEAR(m.Value(QVXPlethEffort::Gaw), 1.0 / (1.5 * KPA_PER_CMH2O), 1e-9);
    EXPECT_NEAR(m.Value(QVXPlethEffort::sGaw), 1.0 / (1.5 * KPA_PER_CMH2O) / PANTING_VOLUME, 1e-9);
    EXPECT_NEAR(m.Value(QVXPlethEffort::sRaw), PANTING_VOLUME * 1.5 * KPA_PER_CMH2O, 1e-12);
    EXPECT_TRUE(m.effort.IsModified());
}

TEST(QVXPlethEffort, PressureBoxAndSlopeEdgesOfTheVolumeAndResistances)
{
    struct Case
    {
        const char* name;
        bool syringe;
        double boxVolume;
        double closedSlope;
        double openSlope;
        double externalResistance;
        double panting;
        double resistanceCmH2O;
    };
    // Volume with the body correction left out, 2.4242 L. It applies when the box volume is zero
    // or negative, which also avoids dividing by it.
    const double withoutBox = 713.0 * 1.36 / 0.4 * 0.001;
    // An open slope of up to 0.3 in either direction counts as flat and gives a resistance of 0,
    // without subtracting the external part. Just above it the full formula applies and yields
    // about 1332.8. Negative resistances are not cut off: 0.4 / 200 x 1000 - 3.0 = -1.0, and a
    // flat closed line leaves 0 - 0.5 = -0.5.
    const Case cases[] = {
        // A syringe holds dry room air: no water vapour to subtract.
        {"syringe", true, 700.0, -0.4, 200.0, 0.5, 760.0 * 1.36 / 0.4 * 0.001 * (700.0 - 70.0 / 1.07) / 700.0,
         1.5},
        {"no box volume", false, 0.0, -0.4, 200.0, 0.5, withoutBox, 1.5},
        {"negative box volume", false, -5.0, -0.4, 200.0, 0.5, withoutBox, 1.5},
        {"open slope 0.3", false, 0.0, -0.4, 0.3, 0.5, withoutBox, 0.0},
        {"open slope -0.3", false, 0.0, -0.4, -0.3, 0.5, withoutBox, 0.0},
        {"open slope 0.3000001", false, 0.0, -0.4, 0.3000001, 0.5, withoutBox,
         0.4 / 0.3000001 * 1000.0 - 0.5},
        {"external resistance above the loop's", false, 0.0, -0.4, 200.0, 3.0, withoutBox, -1.0},
        {"flat closed line", false, 0.0, 0.0, 200.0, 0.5, 0.0, -0.5},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Measurement m;
        m.patient.SetSyringeFlag(test.syringe ? 1 : 0);
        m.effort.SetBoxVolume(test.boxVolume);
        m.effort.SetExternalResistance(test.externalResistance);
        m.effort.SetVariable(QVXPlethEffort::PlethClosedSlope, test.closedSlope);
        m.effort.SetVariable(QVXPlethEffort::PlethOpenSlope, test.openSlope);
        m.effort.ComputeVariables(&m.visit);
        EXPECT_NEAR(m.Value(QVXPlethEffort::VPant), test.panting, 1e-12);
        EXPECT_NEAR(m.Value(QVXPlethEffort::Raw), test.resistanceCmH2O * KPA_PER_CMH2O, 1e-9);
        // A resistance of 0 gives a conductance of 0 and not infinity. A negative resistance
        // passes through with its sign, so -1.0 cmH2O/L/s becomes about -10.2.
        EXPECT_NEAR(m.Value(QVXPlethEffort::Gaw),
                    test.resistanceCmH2O != 0.0 ? 1.0 / (test.resistanceCmH2O * KPA_PER_CMH2O) : 0.0, 1e-9);
        // Without a panting volume sGaw must be 0, although Gaw itself is not 0 in this case and
        // would otherwise be divided by zero.
        if (test.panting == 0.0)
        {
            EXPECT_EQ(m.Value(QVXPlethEffort::sGaw), 0.0);
        }
    }
}

TEST(QVXPlethEffort, TheSwitchInCorrectionIsKeptAcrossRecalculations)
{
    // Entered as -200 mL: TGV lies 0.2 L below the panting volume.
    Measurement m;
    // The entered error is in mL and is added with its sign: -200 / 1000 = -0.2 L.
    m.effort.SetVariable(QVXPlethEffort::SwitchInError, -200.0);
    m.effort.ComputeVariables(&m.visit);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TGVPleth), PANTING_VOLUME - 0.2, 1e-12);

    // Without it the correction found before stays, also after the line
    // was moved, and a recalculation changes nothing.
    m.effort.SetVariable(QVXPlethEffort::SwitchInError, 0.0);
    m.effort.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.5);
    m.effort.ComputeVariables(&m.visit);
    // The volume is inversely proportional to the closed slope, so going from -0.4 to -0.5 scales
    // it by 0.8 to about 1.758 L. The correction is a fixed volume and is not scaled with it.
    const double newPanting = PANTING_VOLUME * 0.4 / 0.5;
    EXPECT_NEAR(m.Value(QVXPlethEffort::VPant), newPanting, 1e-12);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TGVPleth), newPanting - 0.2, 1e-12);
    // A second run on unchanged input must not apply the kept correction again, which would end at
    // 0.4 L below the panting volume.
    m.effort.ComputeVariables(&m.visit);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TGVPleth), newPanting - 0.2, 1e-12);

    // A syringe never keeps one.
    m.patient.SetSyringeFlag(1);
    m.effort.ComputeVariables(&m.visit);
    EXPECT_EQ(m.Value(QVXPlethEffort::TGVPleth), m.Value(QVXPlethEffort::VPant));

    // With a flat closed line only the entered correction is left.
    m.patient.SetSyringeFlag(0);
    m.effort.SetVariable(QVXPlethEffort::SwitchInError, 150.0);
    m.effort.SetVariable(QVXPlethEffort::PlethClosedSlope, 0.0);
    m.effort.ComputeVariables(&m.visit);
    EXPECT_EQ(m.Value(QVXPlethEffort::VPant), 0.0);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TGVPleth), 0.15, 1e-15);
}

TEST(QVXPlethEffort, LungVolumesAndTrappedGasComeWithTheOtherTests)
{
    Measurement m;
    m.effort.ComputeVariables(&m.visit);
    // Without an SVC effort there are no RV and TLC.
    for (int id :
         {QVXPlethEffort::RVPleth, QVXPlethEffort::TLCPleth, QVXPlethEffort::RVTLCPl,
          QVXPlethEffort::TrappGas, QVXPlethEffort::ICSVC, QVXPlethEffort::ERVSVC, QVXPlethEffort::VCSVC})
        EXPECT_EQ(m.Value(id), 0.0) << id;

    QVXSVCEffort SVC;
    SVC.SetEffortTime(EFFORT_TIME);
    SVC.SetVariable(QVXSVCEffort::VCSVC, 4.5);
    SVC.SetVariable(QVXSVCEffort::ICSVC, 3.0);
    SVC.SetVariable(QVXSVCEffort::ERVSVC, 1.0);
    m.visit.GetSVCEfforts().Append(SVC);
    QVXFRCEffort washout;
    washout.SetEffortTime(EFFORT_TIME);
    washout.SetVariable(QVXFRCEffort::FRCN2, 2.0);
    m.visit.GetFRCEfforts().Append(washout);
    m.effort.ComputeVariables(&m.visit);
    // TGV less the ERV of 1.0 gives an RV of about 1.198 L, and adding the VC of 4.5 gives a TLC
    // of about 5.698 L, a ratio of about 21.0 %. Trapped gas is TGV less the washout FRC of 2.0,
    // about 0.198 L.
    const double residualVolume = PANTING_VOLUME - 1.0;
    EXPECT_NEAR(m.Value(QVXPlethEffort::RVPleth), residualVolume, 1e-12);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TLCPleth), residualVolume + 4.5, 1e-12);
    EXPECT_NEAR(m.Value(QVXPlethEffort::RVTLCPl), residualVolume / (residualVolume + 4.5) * 100.0, 1e-9);
    EXPECT_NEAR(m.Value(QVXPlethEffort::TrappGas), PANTING_VOLUME - 2.0, 1e-12);
    EXPECT_EQ(m.Value(QVXPlethEffort::ICSVC), 3.0);
}

TEST(QVXPlethEffort, PredictedRowsManualEffortsAndAMissingVisit)
{
    Measurement predicted;
    predicted.effort.SetEffortTypeID(QVXPFEffort::KindPredicted);
    predicted.effort.SetVariable(QVXPlethEffort::VPant, 3.3);
    predicted.effort.ComputeVariables(&predicted.visit);
    EXPECT_EQ(predicted.Value(QVXPlethEffort::VPant), 3.3);
    // The setters called before this point do not leave the effort marked as modified, so the flag
    // tells whether ComputeVariables stored anything.
    EXPECT_FALSE(predicted.effort.IsModified());

    // A manual effort keeps its values; only RV/TLC follows them.
    Measurement manual;
    manual.effort.SetEffortManual(true);
    manual.effort.SetVariable(QVXPlethEffort::VPant, 3.3);
    manual.effort.SetVariable(QVXPlethEffort::RVPleth, 1.5);
    manual.effort.SetVariable(QVXPlethEffort::TLCPleth, 6.0);
    manual.effort.ComputeVariables(&manual.visit);
    EXPECT_EQ(manual.Value(QVXPlethEffort::VPant), 3.3);
    // The open and closed slopes are present, yet no resistance is derived from them for a manual
    // effort. Only the ratio is computed, 1.5 / 6.0 x 100 = 25.
    EXPECT_EQ(manual.Value(QVXPlethEffort::Raw), 0.0);
    EXPECT_EQ(manual.Value(QVXPlethEffort::RVTLCPl), 25.0);

    // Has to exist before the calls below, because it collects the messages they report. The
    // expected list follows the call order: three calls without a visit, then one read and one
    // write of the unknown id 88.
    QVXCapturedReports reports;
    Measurement m;
    m.effort.ComputeVariables(nullptr);
    m.effort.ComputeCrossTestVariables(nullptr);
    m.effort.LookupCrossTestVariables(nullptr);
    EXPECT_EQ(m.Value(QVXPlethEffort::VPant), 0.0);
    EXPECT_EQ(m.effort.GetVariable(88), 0.0);
    m.effort.SetVariable(88, 1.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Visit not initialized.", "Visit not initialized.",
                                        "Visit not initialized.", "Invalid pleth variable: 88.",
                                        "Invalid pleth variable: 88."}));
}

TEST(QVXPlethEffort, FitsAndTracesAreCopiedAndClearedTogether)
{
    QVXPlethEffort source;
    source.SetVariable(QVXPlethEffort::PlethClosedSlope, -0.4);
    source.SetVariable(QVXPlethEffort::PlethOpenESlope, 250.0);
    source.SetPlethAutoOpenSlope(200.0);
    source.SetVariable(QVXPlethEffort::VPant, 3.0);
    source.GetPlethClosedSourceData().AddTracePoint({1.0, -0.4});
    source.GetPlethOpenSourceData().AddTracePoint({1.0, 200.0});
    source.GetPlethSVCSourceData().AddTracePoint({1.0, 0.1});

    QVXPlethEffort target;
    target.CopyFitsAndSourceData(source);
    EXPECT_EQ(target.GetVariable(QVXPlethEffort::PlethClosedSlope), -0.4);
    EXPECT_EQ(target.GetVariable(QVXPlethEffort::PlethOpenESlope), 250.0);
    EXPECT_EQ(target.GetPlethAutoOpenSlope(), 200.0);
    // Only the lines and traces are copied. A computed result such as VPant stays at the target's
    // own value, and clearing the source below likewise leaves its VPant of 3.0 in place.
    EXPECT_EQ(target.GetVariable(QVXPlethEffort::VPant), 0.0);
    EXPECT_EQ(target.GetPlethClosedSourceData().GetTracePointCount(), 1);
    EXPECT_EQ(target.GetPlethOpenSourceData().GetTracePointCount(), 1);
    EXPECT_EQ(target.GetPlethSVCSourceData().GetTracePointCount(), 1);

    source.ClearFitsAndSourceData();
    EXPECT_EQ(source.GetVariable(QVXPlethEffort::PlethClosedSlope), 0.0);
    EXPECT_EQ(source.GetPlethAutoOpenSlope(), 0.0);
    EXPECT_EQ(source.GetVariable(QVXPlethEffort::VPant), 3.0);
    EXPECT_EQ(source.GetPlethClosedSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(source.GetPlethOpenSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(source.GetPlethSVCSourceData().GetTracePointCount(), 0);
}
