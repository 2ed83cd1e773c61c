/*
 * Runs QVXPFConsult on made-up lung function results and compares the statement numbers, findings
 * and text it leaves behind. In most tests the fixture's Interpret takes a fresh consult through a
 * whole run, and the helpers below then cut the statement list into sections at the marker numbers
 * 200, 201, 202 and 298. Later tests call single steps instead, and there the order counts: rule
 * files are named before they are read, and limits are read before normal limits are computed.
 * Tests with a QVXCapturedReports object also compare the messages raised during the run.
 */
#include "QVXPFConsult.h"

#include "QVXConsultFixture.h"

#include "QVXCapturedReports.h"
#include "QVXDeltaCO2Effort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace consultfixture;

namespace
{
// Marks a deviation that could not be computed. Row 2 of the values uses plain 0.0 when nothing
// was measured, so the two checks are not interchangeable.
constexpr double MISSING = QVXPFConsult::PF_CONSULT_MISSING;
constexpr int BASELINE = QVXPFConsult::RowBaseline;

// Normal spirometry: every value near its predicted.
std::vector<Result> NormalSpirometry()
{
    // The ratio has to agree with the two volumes: 3.7 / 4.6 = 80.4 %. A changed FVC or FEV1 needs
    // a new ratio too.
    return {FVC(4.6), FEV1(3.7), FEV1FVC(80.4), FEF75(1.7), FEF2575(3.9)};
}

// The spirometry section (without the frame's breaks before the third
// heading) and the closing section of a run.
std::vector<int> SpirometrySection(const QVXPFConsult& consult)
{
    // Both markers are left out of the result. A normal run holds 201, 171, -1, 0, 202, so this
    // yields 171, -1, 0 and the cut below leaves 171.
    std::vector<int> section = Between(consult.GetStatements(), 201, 202);
    // The size is unsigned, so subtracting 2 from a shorter list would wrap to a huge number and
    // the resize would fail.
    if (section.size() >= 2)
        section.resize(section.size() - 2);
    return section;
}
std::vector<int> ClosingSection(const QVXPFConsult& consult)
{
    // The -1 and 0 entries around the statements stay in here, which is why the expected closing
    // lists carry them.
    return Between(consult.GetStatements(), 202, 298);
}
} // namespace

TEST(QVXPFConsultTest, NormalSpirometryIsCalledNormal)
{
    ConsultFolder folder(false);
    QVXCapturedReports reports;
    QVXPFConsult consult;
    Interpret(consult, NormalSpirometry());

    // The only test that pins the complete list, frame included. Headings are 200, 201 and 202,
    // and the results of this run are 62, 171 and 209. A change to the frame shows up here first,
    // while the sectioned tests mostly keep passing.
    const std::vector<int> expected{200, 62, -1, 0,   201, 171, -1, 0, 202, -1, 209, -1,
                                    0,   0,  0,  298, 0,   0,   0,  0, 299, 0,  300, 0};
    EXPECT_EQ(consult.GetStatements(), expected);
    EXPECT_TRUE(reports.Messages().empty());
    // No effort after bronchodilator: row 2 stays empty.
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowAfterBronchodilator, 4), 0.0);
    // Each library entry reads as S, its number and a full stop. The 13 characters are "S200."
    // with two blanks, "S62." and the line break that the -1 after 62 produces.
    EXPECT_EQ(consult.m_consultText.substr(0, 13), "S200.  S62.\r\n");
}

TEST(QVXPFConsultTest, ObstructionIsGradedByTheRatioShortfall)
{
    // Ratio limit 80 - 1.645 x 5 = 71.775; severity = shortfall / 10 + 1.
    struct Case
    {
        // With a limit of 71.775 the four ratios fall short by 3.775, 11.775, 19.775 and 31.775,
        // which gives severities of about 1.38, 2.18, 2.98 and 4.18.
        double ratioPercent;
        // Follows from the ratio and the fixed FVC of 4.4, for example 0.60 x 4.4 = 2.64. Both
        // columns must be changed together.
        double fev1;
        // The mildest case expects a pattern statement of its own, 37; the other three share 34
        // and differ in the severity word alone.
        int patternStatement;
        const char* word;
    };
    const Case cases[] = {
        {68.0, 2.99, 37, "Mild"},
        {60.0, 2.64, 34, "Moderate"},
        {52.0, 2.29, 34, "Moderately severe"},
        {40.0, 1.76, 34, "Severe"},
    };
    ConsultFolder folder(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratioPercent);
        QVXCapturedReports reports;
        // A new consult for every case keeps statements and findings of the previous one out of
        // the comparison. The folder with the rule files is shared.
        QVXPFConsult consult;
        Interpret(consult, {FVC(4.4), FEV1(c.fev1), FEV1FVC(c.ratioPercent), FEF75(1.3), FEF2575(2.0)});

        // The pattern statements stand between heading 200 and the first -1.
        EXPECT_EQ(Between(consult.GetStatements(), 200, -1), std::vector<int>{c.patternStatement});
        EXPECT_EQ(consult.GetFinding(1).category, 1.0);
        // Without lung volumes or diffusion the grading adds nothing.
        EXPECT_TRUE(SpirometrySection(consult).empty());
        // 212 takes the place that 209 has in a normal run.
        EXPECT_EQ(ClosingSection(consult), (std::vector<int>{-1, 212, -1, 0, 0, 0}));
        EXPECT_NE(consult.m_consultText.find(std::string(c.word) + " obstruction."), std::string::npos)
            << consult.m_consultText;
        EXPECT_TRUE(reports.Messages().empty());
    }
}

