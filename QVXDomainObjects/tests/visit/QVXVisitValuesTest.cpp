/*
 * Checks the numbers and texts that a visit derives from its effort collections: predicted, Pre,
 * Post and challenge values, percentages, stage extremes, z-scores and limits of normal. Most
 * tests read one shared set of FVC efforts whose values are simple enough to work out by hand. The
 * limit algorithm is static state of QVXVisit, so a test that depends on it chooses it through a
 * LimitAlgorithm guard, which puts the earlier setting back. Bad input is expected to answer 0 or
 * false, in several cases with a report that QVXCapturedReports collects.
 */
#include "QVXVisit.h"

#include "QVXTestVisits.h"

#include "QVXCapturedReports.h"
#include "QVXVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testvisits;

namespace
{
constexpr int FVC = 2;
// In a normal distribution about 5 percent of values lie more than 1.645 standard deviations below
// the mean.
constexpr double FACTOR_95 = 1.645;

// Sets the program's limit algorithm for one test and restores it after.
class LimitAlgorithm
{
public:
    // The initializer reads the old setting before the body overwrites it; the other way round,
    // the destructor would restore the new value.
    explicit LimitAlgorithm(int32_t algorithm) : m_previous(QVXVisit::GetLLULNCalcAlgorithm())
    {
        QVXVisit::SetLLULNCalcAlgorithm(algorithm);
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, so one test
    // cannot change the limits seen by the next.
    ~LimitAlgorithm() { QVXVisit::SetLLULNCalcAlgorithm(m_previous); }

private:
    int32_t m_previous;
};

// Builds one effort row. The kind tells a measured effort from a result, the stage ties it to
// baseline or post, and the selected flag decides whether it counts in the stage figures.
QVXFVCEffort FVCEffort(uint8_t kind, const QVXPFProtocolStage& stage, int minute, double value, bool selected)
{
    QVXFVCEffort effort = EffortAt<QVXFVCEffort>(At(10, minute), selected);
    effort.SetEffortTypeID(kind);
    effort.SetProtocolStage(stage);
    effort.SetVariable(FVC, value);
    return effort;
}

// FVC predicted 4.0 with an SD of 0.5 (when asked for), a baseline stage of
// measured efforts 3.1, 3.3 and 3.0 (selected), 2.0 (not selected) and its
// Pre result 3.0, and a post stage with efforts 3.5 and 3.8 and its Post
// result 3.6.
QVXVisit VisitWithFVCResults(bool withSD = true)
{
    QVXVisit visit;
    SetThreeStageProtocol(visit);
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, FVC, 4.0, 0.5);
    if (!withSD)
    {
        // The predicted value and its SD are separate rows, and at this point they are the only
        // ones. Index 1 is the SD row, so this has to happen before the efforts below are
        // appended.
        visit.GetFVCEfforts().SetCurrentIndex(1);
        visit.GetFVCEfforts().Remove();
    }
    const QVXPFProtocolStage baseline = visit.GetProtocol().GetStages().GetItems()[0];
    const QVXPFProtocolStage post = visit.GetProtocol().GetStages().GetItems()[2];
    QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, baseline, 1, 3.1, true));
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, baseline, 2, 3.3, true));
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, baseline, 3, 3.0, true));
    // Guards the selection rule: if this effort counted, the baseline minimum would be 2.0 instead
    // of 3.0 and the variability (3.3 - 2.0) / 4.0 = 32.5 instead of 7.5.
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, baseline, 4, 2.0, false));
    efforts.Append(FVCEffort(QVXPFEffort::KindPre, baseline, 5, 3.0, false));
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, post, 21, 3.5, true));
    efforts.Append(FVCEffort(QVXPFEffort::KindMeasured, post, 22, 3.8, true));
    efforts.Append(FVCEffort(QVXPFEffort::KindPost, post, 23, 3.6, false));
    return visit;
}

// Bundles the variable id, test type and limit factor, because IsOutsideNormalRange takes these
// from a variable object and not as separate arguments.
QVXVariable FVCVariable()
{
    QVXVariable variable;
    variable.SetVariableId(FVC);
    variable.SetTestType(PF_TEST_TYPE_FVC);
    variable.Set95Percent(FACTOR_95);
    return variable;
}
} // namespace

