/*
 * Checks a diffusing capacity effort from its gas readings up to the values it takes from other
 * tests of the same visit. Manoeuvre supplies one set of readings, and PAPER_DLCO is the capacity
 * they give by hand, which the tests scale for their own case. Calculate works out the alveolar
 * volume and the uncorrected capacity, and with a volume trace it also looks up the reference
 * vital capacity and grades the effort. ComputeCrossTestVariables builds on those results, so it
 * runs after Calculate, and adds the haemoglobin correction, the ratios and the lung volumes.
 */
#include "QVXDLCOEffort.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXBloodEffort.h"
#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXPatient.h"
#include "QVXSVCEffort.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Stored diffusing capacities are mmol/min/kPa: mL/min/mmHg x 0.335.
constexpr double STORED_PER_CONVENTIONAL = 0.335;
constexpr double TOLERANCE = 1e-9;

// IVC 4.0 L, tracer 0.3 -> 0.2 (VA 6.0 L), CO 0.3 -> 0.1 (ratio 2), breath
// hold 10 s. At any pressure the dry pressure cancels out of Krogh's
// equation: DLCO = ln 2 x VA x 273/310 / 760 x 60/BHT x 1000.
const double PAPER_DLCO = std::log(2.0) * 6.0 * 273.0 / 310.0 / 760.0 * 6.0 * 1000.0;

// The time and the stage matter as much as the readings, because they match the effort with the
// blood, SVC and FVC efforts of the visit. Tests that change a reading do so on this base.
QVXDLCOEffort Manoeuvre()
{
    QVXDLCOEffort effort;
    effort.SetEffortTime(testvisits::At(9, 0));
    effort.SetProtocolStage(testvisits::ProtocolStage("Baseline", 1, 0, 0.0));
    effort.SetVariable(QVXDLCOEffort::IVC, 4.0);
    effort.SetVariable(QVXDLCOEffort::FiNe, 0.3);
    effort.SetVariable(QVXDLCOEffort::FeNe, 0.2);
    effort.SetVariable(QVXDLCOEffort::FiCO, 0.3);
    effort.SetVariable(QVXDLCOEffort::FeCO, 0.1);
    effort.SetVariable(QVXDLCOEffort::BHT, 10.0);
    return effort;
}

// Five quiet breaths, then the manoeuvre.
void AddVolumeTrace(QVXDLCOEffort& effort)
{
    synthetic::AppendTo(effort.GetSVCSourceData(), synthetic::SlowVitalCapacity(2.5, 0.5, 5, 1.0, 5.5));
    // The state decides whether the trace counts: the same samples with DATA_STATE_EMPTY earn code
    // 7.
    effort.GetSVCSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

// The patient is declared before the visit that is given its address, so it is destroyed after the
// visit.
struct VisitWithPatient
{
    QVXPatient patient;
    QVXVisit visit;

    VisitWithPatient(int32_t sex, float age)
    {
        patient.SetSexListID(sex);
        visit.SetPatient(&patient);
        visit.SetAgeAtVisit(age);
        visit.SetBarPress(760.0f);
    }
    // The blood sample gets the same stage as Manoeuvre, so that the correction finds it. A value
    // of 0 stands for one that was not measured.
    void AddBlood(double hgb, double hct, double cohb)
    {
        QVXBloodEffort blood;
        blood.SetEffortTypeID(QVXPFEffort::KindStage);
        blood.SetProtocolStage(testvisits::ProtocolStage("Baseline", 1, 0, 0.0));
        blood.SetVariable(156, hgb);
        blood.SetVariable(170, hct);
        blood.SetVariable(163, cohb);
        visit.GetBloodEfforts().Append(blood);
    }
};
} // namespace

TEST(QVXDLCOEffort, KroghEquationGivesTheUncorrectedCapacityAndAlveolarVolume)
{
    // 630 mmHg must give the same capacity as 760, which would fail if the pressure entered only
    // one of the two places where it cancels.
    for (float pressure : {760.0f, 630.0f})
    {
        QVXVisit visit;
        visit.SetBarPress(pressure);
        QVXDLCOEffort effort = Manoeuvre();
        effort.SetSelected(true, 0);
        effort.SetDLCOATSCodes("9");
        effort.Calculate(&visit);
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::VA), 6.0, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLCOunc), PAPER_DLCO * STORED_PER_CONVENTIONAL, 1e-9);
        // Without a volume trace the grading and the selection stay.
        EXPECT_EQ(effort.GetDLCOATSCodes(), "9");
        EXPECT_TRUE(effort.IsSelected(0));
        EXPECT_TRUE(effort.IsModified());
    }
}