TEST(QVXPFConsultTest, BronchodilatorResponseNeedsBothTwelvePercentAndTwoHundredMillilitres)
{
    // Obstruction with a normal TLC; only the response differs.
    struct Case
    {
        // Compared with a baseline FEV1 of 2.3. 2.65 gains 0.35 L, or 15.2 %, and passes both
        // thresholds, while 2.50 gains 8.7 % and stays under twelve percent.
        double fev1After;
        std::vector<int> grading;
        // Finding 1 changes from category 1 to 5 once the response counts as significant, and the
        // second grading statement changes with it from 103 to 104.
        double obstructionCategory;
        const char* responseText;
    };
    const Case cases[] = {
        // +15 % and +0.35 L: graded 0.35 / 0.2 = 1.75, significant.
        {2.65, {101, 104}, 5.0, "Bronchodilator response: Moderate."},
        // +21.7 % and +0.5 L: graded 2.5.
        {2.80, {101, 104}, 5.0, "Bronchodilator response: Moderately severe."},
        // +8.7 % and +0.2 L: the percentage is not met. The obstruction
        // (graded 3.7) is called severe.
        {2.50, {101, 103}, 1.0, "Bronchodilator response: Minimal."},
    };
    ConsultFolder folder(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fev1After);
        QVXPFConsult consult;
        // The ratio 52.3 is 2.3 / 4.4 and describes the baseline; it stays the same in all cases,
        // so differing results can come from the FEV1 after bronchodilator alone.
        Interpret(consult, Join({{FVC(4.4), FEV1(2.3, c.fev1After), FEV1FVC(52.3), FEF75(1.3), FEF2575(1.5)},
                                 PlethVolumes(3.2, 1.8, 6.2)}));

        EXPECT_EQ(SpirometrySection(consult), c.grading);
        EXPECT_EQ(consult.GetFinding(1).category, c.obstructionCategory);
        EXPECT_NE(consult.m_consultText.find(c.responseText), std::string::npos) << consult.m_consultText;
    }
}

TEST(QVXPFConsultTest, RestrictionIsGradedByLungVolumes)
{
    ConsultFolder folder(false);
    QVXPFConsult consult;
    // The ratio 2.5 / 3.0 = 83.3 % lies well above the limit of 71.775, so the low FEV1 merely
    // follows the low FVC.
    Interpret(consult, Join({{FVC(3.0), FEV1(2.5), FEV1FVC(83.3), FEF75(1.4), FEF2575(3.0), SlowVC(3.1)},
                             PlethVolumes(2.0, 1.3, 4.5)}));

    // FVC low with a normal ratio; TLC, FRC and slow VC low.
    EXPECT_EQ(Between(consult.GetStatements(), 200, -1), (std::vector<int>{48, 6}));
    // The proportionally reduced FEV1 is no obstruction.
    EXPECT_EQ(consult.GetFinding(1).category, -1.0);
    EXPECT_EQ(SpirometrySection(consult), std::vector<int>{132});
    EXPECT_EQ(ClosingSection(consult), (std::vector<int>{-1, 214, -1, 0, 0, 0}));
    // TLC and slow VC deviations 1.37 + 1.79 give a restriction graded 3.
    EXPECT_NE(consult.m_consultText.find("Lung volumes markedly reduced."), std::string::npos);
}