TEST(QVXVisitValues, EachDataTypeAnswersItsFormOfTheVariable)
{
    // The two limits in the table hold for algorithm 2, so it is chosen before they are read.
    LimitAlgorithm standardDeviations(2);
    QVXVisit visit = VisitWithFVCResults();
    struct Case
    {
        PF_DATA_TYPE dataType;
        double expected;
    };
    // Percent forms are scaled to 100: 3.0 / 4.0 gives 75 and 3.6 / 4.0 gives 90. The limits are
    // 4.0 -/+ 1.645 x 0.5, that is 3.1775 and 4.8225.
    const Case cases[] = {
        {PF_DATA_TYPE_Pred, 4.0},
        {PF_DATA_TYPE_Pre, 3.0},
        {PF_DATA_TYPE_PrePctPred, 75.0},
        {PF_DATA_TYPE_Post, 3.6},
        {PF_DATA_TYPE_PostPctPred, 90.0},
        // (3.6 - 3.0) / 3.0
        {PF_DATA_TYPE_PostPctChange, 20.0},
        {PF_DATA_TYPE_SD, 0.5},
        {PF_DATA_TYPE_LLN, 3.1775},
        {PF_DATA_TYPE_ULN, 4.8225},
        // (3.0 - 4.0) / 0.5
        {PF_DATA_TYPE_ZScore, -2.0},
        // (3.3 - 3.0) / 4.0, and (3.8 - 3.5) / 4.0
        {PF_DATA_TYPE_PreVariability, 7.5},
        {PF_DATA_TYPE_PostVariability, 7.5},
        {PF_DATA_TYPE_PreStageMin, 3.0},
        {PF_DATA_TYPE_PreStageMax, 3.3},
        {PF_DATA_TYPE_PostStageMin, 3.5},
        {PF_DATA_TYPE_PostStageMax, 3.8},
        // No challenge effort.
        {PF_DATA_TYPE_Chlg, 0.0},
        {PF_DATA_TYPE_ChlgPctPred, 0.0},
        {PF_DATA_TYPE_ChlgPctChange, 0.0},
        {PF_DATA_TYPE_ChlgStageMin, 0.0},
        {PF_DATA_TYPE_ChlgStageMax, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, c.dataType, FACTOR_95), c.expected, 1e-9)
            << c.dataType;

    // A challenge effort at the post stage.
    QVXPFEffort* challenge = visit.GetFVCEfforts().GetItem(visit.GetFVCEfforts().GetCount() - 1);
    // The last row is the Post result of 3.6. Giving it another kind turns the same value into the
    // challenge result and leaves the visit without a Post result.
    challenge->SetEffortTypeID(QVXPFEffort::KindChallenge);
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_Chlg, 0.0), 3.6, 1e-12);
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ChlgPctChange, 0.0), 20.0, 1e-9);
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ChlgStageMax, 0.0), 3.8);
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_Post, 0.0), 0.0);
    // The measured post efforts 3.5 and 3.8 are still there, yet the answer is 0: the stage to
    // look at is found through the result effort, and there is no Post result any more.
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_PostVariability, 0.0), 0.0);
}

TEST(QVXVisitValues, MissingRowsAndZeroDenominatorsGiveZero)
{
    // The visit has no predicted or SD row, and its Pre value is 0. The absent rows and the
    // divisions by 0 must answer 0. The stage minimum at the end is the exception: with a Pre
    // result but no selected effort it answers 99999.0, which a caller has to recognise as no
    // value.
    QVXVisit visit;
    SetThreeStageProtocol(visit);
    const QVXPFProtocolStage baseline = visit.GetProtocol().GetStages().GetItems()[0];
    QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    // A Pre value of 0 is the denominator of the Post percent change, (3.6 - 0.0) / 0.0, which
    // must not reach the caller as infinity.
    efforts.Append(FVCEffort(QVXPFEffort::KindPre, baseline, 5, 0.0, false));
    efforts.Append(FVCEffort(QVXPFEffort::KindPost, baseline, 6, 3.6, false));
    for (PF_DATA_TYPE dataType : {PF_DATA_TYPE_Pred, PF_DATA_TYPE_PrePctPred, PF_DATA_TYPE_PostPctChange,
                                  PF_DATA_TYPE_SD, PF_DATA_TYPE_ZScore, PF_DATA_TYPE_PreVariability})
        EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, dataType, FACTOR_95), 0.0) << dataType;
    // The stage minimum of a stage without selected efforts.
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_PreStageMin, 0.0), 99999.0);
}

