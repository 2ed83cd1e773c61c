#include "QVXPrimaryCareInterpretation.h"

#include "QVXReportFixture.h"
#include "QVXReportStrings.h"

#include <optional>

using namespace reporttests;

namespace
{
// Predicted values and standard deviations: limits of normal are
// predicted -/+ 1.645 SD. FEV1 1.0 L predicted, so that a value in litres
// times 100 is its percent of predicted; its limits 0.8355..1.1645. FEV6
// 4.0 L (3.1775..4.8225); FEV1/FEV6 80 % (71.775).
constexpr double FEV1_PRED = 1.0, FEV1_SD = 0.1;
constexpr double FEV6_PRED = 4.0, FEV6_SD = 0.5;
constexpr double RATIO_PRED = 80.0, RATIO_SD = 5.0;
constexpr double NORMAL_RATIO = 80.0, LOW_RATIO = 65.0;

struct Stage
{
    std::string grade;
    double fev1 = 0.0;
    double fev6 = 0.0;
    double ratio = NORMAL_RATIO;
};

class QVXPrimaryCareInterpretationTest : public ReportTest
{
protected:
    void ClearEfforts() override
    {
        ReportTest::ClearEfforts();
        SetPredicted(QVXPrimaryCareInterpretation::FEV1, FEV1_PRED, FEV1_SD);
        SetPredicted(QVXPrimaryCareInterpretation::FEV6, FEV6_PRED, FEV6_SD);
        SetPredicted(QVXPrimaryCareInterpretation::FEV1FEV6, RATIO_PRED, RATIO_SD);
    }

    void AddResult(uint8_t kind, const Stage& stage, int hour)
    {
        QVXFVCEffort effort;
        effort.Clear();
        effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, 0, 0));
        effort.SetEffortTypeID(kind);
        effort.SetEffortArtificial(1);
        effort.SetVariable(QVXPrimaryCareInterpretation::FEV1, stage.fev1);
        effort.SetVariable(QVXPrimaryCareInterpretation::FEV6, stage.fev6);
        effort.SetVariable(QVXPrimaryCareInterpretation::FEV1FEV6, stage.ratio);
        effort.SetFVLATSCodes(stage.grade);
        Visit().GetFVCEfforts().Append(effort);
    }

    std::string Interpret(const std::optional<Stage>& pre, const std::optional<Stage>& post)
    {
        if (pre)
            AddResult(QVXPFEffort::KindPre, *pre, 9);
        if (post)
            AddResult(QVXPFEffort::KindPost, *post, 10);
        QVXPrimaryCareInterpretation interpretation(Sources());
        return interpretation.Interpret();
    }
};

std::string S(int id)
{
    return QVXReportLoadString(id);
}

const std::string OPENING = S(IDS_PCI_EQUATIONS) + "  \r\n\r\n";
const std::string BREAK = "  \r\n\r\n";

std::string Grades(const std::string& pre, const std::string& post)
{
    return OPENING + S(IDS_PCI_PRE_GRADE) + "'" + pre + "'.  " + S(IDS_PCI_POST_GRADE) + "'" + post + "'.";
}
} // namespace

TEST_P(QVXPrimaryCareInterpretationTest, StatementsFollowTheFindingsInTheirOrder)
{
    struct Case
    {
        const char* name;
        std::optional<Stage> pre;
        std::optional<Stage> post;
        std::string expected;
    };
    const Case cases[] = {
        // FEV1 1.80 -> 2.05 L: +0.25 L and +13.9 %.
        {"response", Stage{"a", 1.80, 3.5}, Stage{"b", 2.05, 3.5},
         Grades("A", "B") + BREAK + S(IDS_PCI_BRONCHODILATOR_RESPONSE)},
        // +0.25 L is only 10 % of 2.50 L, and FEV6 gains 0.1 L.
        {"gain too small", Stage{"a", 2.50, 3.5}, Stage{"b", 2.75, 3.6}, Grades("A", "B") + BREAK},
        // FEV6 alone meets both limits: +0.5 L, +14 %.
        {"FEV6 response", Stage{"a", 2.50, 3.5}, Stage{"b", 2.55, 4.0},
         Grades("A", "B") + BREAK + S(IDS_PCI_BRONCHODILATOR_RESPONSE)},
        {"obstruction above predicted", Stage{"a", 1.05, 3.5, LOW_RATIO}, Stage{"a", 1.05, 3.5, LOW_RATIO},
         Grades("A", "A") + BREAK + S(IDS_PCI_OBSTRUCTION) + "  " + S(IDS_PCI_PHYSIOLOGICAL_VARIANT) + "  " +
             S(IDS_PCI_MILD)},
        {"no post effort", Stage{"b", 0.9, 3.0}, std::nullopt,
         OPENING + S(IDS_PCI_PRE_GRADE) + "'B'.  " + S(IDS_PCI_NO_POST_DATA) + BREAK +
             S(IDS_PCI_LOW_VITAL_CAPACITY)},
        {"post without grade", Stage{"b", 0.9, 3.5}, Stage{"", 0.9, 3.5},
         OPENING + S(IDS_PCI_PRE_GRADE) + "'B'.  " + S(IDS_PCI_NO_POST_GRADE) + BREAK},
        {"grade D, normal values", Stage{"d", 1.0, 4.0}, Stage{"d", 1.0, 4.0, LOW_RATIO},
         Grades("D", "D") + BREAK + S(IDS_PCI_NORMAL_NOT_COMPARABLE)},
        {"grade D, normal, then a low ratio", Stage{"d", 1.0, 4.0, LOW_RATIO}, std::nullopt,
         OPENING + S(IDS_PCI_PRE_GRADE) + "'D'.  " + S(IDS_PCI_NO_POST_DATA) + BREAK +
             S(IDS_PCI_NORMAL_NOT_COMPARABLE) + "  " + S(IDS_PCI_OBSTRUCTION) + "  " +
             S(IDS_PCI_PHYSIOLOGICAL_VARIANT) + "  " + S(IDS_PCI_MILD)},
        {"grade F", Stage{"f", 1.0, 4.0}, Stage{"a", 1.0, 4.0},
         Grades("F", "A") + "  " + S(IDS_PCI_NOT_PERFORMED)},
        {"no pre effort", std::nullopt, Stage{"a", 1.0, 4.0},
         OPENING + S(IDS_PCI_NO_PRE_DATA) + "  " + S(IDS_PCI_POST_GRADE) + "'A'.  " +
             S(IDS_PCI_NOT_PERFORMED)},
        {"pre without grade", Stage{"", 1.0, 4.0}, std::nullopt,
         OPENING + S(IDS_PCI_NO_PRE_GRADE) + "  " + S(IDS_PCI_NO_POST_DATA) + "  " +
             S(IDS_PCI_NOT_PERFORMED)},
        {"no FEV6", Stage{"a", 1.0, 0.0}, std::nullopt,
         OPENING + S(IDS_PCI_PRE_GRADE) + "'A'.  " + S(IDS_PCI_NO_POST_DATA) + BREAK +
             S(IDS_PCI_NO_PRE_VALUES)},
    };
    for (const Case& each : cases)
    {
        ClearEfforts();
        EXPECT_EQ(Interpret(each.pre, each.post), each.expected) << each.name;
    }
}