TEST(QVXPFConsultTest, MixedDefectNamesObstructionAndRestriction)
{
    ConsultFolder folder(false);
    QVXPFConsult consult;
    // Combines the volumes of the restriction test with a ratio of 1.8 / 3.0 = 60 %. The shortfall
    // of 11.775 gives a severity of about 2.18, hence the word "Moderate" expected at the end.
    Interpret(consult, Join({{FVC(3.0), FEV1(1.8), FEV1FVC(60.0), FEF75(0.5), FEF2575(1.0), SlowVC(3.1)},
                             PlethVolumes(2.0, 1.3, 4.5)}));

    EXPECT_EQ(Between(consult.GetStatements(), 200, -1), (std::vector<int>{55, 6}));
    EXPECT_EQ(SpirometrySection(consult), (std::vector<int>{101, 131, 102}));
    // 212 appears in the pure obstruction test and 214 in the pure restriction test. Here both are
    // expected, obstruction first, and 242 joins them.
    EXPECT_EQ(ClosingSection(consult), (std::vector<int>{-1, 212, -1, 214, 242, -1, 0, 0, 0}));
    EXPECT_NE(consult.m_consultText.find("Moderate airflow obstruction."), std::string::npos);
}

TEST(QVXPFConsultTest, IsolatedLowDiffusionIsGradedWithItsOwnLadder)
{
    ConsultFolder folder(false);
    QVXPFConsult consult;
    // DLCO 15 against a lower limit of 21.42: deviation 3.0.
    std::vector<Result> results = NormalSpirometry();
    // Appended to spirometry that is normal by itself, so statement 62 must survive in the first
    // section and everything beyond it comes from the diffusion results.
    results.push_back(DLCOUncorrected(15.0));
    results.push_back(AlveolarVolume(5.8));
    Interpret(consult, results);

    EXPECT_EQ(Between(consult.GetStatements(), 200, -1), (std::vector<int>{62, 65, 66}));
    EXPECT_EQ(SpirometrySection(consult), (std::vector<int>{80, 98, 99}));
    EXPECT_EQ(ClosingSection(consult), (std::vector<int>{-1, 216, 249, -1, 0, 0, 0}));
    EXPECT_NE(consult.m_consultText.find("Diffusion moderately reduced."), std::string::npos);
}

TEST(QVXPFConsultTest, HighTLCWithObstructionDependsOnTheResponse)
{
    ConsultFolder folder(false);
    // From 2.3 L the first value gains 0.35 L (15.2 %) and the second 0.05 L (2.2 %). Only the
    // first passes both response thresholds, and it expects 108 instead of 109.
    const double fev1AfterValues[] = {2.65, 2.35};
    const int expected[] = {108, 109};
    for (int index = 0; index < 2; ++index)
    {
        QVXPFConsult consult;
        // TLC 7.6 above its upper limit 7.19; no diffusion measured.
        Interpret(consult, Join({{FVC(4.4), FEV1(2.3, fev1AfterValues[index]), FEV1FVC(52.3), FEF75(1.3),
                                  FEF2575(1.5)},
                                 PlethVolumes(4.5, 2.9, 7.6)}));
        // Calling front() on an empty list is undefined, so an empty section has to end the test
        // here.
        ASSERT_FALSE(SpirometrySection(consult).empty());
        EXPECT_EQ(SpirometrySection(consult).front(), expected[index]);
    }
}

TEST(QVXPFConsultTest, DiagnosisKeywordMatchingTheObstructionAddsStatement170)
{
    ConsultFolder folder(false);
    QVXPFConsult consult;
    // Chronic obstructive disease named in the diagnosis.
    Interpret(consult, {FVC(4.4), FEV1(2.64), FEV1FVC(60.0), FEF75(1.3), FEF2575(2.0)}, "Known COPD");
    EXPECT_EQ(consult.GetFinding(12).category, 26.0);
    EXPECT_EQ(SpirometrySection(consult), std::vector<int>{170});
}