TEST(QVXVisitValues, LimitsOfNormalFollowTheProgramsAlgorithm)
{
    QVXVisit visit = VisitWithFVCResults();
    {
        // The inner block ends this guard before the next algorithm is chosen. With factor 2.0 the
        // limits are 80 and 120 percent of the predicted 4.0, that is 3.2 and 4.8.
        LimitAlgorithm percentOfPredicted(1);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_LLN, 2.0), 3.2, 1e-12);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ULN, 2.0), 4.8, 1e-12);
        // Factor 0 means no limit and answers 0, not the predicted value itself.
        EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ULN, 0.0), 0.0);
    }
    {
        LimitAlgorithm standardDeviations(2);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_LLN, FACTOR_95), 3.1775, 1e-12);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ULN, FACTOR_95), 4.8225, 1e-12);
        // A value lying on the lower limit still counts as within the range.
        EXPECT_TRUE(visit.IsWithinNormalRange(PF_TEST_TYPE_FVC, FVC, FACTOR_95, 3.1775));
        EXPECT_FALSE(visit.IsWithinNormalRange(PF_TEST_TYPE_FVC, FVC, FACTOR_95, 4.9));
    }
    QVXCapturedReports reports;
    // The predicted value and SD are still in place, so the 0 below comes from the unknown
    // algorithm number and not from missing rows.
    LimitAlgorithm unknown(3);
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_LLN, FACTOR_95), 0.0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid LLULN Calc algorithm: 3."}));
}

// A variable with an LMS power takes its LMS limits and z-score whatever
// the algorithm; beside it a variable without one keeps predicted -/+
// factor x SD. A power base at or below 0 gives no limit.
TEST(QVXVisitValues, LMSVariablesTakeTheirOwnLimits)
{
    constexpr int FEV1 = 4;
    QVXVisit visit = VisitWithFVCResults();
    // FEV1: M 3.0, S 0.12, L 1.2, Pre 2.4.
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, FEV1, 3.0, 0.12, 1.2);
    QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    // The power is kept in an effort row of its own. Without that row the LMS checks below would
    // have no meaning, so the test stops here.
    ASSERT_NE(efforts.GetLMSPowerEffort(), nullptr);
    // GetKind2Effort answers the Pre result. One effort row holds several variables, so FEV1 is
    // added beside the FVC value already there.
    efforts.GetKind2Effort()->SetVariable(FEV1, 2.4);
    // With L x S = 0.144 the lower base is 1 - 1.645 x 0.144 = 0.763, which leads to a limit of
    // about 2.39; the upper one is about 3.58. The z-score of 2.4 is about -1.63, just inside
    // -1.645, which agrees with 2.4 lying just above the lower limit.
    const double lower = 3.0 * std::pow(1.0 - FACTOR_95 * 1.2 * 0.12, 1.0 / 1.2);
    const double upper = 3.0 * std::pow(1.0 + FACTOR_95 * 1.2 * 0.12, 1.0 / 1.2);
    const double z = (std::pow(2.4 / 3.0, 1.2) - 1.0) / (1.2 * 0.12);
    // Both algorithms must give the same figures here, since the LMS formula takes the place of
    // either.
    for (int32_t algorithm : {1, 2})
    {
        LimitAlgorithm chosen(algorithm);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1, PF_DATA_TYPE_LLN, FACTOR_95), lower, 1e-12);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1, PF_DATA_TYPE_ULN, FACTOR_95), upper, 1e-12);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1, PF_DATA_TYPE_ZScore, FACTOR_95), z, 1e-12);
    }
    // The guards inside the loop have restored the earlier setting, so the SD algorithm has to be
    // chosen again for the FVC checks.
    LimitAlgorithm standardDeviations(2);
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_LLN, FACTOR_95), 3.1775, 1e-12);
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ZScore, FACTOR_95), -2.0, 1e-12);
    // 1 - 10 x 1.2 x 0.12 < 0: no lower limit.
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1, PF_DATA_TYPE_LLN, 10.0), 0.0);
    // The variable's equation changed to an SD one: its power goes.
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, FEV1, 3.0, 0.4);
    // Back to predicted minus factor x SD: 3.0 - 1.645 x 0.4 = 2.342. A power left over from the
    // earlier call would give another figure.
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1, PF_DATA_TYPE_LLN, FACTOR_95), 3.0 - 0.658, 1e-12);
}