// Obstruction graded by FEV1 in percent of predicted, against the published
// severity grades of airway obstruction (mild >= 70, moderate 60-69,
// moderately severe 50-59, severe 35-49, very severe < 35). The workstation
// counts 34 to 35 % as severe; every other band agrees.
TEST_P(QVXPrimaryCareInterpretationTest, ObstructionGradesMatchThePublishedBandsExceptBelow35)
{
    struct Case
    {
        double percent;
        int published;
        int printed;
    };
    const Case cases[] = {
        {99.9, IDS_PCI_MILD, IDS_PCI_MILD},
        {70.0, IDS_PCI_MILD, IDS_PCI_MILD},
        {69.9, IDS_PCI_MODERATE, IDS_PCI_MODERATE},
        {60.0, IDS_PCI_MODERATE, IDS_PCI_MODERATE},
        {59.9, IDS_PCI_MODERATELY_SEVERE, IDS_PCI_MODERATELY_SEVERE},
        {50.0, IDS_PCI_MODERATELY_SEVERE, IDS_PCI_MODERATELY_SEVERE},
        {49.9, IDS_PCI_SEVERE, IDS_PCI_SEVERE},
        {35.0, IDS_PCI_SEVERE, IDS_PCI_SEVERE},
        {34.5, IDS_PCI_VERY_SEVERE, IDS_PCI_SEVERE},
        {34.0, IDS_PCI_VERY_SEVERE, IDS_PCI_SEVERE},
        {33.9, IDS_PCI_VERY_SEVERE, IDS_PCI_VERY_SEVERE},
        {20.0, IDS_PCI_VERY_SEVERE, IDS_PCI_VERY_SEVERE},
    };
    const int grades[] = {IDS_PCI_MILD, IDS_PCI_MODERATE, IDS_PCI_MODERATELY_SEVERE, IDS_PCI_SEVERE,
                          IDS_PCI_VERY_SEVERE};
    for (const Case& each : cases)
    {
        ClearEfforts();
        const double fev1 = each.percent / 100.0 * FEV1_PRED;
        const std::string statement = Interpret(Stage{"a", fev1, 3.5, LOW_RATIO}, std::nullopt);
        EXPECT_NE(statement.find(S(IDS_PCI_OBSTRUCTION)), std::string::npos) << each.percent;
        std::vector<int> found;
        for (int grade : grades)
            if (statement.find(S(grade)) != std::string::npos)
                found.push_back(grade);
        EXPECT_EQ(found, std::vector<int>{each.printed}) << each.percent;
        EXPECT_EQ(each.printed == each.published, each.percent < 34.0 || each.percent >= 35.0)
            << each.percent;
    }
}

// The published bronchodilator response: at least 200 mL and 12 % in FEV1
// or in the volume (here FEV6).
TEST_P(QVXPrimaryCareInterpretationTest, BronchodilatorResponseNeedsBothLimits)
{
    struct Case
    {
        double pre1, post1;
        bool response;
    };
    const Case cases[] = {
        {1.00, 1.25, true},    // +0.25 L, +25 %
        {1.00, 1.1875, false}, // +0.19 L, +19 %
        {2.00, 2.25, true},    // +0.25 L, +12.5 %
        {2.00, 2.20, false},   // +0.20 L, +10 %
        // The limits are inclusive, the measured change unrounded.
        {1.00, 1.20, true},    // +0.20 L, +20 %
        {2.50, 2.80, true},    // +0.30 L, +12 %
        {2.50, 2.78, false},   // +0.28 L, +11.2 %
        {1.00, 1.19, false},   // +0.19 L
        {2.50, 2.79, false},   // +0.29 L, +11.6 %
        {1.003, 1.198, false}, // +0.195 L, +19.4 %
    };
    for (const Case& each : cases)
    {
        ClearEfforts();
        const std::string statement = Interpret(Stage{"a", each.pre1, 3.5}, Stage{"a", each.post1, 3.5});
        EXPECT_EQ(statement.find(S(IDS_PCI_BRONCHODILATOR_RESPONSE)) != std::string::npos, each.response)
            << each.pre1 << " -> " << each.post1;
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXPrimaryCareInterpretationTest);
