#include "QVXPFConsult.h"

#include "QVXConsultFixture.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace consultfixture;

namespace
{
constexpr int BASELINE = QVXPFConsult::RowBaseline;
constexpr int AFTER = QVXPFConsult::RowAfterBronchodilator;

// A consult that has read the fixture files and starts its findings.
class ConsultFindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NameRuleFiles(m_consult);
        m_consult.ReadConfigFiles();
        m_consult.ComputeNormalLimits();
        m_consult.InitFindings();
    }

    ConsultFolder m_folder;
    QVXPFConsult m_consult;
};
} // namespace

TEST_F(ConsultFindings, NoFEV1LeavesOnlyTheLowMVVStatement)
{
    m_consult.SetValue(BASELINE, 48, 50.0);
    m_consult.SetValue(QVXPFConsult::RowLower, 48, 100.0);
    m_consult.SetValue(BASELINE, 2, 3.0);
    m_consult.SetValue(QVXPFConsult::RowLower, 2, 4.0);
    m_consult.EvaluateSpirometryPattern();
    EXPECT_EQ(m_consult.GetStatements(), std::vector<int>{22});
    EXPECT_EQ(m_consult.GetFinding(1).category, -1.0);
}

TEST_F(ConsultFindings, ResponseGradingByModeAndDivisor)
{
    struct Case
    {
        const char* borderline;
        double before;
        double after;
        double grade;
    };
    const Case cases[] = {
        // Both thresholds: +25 % and +0.5 L grade 0.5 / 0.2 = 2.5.
        {"3\n-\n4 12 0.2 1 1.0\n", 2.0, 2.5, 2.5},
        // Both thresholds, the absolute change missed.
        {"3\n-\n4 12 0.2 1 1.0\n", 1.0, 1.15, 0.0},
        // A divisor of 0 never grades.
        {"3\n-\n4 12 0.2 1 0\n", 2.0, 2.5, 0.0},
        // Not graded.
        {"3\n-\n4 12 0.2 0 1.0\n", 2.0, 2.5, 0.0},
        // Percent only: +15 % grades 1.25.
        {"1\n-\n4 12 0.2 1 1.0\n", 2.0, 2.3, 1.25},
        // Absolute only: +0.6 L grades 3.
        {"2\n-\n4 12 0.2 1 1.0\n", 2.0, 2.6, 3.0},
        // The boundaries are inclusive on the measured change: +0.20 L and
        // +20 % meet both, graded 20 / 12.
        {"3\n-\n4 12 0.2 1 1.0\n", 1.00, 1.20, 20.0 / 12.0},
        // +0.19 L misses the 0.2 L.
        {"3\n-\n4 12 0.2 1 1.0\n", 1.00, 1.19, 0.0},
        // +0.30 L and +12 % meet both, graded 0.3 / 0.2.
        {"3\n-\n4 12 0.2 1 1.0\n", 2.50, 2.80, 1.5},
        // +11.2 % misses the 12 %.
        {"1\n-\n4 12 0.2 1 1.0\n", 2.50, 2.78, 0.0},
        // +11.6 % is not 12 %, with or without the absolute change.
        {"1\n-\n4 12 0.2 1 1.0\n", 2.50, 2.79, 0.0},
        {"3\n-\n4 12 0.2 1 1.0\n", 2.50, 2.79, 0.0},
        // +195 mL is not 200 mL, with or without the relative change.
        {"2\n-\n4 12 0.2 1 1.0\n", 1.003, 1.198, 0.0},
        {"3\n-\n4 12 0.2 1 1.0\n", 1.003, 1.198, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.borderline);
        QVXCapturedReports reports;
        m_folder.Write(BORDERLINE, c.borderline);
        QVXPFConsult consult;
        NameRuleFiles(consult);
        consult.ReadConfigFiles();
        consult.InitFindings();
        consult.SetValue(BASELINE, 4, c.before);
        consult.SetValue(AFTER, 4, c.after);
        consult.EvaluateBronchodilatorResponse();
        EXPECT_NEAR(consult.GetFinding(8).severity, c.grade, 1e-12);
        EXPECT_EQ(consult.GetStatements(), std::vector<int>{27});
    }
}