TEST(QVXVisitValues, WithoutAnSDRowEveryValueIsWithinTheNormalRange)
{
    LimitAlgorithm standardDeviations(2);
    QVXVisit visit = VisitWithFVCResults(false);
    // Makes sure that the fixture really dropped the SD row; with the row present the zeros below
    // could not be expected.
    ASSERT_EQ(visit.GetFVCEfforts().GetSDEffort(), nullptr);
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_LLN, FACTOR_95), 0.0);
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_ULN, FACTOR_95), 0.0);
    // Both limits answer 0 here, which stands for no limit. Taken as real bounds they would put -5
    // and 100 outside the range.
    for (double value : {-5.0, 0.0, 100.0})
        EXPECT_TRUE(visit.IsWithinNormalRange(PF_TEST_TYPE_FVC, FVC, FACTOR_95, value));
}

TEST(QVXVisitValues, OnlyMeasuredFormsCanLieOutsideTheNormalRange)
{
    LimitAlgorithm standardDeviations(2);
    QVXVisit visit = VisitWithFVCResults();
    const QVXVariable variable = FVCVariable();
    // These forms are not in the variable's own unit or are not measured at all. A Pre percentage
    // of 75 compared with the upper limit of 4.8225 would otherwise count as outside.
    for (PF_DATA_TYPE dataType :
         {PF_DATA_TYPE_Pred, PF_DATA_TYPE_PrePctPred, PF_DATA_TYPE_ChlgPctPred, PF_DATA_TYPE_ChlgPctChange,
          PF_DATA_TYPE_PostPctPred, PF_DATA_TYPE_PostPctChange})
        EXPECT_FALSE(visit.IsOutsideNormalRange(&variable, dataType)) << dataType;

    // Pre 3.0 lies below 3.1775, Post 3.6 inside the range.
    EXPECT_TRUE(visit.IsOutsideNormalRange(&variable, PF_DATA_TYPE_Pre));
    EXPECT_FALSE(visit.IsOutsideNormalRange(&variable, PF_DATA_TYPE_Post));
    // Changes the Pre result in place. The next call reads the effort again, and 2.0 is still
    // below 3.1775.
    visit.GetFVCEfforts().GetKind2Effort()->SetVariable(FVC, 2.0);
    EXPECT_TRUE(visit.IsOutsideNormalRange(&variable, PF_DATA_TYPE_Pre));

    // Without a predicted value nothing is outside.
    visit.GetFVCEfforts().GetPredEffort()->SetVariable(FVC, 0.0);
    // With a predicted value of 0 the upper limit would work out as 0.8225, and the Pre value 2.0
    // would lie above it. The missing prediction has to be noticed before the limits are compared.
    EXPECT_FALSE(visit.IsOutsideNormalRange(&variable, PF_DATA_TYPE_Pre));

    QVXCapturedReports reports;
    // A null variable is reported and answered with false, so a caller cannot tell it from a value
    // inside the range by the result alone.
    EXPECT_FALSE(visit.IsOutsideNormalRange(nullptr, PF_DATA_TYPE_Pre));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"QVXVariable object does not exist."}));
}

TEST(QVXVisitValues, InvalidTestAndDataTypesAreReported)
{
    QVXCapturedReports reports;
    QVXVisit visit = VisitWithFVCResults();
    // The casts pass numbers that the tables of data types and test types do not accept. Each
    // gives 0 and one report.
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, static_cast<PF_DATA_TYPE>(10122), 0.0), 0.0);
    EXPECT_EQ(visit.GetPFValue(static_cast<PF_TEST_TYPE>(6), FVC, PF_DATA_TYPE_Pred, 0.0), 0.0);
    EXPECT_EQ(visit.GetPFValue(static_cast<PF_TEST_TYPE>(27), FVC, PF_DATA_TYPE_Pred, 0.0), 0.0);
    // Tests whose values live elsewhere answer quietly.
    for (int test : {0, 13, 15, 17, 18, 19, 26})
        EXPECT_EQ(visit.GetPFValue(static_cast<PF_TEST_TYPE>(test), FVC, PF_DATA_TYPE_Pred, 0.0), 0.0);
    // The list is compared as a whole, so it also proves that the seven tests in the loop above
    // added no report.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid PF data type: 10122.", "Invalid test type 6.",
                                        "Invalid test type 27."}));
}