TEST(QVXDLCOEffort, RatiosAtAndBelowOneAndAMissingTracerReading)
{
    QVXVisit visit;
    visit.SetBarPress(760.0f);
    QVXDLCOEffort effort = Manoeuvre();
    effort.SetVariable(QVXDLCOEffort::FeCO, 0.2); // ratio (0.2 / 0.3) x 0.3 / 0.2 = 1
    effort.Calculate(&visit);
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::DLCOunc), 0.0);

    effort.SetVariable(QVXDLCOEffort::FeCO, 0.4); // ratio 0.5: negative, kept
    effort.Calculate(&visit);
    // The logarithm of 0.5 is that of 2 with the sign reversed, so the result is exactly the
    // negative of the paper value.
    EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLCOunc), -PAPER_DLCO * STORED_PER_CONVENTIONAL, 1e-9);

    // FeNe 0: no volume, no capacity; the blank effort keeps its volumes.
    effort.SetVariable(QVXDLCOEffort::FeNe, 0.0);
    effort.SetVariable(QVXDLCOEffort::TLCSB, 7.0);
    AddVolumeTrace(effort);
    effort.Calculate(&visit);
    // FeNe is a divisor in both the alveolar volume and the CO ratio, so a reading of 0 has to end
    // as 0 and not as infinity.
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::VA), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::DLCOunc), 0.0);
    EXPECT_TRUE(effort.IsBlank());
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::TLCSB), 7.0);
}

TEST(QVXDLCOEffort, TheCodeStringGradesBreathHoldVolumeTracerAndTrace)
{
    // Code 1 is a breath hold under 8 s and code 2 one over 12 s, with both limits still accepted.
    // Code 3 is too small an inspired volume: 3.5 of 4.0 L is 87.5 per cent and fails, 3.7 is 92.5
    // per cent and passes. Code 6 comes with an expired tracer of 0.35 against 0.3 inspired, and
    // code 7 with an unusable trace. Several codes are strung together in rising order, as in
    // 1367.
    struct Case
    {
        double breathHold;
        double inspiredVolume;
        double expiredTracer;
        bool enoughTrace;
        std::string codes;
    };
    // Reference VC 4.0 L (the SVC effort of the stage).
    const Case cases[] = {
        {7.99, 3.7, 0.2, true, "1"},  {8.0, 3.7, 0.2, true, ""},      {12.0, 3.7, 0.2, true, ""},
        {12.01, 3.7, 0.2, true, "2"}, {10.0, 3.5, 0.2, true, "3"},    {10.0, 3.7, 0.35, true, "6"},
        {10.0, 3.7, 0.2, false, "7"}, {7.0, 3.0, 0.4, false, "1367"},
    };
    for (const Case& c : cases)
    {
        QVXVisit visit;
        visit.SetBarPress(760.0f);
        QVXSVCEffort SVC = testvisits::EffortAt<QVXSVCEffort>(testvisits::At(9, 0));
        SVC.SetVariable(QVXSVCEffort::VCSVC, 4.0);
        visit.GetSVCEfforts().Append(SVC);
        QVXDLCOEffort effort = Manoeuvre();
        effort.SetVariable(QVXDLCOEffort::BHT, c.breathHold);
        effort.SetVariable(QVXDLCOEffort::IVC, c.inspiredVolume);
        effort.SetVariable(QVXDLCOEffort::FeNe, c.expiredTracer);
        AddVolumeTrace(effort);
        if (!c.enoughTrace)
            effort.GetSVCSourceData().SetDataState(QVXSourceData::DATA_STATE_EMPTY);
        // Selected beforehand, because grading has to drop the selection in each case, even where
        // the code string stays empty.
        effort.SetSelected(true, 0);
        effort.Calculate(&visit);
        EXPECT_EQ(effort.GetDLCOATSCodes(), c.codes) << c.breathHold << " " << c.inspiredVolume;
        EXPECT_FALSE(effort.IsSelected(0));
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::RefVC), 4.0);
    }

    // Three breaths are not enough; the timing values, when the acquisition
    // fills them, add "4" and "5" before "6".
    QVXVisit visit;
    QVXDLCOEffort effort = Manoeuvre();
    synthetic::AppendTo(effort.GetSVCSourceData(), synthetic::SlowVitalCapacity(2.5, 0.5, 3, 1.0, 5.5));
    effort.GetSVCSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    // Secures the premise of the last code: the trace is loaded, so the 7 must come from having
    // too few breaths.
    ASSERT_FALSE(effort.GetSVCSourceData().HasEnoughBreaths());
    effort.SetVariable(QVXDLCOEffort::FeNe, 0.35);
    effort.SetTimingValues({1.0, 4.5, 2.0, 1.0});
    effort.Calculate(&visit);
    // This visit holds no vital capacity to compare the inspired volume with, and code 3 is
    // absent.
    EXPECT_EQ(effort.GetDLCOATSCodes(), "4567");
}