TEST(QVXPFConsultTest, LoadingTakesTheInterpretedTestsOnly)
{
    QVXVisit visit;
    // The two figures are the predicted value and its standard deviation, which are expected back
    // in separate rows for parameter 2.
    visit.SetPredictedValue(PF_TEST_TYPE_FVC, 2, 4.5, 0.5);
    QVXFVCEffort baseline;
    baseline.SetEffortTypeID(QVXPFEffort::KindPre);
    baseline.SetVariable(2, 4.1);
    visit.GetFVCEfforts().Append(baseline);
    // A delta-CO2 result under the id of the lung-volume set.
    QVXDeltaCO2Effort deltaCO2;
    deltaCO2.SetEffortTypeID(QVXPFEffort::KindPre);
    deltaCO2.SetVariable(58, 0.8);
    visit.GetDeltaCO2Efforts().Append(deltaCO2);
    // The collection decides which variables are looked up, while the numbers come from the visit:
    // parameter 2 is expected as 4.1 from the effort, not as the 0.0 given here.
    QVXVariablesCollection variables = VariablesOf({FVC(0.0)});
    QVXVariable variable;
    variable.SetVariableId(58);
    // The variable is listed and the visit holds 0.8 for it, so the 0.0 expected at 58 shows that
    // its test type keeps it out. Without this entry the check would pass for the wrong reason.
    variable.SetTestType(PF_TEST_TYPE_DeltaCO2);
    variables.Append(variable);

    QVXPFConsult consult;
    consult.LoadVisitValues(variables, visit);
    EXPECT_EQ(consult.GetValue(BASELINE, 2), 4.1);
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowPredicted, 2), 4.5);
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowStandardDeviation, 2), 0.5);
    // The visit has a single effort, of kind Pre, which fills the baseline row and leaves the one
    // after bronchodilator empty.
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowAfterBronchodilator, 2), 0.0);
    EXPECT_EQ(consult.GetValue(BASELINE, 58), 0.0);
}

TEST(QVXPFConsultTest, PercentModeLimitsAndDeviations)
{
    ConsultFolder folder;
    // Written before ReadDegreeConfig, because the percent mode checked below is taken from this
    // file.
    folder.Write(DEGREES, "percent\n1\n");
    QVXCapturedReports reports;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    consult.ReadDegreeConfig();
    ASSERT_TRUE(consult.IsPercentLimitMode());
    folder.Write(LIMITS, "4 FEV1 1 L 2\n");
    consult.ReadLimitsConfig();

    // In percent mode the limits come from the predicted value alone: 80 % of 4.0 is 3.2 and 120 %
    // is 4.8. No standard deviation is set for this parameter. The baseline of 2.4 lies below the
    // lower limit.
    consult.SetValue(QVXPFConsult::RowPredicted, 4, 4.0);
    consult.SetValue(BASELINE, 4, 2.4);
    // Parameter 200 gets a real value, so its missing deviation is due to the limit ranges and not
    // to an empty measurement.
    consult.SetValue(BASELINE, 200, 1.0);
    consult.ComputeNormalLimits();
    // Compared with a small tolerance since 3.2 and 4.8 have no exact binary form.
    EXPECT_NEAR(consult.GetValue(QVXPFConsult::RowLower, 4), 3.2, 1e-12);
    EXPECT_NEAR(consult.GetValue(QVXPFConsult::RowUpper, 4), 4.8, 1e-12);
    EXPECT_NEAR(consult.GetValue(QVXPFConsult::RowDeviation, 4), 2.5, 1e-12);
    // Outside every limit range: no deviation.
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowDeviation, 200), MISSING);
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowDeviationAfter, 200), MISSING);
}

TEST(QVXPFConsultTest, LargerSlowVCStandsInForFVCWithTheRatioInPercent)
{
    ConsultFolder folder(false);
    QVXPFConsult consult;
    NameRuleFiles(consult);
    consult.ReadDegreeConfig();
    // The swap below depends on this setting from the degrees file. If it named another parameter,
    // the 4.2 stored under 52 would prove nothing.
    ASSERT_EQ(consult.GetVCParameter(), 52);
    consult.SetValue(BASELINE, 2, 4.0);
    consult.SetValue(BASELINE, 4, 3.15);
    // Equals 3.15 / 4.0 in percent. Once the 4.2 under parameter 52 replaces the smaller 4.0, the
    // ratio has to be formed again as 3.15 / 4.2 = 75 %; keeping 78.75 would hide a shortfall.
    consult.SetValue(BASELINE, 9, 78.75);
    consult.SetValue(BASELINE, 52, 4.2);
    consult.ApplyParameterSettings();
    EXPECT_EQ(consult.GetValue(BASELINE, 2), 4.2);
    // Kept in percent like its limits; a fraction would read as severe.
    EXPECT_NEAR(consult.GetValue(BASELINE, 9), 75.0, 1e-12);
}

TEST(QVXPFConsultTest, NullVisitIsReportedAndChangesNothing)
{
    // No rule files are set up here. The whole message list is compared, so a run that went on
    // after the null visit and reported anything more would fail.
    QVXCapturedReports reports;
    QVXPFConsult consult;
    consult.m_consultText = "kept";
    consult.Interpret(nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Visit not initialized."});
    EXPECT_EQ(consult.m_consultText, "kept");
}