TEST(QVXVisitValues, ReportTextAnswersTheResultEffortOfTheLabelledStage)
{
    QVXVisit visit = VisitWithFVCResults();
    // The outputs start with values that no call should return, so the checks show that they were
    // overwritten, the text included.
    double value = -1.0;
    double baselineValue = -1.0;
    std::string text = "old";
    // The post stage's result effort gives 3.6, and the second output carries the baseline stage's
    // result, 3.0, for comparison.
    EXPECT_TRUE(visit.GetVariableReportText(PF_TEST_TYPE_FVC, FVC, POST_LABEL, value, baselineValue, text));
    EXPECT_EQ(value, 3.6);
    EXPECT_EQ(baselineValue, 3.0);
    EXPECT_EQ(text, "");

    // Labels are matched with their case, so this finds no stage. A miss returns false and sets
    // both numbers to 0 instead of leaving the old ones.
    EXPECT_FALSE(visit.GetVariableReportText(PF_TEST_TYPE_FVC, FVC, "post", value, baselineValue, text));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(baselineValue, 0.0);

    // The blood test answers its oxygen device for id 999.
    QVXBloodEffort sample = EffortAt<QVXBloodEffort>(At(10, 40));
    // The sample has to be a result effort of the baseline stage, because the lookup goes by stage
    // label and answers that stage's result.
    sample.SetEffortTypeID(QVXPFEffort::KindPre);
    sample.SetProtocolStage(visit.GetProtocol().GetStages().GetItems()[0]);
    sample.SetSupO2Device("Nasal cannula");
    visit.GetBloodEfforts().Append(sample);
    EXPECT_TRUE(
        visit.GetVariableReportText(PF_TEST_TYPE_Blood, 999, BASELINE_LABEL, value, baselineValue, text));
    EXPECT_EQ(text, "Nasal cannula");
    // Id 999 has its special meaning for the blood test alone. For FVC the call still succeeds,
    // and it empties the text left by the call before.
    EXPECT_TRUE(
        visit.GetVariableReportText(PF_TEST_TYPE_FVC, 999, BASELINE_LABEL, value, baselineValue, text));
    EXPECT_EQ(text, "");

    QVXCapturedReports reports;
    // NICO returns false without a report, while the unknown test type 7 returns false with one;
    // the single expected message tells the two apart.
    EXPECT_FALSE(visit.GetVariableReportText(PF_TEST_TYPE_NICO, FVC, POST_LABEL, value, baselineValue, text));
    EXPECT_FALSE(visit.GetVariableReportText(static_cast<PF_TEST_TYPE>(7), FVC, POST_LABEL, value,
                                             baselineValue, text));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid test type: 7."}));
}

TEST(QVXVisitValues, LimitAlgorithmIsOneSettingForTheProgram)
{
    // The guard is needed although the test sets the algorithm directly further down: its
    // destructor puts back the value from before the test.
    LimitAlgorithm standardDeviations(2);
    QVXVisit first;
    QVXVisit second = first;
    EXPECT_EQ(QVXVisit::GetLLULNCalcAlgorithm(), 2);
    QVXVisit::SetLLULNCalcAlgorithm(1);
    // Clear resets the visit's own members but must not touch the shared setting, or clearing one
    // visit would change the limits of the others.
    first.Clear();
    EXPECT_EQ(QVXVisit::GetLLULNCalcAlgorithm(), 1);
}

TEST(QVXVisitValues, VariabilityCountsOnlySelectedMeasuredEfforts)
{
    QVXVisit visit = VisitWithFVCResults();
    const QVXPFProtocolStage baseline = visit.GetProtocol().GetStages().GetItems()[0];
    QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
    // A selected result of the stage besides the measured efforts.
    efforts.SetCurrentIndex(7);
    // Rows 0 to 6 are the predicted value, the SD, four measured baseline efforts and the Pre
    // result, so the current index 7 is the first post effort.
    efforts.Insert(FVCEffort(QVXPFEffort::KindStage, baseline, 5, 5.0, true));

    // If the 5.0 counted, the variability would be (5.0 - 3.0) / 4.0 = 50 percent instead of 7.5.
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_PreVariability, 0.0), 7.5, 1e-9);
    // The stage maximum takes every selected effort of the stage.
    EXPECT_EQ(visit.GetPFValue(PF_TEST_TYPE_FVC, FVC, PF_DATA_TYPE_PreStageMax, 0.0), 5.0);
}