TEST(QVXDLCOEffort, LungVolumesAndTheHaemoglobinCorrection)
{
    // Expected factor (Hgb + term) / (1.7 Hgb) x (1 + COHb / 100).
    struct Case
    {
        int32_t sex;
        float age;
        double hgb, hct, cohb;
        double factor;
    };
    // The term is 10.22 for sex 1 from age 15 on and 9.38 for the others, so 15.0 and 14.9 years
    // lie on either side of the limit, while sex 2 has 9.38 at both ages. For 12 g/dL the factor
    // is 22.22 / 20.4, about 1.089, and a COHb of 2 per cent multiplies it by 1.02.
    const Case cases[] = {
        {1, 40.0f, 12.0, 0.0, 0.0, (12.0 + 10.22) / (1.7 * 12.0)},
        {1, 40.0f, 12.0, 0.0, 2.0, (12.0 + 10.22) / (1.7 * 12.0) * 1.02},
        {1, 15.0f, 0.0, 45.0, 0.0, (15.0 + 10.22) / (1.7 * 15.0)}, // Hgb = HCT / 3
        {1, 14.9f, 15.0, 0.0, 0.0, (15.0 + 9.38) / (1.7 * 15.0)},
        {2, 40.0f, 15.0, 0.0, 0.0, (15.0 + 9.38) / (1.7 * 15.0)},
        {2, 8.0f, 15.0, 0.0, 0.0, (15.0 + 9.38) / (1.7 * 15.0)},
        {1, 40.0f, 0.0, 0.0, 3.0, 1.03}, // COHb alone corrects the uncorrected value
    };
    for (const Case& c : cases)
    {
        VisitWithPatient v(c.sex, c.age);
        v.AddBlood(c.hgb, c.hct, c.cohb);
        QVXSVCEffort SVC = testvisits::EffortAt<QVXSVCEffort>(testvisits::At(9, 0));
        SVC.SetVariable(QVXSVCEffort::ERVSVC, 1.2);
        SVC.SetVariable(QVXSVCEffort::ICSVC, 2.9);
        v.visit.GetSVCEfforts().Append(SVC);
        QVXDLCOEffort effort = Manoeuvre();
        // Calculate has to come first, since the correction, the ratios and the volumes start from
        // the capacity and the alveolar volume it stores.
        effort.Calculate(&v.visit);
        effort.ComputeCrossTestVariables(&v.visit);

        // Kept in mL/min/mmHg. The capacities and ratios below are converted to stored units when
        // they are compared, while TAU is worked from the conventional figure and takes no factor.
        const double corrected = PAPER_DLCO * c.factor;
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLCOcor), corrected * STORED_PER_CONVENTIONAL, 1e-9)
            << c.sex << " " << c.age;
        // DLVA and Kco are expected to be equal: both are the corrected capacity per litre of the
        // 6.0 L alveolar volume.
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLVA), corrected / 6.0 * STORED_PER_CONVENTIONAL, 1e-9);
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::Kco), corrected / 6.0 * STORED_PER_CONVENTIONAL, 1e-9);
        // TAU = VA(STPD) x 1000 x 60 / DLCO / (PB - 47).
        const double VASTPD = 6.0 * 713.0 / 760.0 * 273.0 / 310.0;
        EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::TAU), VASTPD * 1000.0 * 60.0 / corrected / 713.0, 1e-9);
        // TLC = VA, RV = VA - IVC, FRC = RV + ERV of the SVC test.
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::TLCSB), 6.0);
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::RVSB), 2.0);
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::ERVSB), 1.2);
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::FRCSB), 3.2);
        EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::RVTLCSB), 100.0 * 2.0 / 6.0);
        // The SVC effort of the same time gives its IC to the volume trace.
        EXPECT_DOUBLE_EQ(effort.GetSVCSourceData().GetInspiratoryCapacity(), 2.9);
    }
}

TEST(QVXDLCOEffort, WithoutBloodValuesTheRatiosUseTheUncorrectedCapacity)
{
    VisitWithPatient v(1, 40.0f);
    QVXDLCOEffort effort = Manoeuvre();
    effort.Calculate(&v.visit);
    effort.ComputeCrossTestVariables(&v.visit);
    // The corrected capacity stays 0 when there is nothing to correct with; it does not become a
    // copy of the uncorrected one, which the ratios below fall back on.
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::DLCOcor), 0.0);
    EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLVA), PAPER_DLCO / 6.0 * STORED_PER_CONVENTIONAL, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::Kco), PAPER_DLCO / 6.0 * STORED_PER_CONVENTIONAL, 1e-9);
    EXPECT_GT(effort.GetVariable(QVXDLCOEffort::TAU), 0.0);
}