TEST_F(ConsultFindings, DiagnosisKeywords)
{
    struct Case
    {
        const char* diagnosis;
        double code;
    };
    const Case cases[] = {
        {"Bronchitis", 7.0},
        // The modifier matters only for the A-, V- and W-words.
        {"Chronic Bronchitis", 7.0},
        {"Upper Airway", 27.0},
        {"Airway", 0.0},
        {"Upper Tiny Airway", 0.0},
        {"Pulmonary Vascular", 18.0},
        {"Pulmonary\r\nVascular", 18.0},
        // A lone line feed stays inside the token.
        {"Pulmonary\nVascular", 0.0},
        // A word starting in lower case clears the modifier.
        {"pulmonary Vascular", 0.0},
        {"Respiratory Weakness", 24.0},
        // A later code overwrites an earlier one.
        {"Asthma then COPD", 26.0},
        {"", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.diagnosis);
        m_consult.InitFindings();
        m_consult.SetDiagnosisText(c.diagnosis);
        m_consult.ScanVisitDiagnosis();
        EXPECT_EQ(m_consult.GetFinding(12).category, c.code);
    }
}

TEST_F(ConsultFindings, SingleBreathVolumesWithoutTheSettingGiveAtMostTheSlowVCStatement)
{
    ASSERT_EQ(m_consult.GetDegSettingB(), 0);
    m_consult.SetValue(BASELINE, 106, 5.0);
    m_consult.SetValue(QVXPFConsult::RowDeviation, 106, 0.0);
    m_consult.SetValue(BASELINE, 52, 3.0);
    m_consult.SetValue(QVXPFConsult::RowDeviation, 52, 1.0);
    m_consult.SelectLungVolumes();
    m_consult.EvaluateLungVolumes();
    EXPECT_EQ(m_consult.GetStatements(), std::vector<int>{9});
    for (int p = 56; p <= 59; ++p)
    {
        EXPECT_EQ(m_consult.GetValue(BASELINE, p), 0.0);
        EXPECT_EQ(m_consult.GetValue(QVXPFConsult::RowDeviation, p), QVXPFConsult::PF_CONSULT_MISSING);
    }
}

TEST_F(ConsultFindings, DiagnosisMatchingRestrictionAndDiffusionAddsStatement170Twice)
{
    m_consult.SetFinding(7, 20.0, 0.0);
    m_consult.SetFinding(6, 20.0, 0.0);
    m_consult.SetFinding(12, 20.0, 0.0);
    m_consult.EvaluateSpirometrySection();
    EXPECT_EQ(m_consult.GetStatements(), (std::vector<int>{171, 170, 170}));
}

TEST(QVXPFConsultFindingsTest, FirstGeneralStepAboveZeroGradesEveryVisit)
{
    ConsultFolder folder;
    std::string degrees = QVXReadWholeFile(folder.Path(DEGREES));
    // Line 13 holds the first step of the general ladder.
    size_t lineStart = 0;
    for (int line = 1; line < 13; ++line)
        lineStart = degrees.find('\n', lineStart) + 1;
    degrees.replace(lineStart, degrees.find('\n', lineStart) - lineStart, "0.5");
    folder.Write(DEGREES, degrees);

    QVXPFConsult consult;
    Interpret(consult, {FVC(4.6), FEV1(3.7), FEV1FVC(80.4), FEF75(1.7), FEF2575(3.9)});
    EXPECT_EQ(consult.GetFinding(1).severity, 0.5);
    // Graded as an obstruction, never called normal.
    EXPECT_EQ(Between(consult.GetStatements(), 201, 202), (std::vector<int>{-1, 0}));
}