TEST(QVXDLCOEffort, TheReferenceVitalCapacityFallsBackToThePredictedRows)
{
    QVXVisit visit;
    QVXDLCOEffort effort = Manoeuvre();
    // Larger of the FVC (5.0) and the SVC of the stage (4.0).
    QVXFVCEffort FVC = testvisits::EffortAt<QVXFVCEffort>(testvisits::At(9, 0));
    // Variable 2 is where the lookup finds the vital capacity of an FVC effort, for measured and
    // predicted rows alike.
    FVC.SetVariable(2, 5.0);
    visit.GetFVCEfforts().Append(FVC);
    QVXSVCEffort SVC = testvisits::EffortAt<QVXSVCEffort>(testvisits::At(9, 0));
    SVC.SetVariable(QVXSVCEffort::VCSVC, 4.0);
    visit.GetSVCEfforts().Append(SVC);
    effort.LookupCrossTestVariables(&visit);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDLCOEffort::RefVC), 5.0);
    EXPECT_DOUBLE_EQ(effort.GetLookedUpFVC(), 5.0);

    // Nothing measured: the SVC predicted row, then the FVC one.
    QVXVisit predictedOnly;
    // The predicted row has to be inserted before the pointer from GetPredEffort is used.
    predictedOnly.GetFVCEfforts().InsertEmptyPredEffort();
    predictedOnly.GetFVCEfforts().GetPredEffort()->SetVariable(2, 4.6);
    QVXDLCOEffort fresh = Manoeuvre();
    fresh.LookupCrossTestVariables(&predictedOnly);
    EXPECT_DOUBLE_EQ(fresh.GetVariable(QVXDLCOEffort::RefVC), 4.6);
    // As soon as the SVC has a predicted row, its 4.2 wins over the larger 4.6. Predicted rows are
    // tried in order, whereas the measured values above were compared for the larger one. The
    // second lookup also replaces the 4.6 already stored.
    predictedOnly.GetSVCEfforts().InsertEmptyPredEffort();
    predictedOnly.GetSVCEfforts().GetPredEffort()->SetVariable(QVXSVCEffort::VCSVC, 4.2);
    fresh.LookupCrossTestVariables(&predictedOnly);
    EXPECT_DOUBLE_EQ(fresh.GetVariable(QVXDLCOEffort::RefVC), 4.2);
}

TEST(QVXDLCOEffort, AManualEffortKeepsItsCrossTestValuesAndAMissingVisitIsReported)
{
    VisitWithPatient v(1, 40.0f);
    v.AddBlood(12.0, 0.0, 0.0);
    QVXDLCOEffort effort = Manoeuvre();
    effort.SetEffortManual(true);
    // These planted values differ from what the inputs would give, for example a TLC of 6.0 L, so
    // that any overwriting shows. The trace added below would otherwise start the grading, yet the
    // code string has to stay empty.
    effort.SetVariable(QVXDLCOEffort::DLCOcor, 1.0);
    effort.SetVariable(QVXDLCOEffort::TLCSB, 7.0);
    effort.SetVariable(QVXDLCOEffort::RefVC, 3.0);
    AddVolumeTrace(effort);
    effort.Calculate(&v.visit);
    EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::VA), 6.0, TOLERANCE);
    EXPECT_NEAR(effort.GetVariable(QVXDLCOEffort::DLCOunc), PAPER_DLCO * STORED_PER_CONVENTIONAL, 1e-9);
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::DLCOcor), 1.0);
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::TLCSB), 7.0);
    EXPECT_EQ(effort.GetVariable(QVXDLCOEffort::RefVC), 3.0);
    EXPECT_EQ(effort.GetDLCOATSCodes(), "");

    QVXCapturedReports reports;
    QVXDLCOEffort measured = Manoeuvre();
    measured.ComputeCrossTestVariables(nullptr);
    measured.Calculate(nullptr);
    // One message per call, and neither call goes on to compute anything, so the alveolar volume
    // is still 0.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Visit not initialize.", "Visit not initialize."}));
    EXPECT_EQ(measured.GetVariable(QVXDLCOEffort::VA), 0.0);
    // An id without a stored value reads as 0 instead of failing.
    EXPECT_EQ(measured.GetVariable(999), 0.0);
}
