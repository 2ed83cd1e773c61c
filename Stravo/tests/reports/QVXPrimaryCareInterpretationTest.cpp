#include "QVXPrimaryCareInterpretation.h"

#include "QVXReportFixture.h"
#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"

#include "CStravoApp.h"
#include "QVXCapturedMessages.h"
#include "QVXFVCEffort.h"
#include "QVXFakeInstrument.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXPredAuthor.h"
#include "QVXPredDlg.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXPredVariable.h"
#include "QVXPredSelectedAuthorsCollection.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Choose({{"NHANES III",
                 {QVXPrimaryCareInterpretation::FEV1, QVXPrimaryCareInterpretation::FEV6,
                  QVXPrimaryCareInterpretation::FEV1FEV6}}});
    }

    // Replaces the chosen authors: each for its variables, in both sexes and
    // every age band.
    void Choose(const std::vector<std::pair<std::string, std::vector<int>>>& authors)
    {
        ASSERT_TRUE(m_dataStore.GetPatientDatabase()->Execute("DELETE FROM PredSelectedAuthors"));
        QVXPredSelectedAuthorsCollection chosen;
        for (const auto& [name, variableIds] : authors)
        {
            QVXPredAuthor author;
            author.SetName(name);
            // A choice lists the author for the variables it has equations of.
            for (int variableId : variableIds)
            {
                QVXPredVariable equation;
                equation.SetVariableId(variableId);
                equation.SetVariableType(0);
                author.GetVariables().Append(equation);
            }
            ASSERT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
            for (int variableId : variableIds)
                for (int sex : {1, 2})
                    for (int band : {0, 1, 2})
                    {
                        QVXPredSelectedAuthor item;
                        item.SetAuthor(author);
                        item.SetVariableId(variableId);
                        item.SetSex(sex);
                        item.SetAgeBand(band);
                        chosen.Append(item);
                    }
        }
        if (chosen.GetCount() == 0)
            return;
        ASSERT_EQ(m_dataStore.Store(&chosen), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    }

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

// The first sentence names the authors chosen for the patient's FEV1, FEV6
// and FEV1/FEV6, each with the variables it serves, and says which have none.
TEST_P(QVXPrimaryCareInterpretationTest, TheFirstSentenceNamesTheEquationsInUse)
{
    using P = QVXPrimaryCareInterpretation;
    const struct
    {
        std::vector<std::pair<std::string, std::vector<int>>> authors;
        const char* sentence;
    } cases[] = {
        {{{"NHANES III", {P::FEV1, P::FEV6, P::FEV1FEV6}}}, "Predicted reference equations from NHANES III."},
        {{{"GLI-2012", {P::FEV1}}, {"NHANES III", {P::FEV6, P::FEV1FEV6}}},
         "Predicted reference equations from GLI-2012 (FEV1) and NHANES III (FEV6, FEV1/FEV6)."},
        {{{"GLI-2012", {P::FEV1}}},
         "Predicted reference equations from GLI-2012 (FEV1); none chosen for FEV6 or FEV1/FEV6."},
        {{}, "Predicted reference equations: none chosen for FEV1, FEV6 or FEV1/FEV6."},
    };
    for (const auto& each : cases)
    {
        Choose(each.authors);
        ClearEfforts();
        const std::string statement = Interpret(Stage{"a", 3.0, 3.5}, std::nullopt);
        EXPECT_EQ(statement.substr(0, statement.find("  \r\n")), each.sentence);
    }
}

// A visit recorded in the complete mode, printed in the primary-care mode:
// whichever code set the screens use now, the statement reads the grade
// the result effort holds in the primary-care code set, and a result
// without one (its best-of values recomputed since) has its stage's
// efforts graded as the primary-care mode grades them. Efforts that miss
// repeatability, or that none is acceptable of, say so in their grade.
TEST_P(QVXPrimaryCareInterpretationTest, GradesTheEffortsWhateverModeRecordedThem)
{
    // The complete mode's code set, as its FVC screen leaves it.
    QVXFVCEffort::SetUseNewATSCodes(true);
    struct Effort
    {
        double fev1;
        double fev6;
        const char* codes;
        bool selected;
    };
    const std::string interpreted = S(IDS_PCI_NO_POST_DATA) + BREAK;
    const std::string notPerformed = S(IDS_PCI_NO_POST_DATA) + "  " + S(IDS_PCI_NOT_PERFORMED);
    const struct
    {
        const char* name;
        const char* resultCodes; // as the complete mode left them
        std::vector<Effort> efforts;
        const char* grade;
        std::string rest;
    } cases[] = {
        // The complete mode's end-of-test code is no primary-care code.
        {"repeatable, recomputed since",
         "z",
         {{1.00, 4.00, "", true}, {0.96, 3.95, "4", true}, {0.93, 3.92, "", true}},
         "A",
         interpreted},
        {"graded by the screen", "a", {{1.00, 4.00, "", true}, {0.80, 3.70, "", true}}, "A", interpreted},
        {"FEV1 0.3 L apart",
         "",
         {{1.00, 4.00, "", true}, {0.70, 3.90, "", true}},
         "D",
         interpreted + S(IDS_PCI_NORMAL_NOT_COMPARABLE)},
        {"no acceptable effort", "z", {{1.00, 4.00, "5", true}, {0.98, 3.90, "", false}}, "F", notPerformed},
    };
    for (const auto& each : cases)
    {
        ClearEfforts();
        int minute = 0;
        for (const Effort& effort : each.efforts)
        {
            QVXFVCEffort measured;
            measured.Clear();
            measured.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute++, 0));
            measured.SetEffortTypeID(QVXPFEffort::KindMeasured);
            measured.SetVariable(QVXPrimaryCareInterpretation::FEV1, effort.fev1);
            measured.SetVariable(QVXPrimaryCareInterpretation::FEV6, effort.fev6);
            measured.SetVariable(QVXPrimaryCareInterpretation::FEV1FEV6, effort.fev1 / effort.fev6 * 100.0);
            measured.SetFVLATSCodes(effort.codes);
            measured.SetSelected(effort.selected, 0);
            Visit().GetFVCEfforts().Append(measured);
        }
        const std::string statement =
            Interpret(Stage{each.resultCodes, each.efforts[0].fev1, each.efforts[0].fev6}, std::nullopt);
        const std::string expected = OPENING + S(IDS_PCI_PRE_GRADE) + "'" + each.grade + "'.  " + each.rest;
        EXPECT_EQ(statement, expected) << each.name;
        // The report chooser in the primary-care mode writes the same
        // statement for the NLHEP report to print.
        m_registry.General.nOperatingMode = 0;
        Visit().SetPFConsult("");
        QVXReportsDlg chooser(Sources());
        chooser.SetVisitStorer([] {});
        chooser.OnInitDialog();
        EXPECT_EQ(Visit().GetPFConsult(), expected) << each.name;
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXPrimaryCareInterpretationTest);

namespace
{
// The workstation as a first start leaves it: its own fresh settings and
// database, set up by its start alone.
class QVXPrimaryCareFirstStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName =
            "StravoPrimaryCareFirstStart-" + std::to_string(QCoreApplication::applicationPid());
        m_app = std::make_unique<CStravoApp>(options);
        ASSERT_TRUE(m_app->Startup());
        m_startupBoxes = m_messages.BoxTexts().size();
    }

    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
    }

    size_t BoxesSinceStart() const { return m_messages.BoxTexts().size() - m_startupBoxes; }

    // A man of 70 and 175 cm whose Pre effort has the values given, his
    // predicted values computed as the visit hub computes them.
    std::string Interpret(double fev1, double fev6, int birthYear = 1956)
    {
        QVXPatientFile file;
        QVXPatient& patient = file.GetPatient();
        patient.SetSexListID(1);
        patient.SetRaceListID(1);
        patient.SetBirthday(QVXOleDateTime(birthYear, 3, 1, 0, 0, 0));
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2026, 3, 12, 9, 0, 0));
        visit.SetHeight(175.0f);
        visit.SetWeight(75.0f);
        file.GetVisits().Append(visit);
        file.GetVisits().SetCurrentIndex(0);
        QVXVisit& current = *file.GetVisits().GetItemAs(0);
        {
            QVXPredDlg quiet(m_app->GetDataStore(), m_app->GetSettings(), &patient, &current, 1);
            quiet.exec();
        }
        QVXFVCEffort pre;
        pre.Clear();
        pre.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 10, 0));
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortArtificial(1);
        pre.SetVariable(QVXPrimaryCareInterpretation::FEV1, fev1);
        pre.SetVariable(QVXPrimaryCareInterpretation::FEV6, fev6);
        pre.SetVariable(QVXPrimaryCareInterpretation::FEV1FEV6, fev1 / fev6 * 100.0);
        pre.SetFVLATSCodes("a");
        current.GetFVCEfforts().Append(pre);
        QVXReportSources sources;
        sources.patientFile = &file;
        sources.dataStore = &m_app->GetDataStore();
        sources.settings = &m_app->GetSettings();
        QVXPrimaryCareInterpretation interpretation(sources);
        return interpretation.Interpret();
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
    std::unique_ptr<CStravoApp> m_app;
    size_t m_startupBoxes = 0;
};
} // namespace

// On a first start the statement reads FEV6 and FEV1/FEV6 against NHANES
// III's limits and names the equations it used: an obstructed man gets the
// obstruction statement, a normal one none.
TEST_F(QVXPrimaryCareFirstStartTest, AnObstructedPatientGetsTheObstructionStatementANormalOneNone)
{
    const std::string opening =
        "Predicted reference equations from GLI-2012 (FEV1) and NHANES III (FEV6, FEV1/FEV6).";
    // FEV1/FEV6 41 % (NHANES III's lower limit 68.7 %), FEV1 45 % of GLI's 3.10 L.
    const std::string obstructed = Interpret(1.40, 3.40);
    EXPECT_EQ(obstructed.substr(0, opening.size()), opening) << obstructed;
    EXPECT_NE(obstructed.find(S(IDS_PCI_OBSTRUCTION)), std::string::npos) << obstructed;
    EXPECT_NE(obstructed.find(S(IDS_PCI_SEVERE)), std::string::npos) << obstructed;
    // FEV1/FEV6 77.5 %, FEV6 4.00 L above its lower limit of 3.12 L.
    const std::string normal = Interpret(3.10, 4.00);
    EXPECT_EQ(normal.substr(0, opening.size()), opening) << normal;
    EXPECT_EQ(normal.find(S(IDS_PCI_OBSTRUCTION)), std::string::npos) << normal;
    EXPECT_EQ(normal.find(S(IDS_PCI_LOW_VITAL_CAPACITY)), std::string::npos) << normal;
    EXPECT_EQ(normal.substr(normal.size() - 4), "\r\n\r\n") << normal; // no finding after the grades
    EXPECT_EQ(BoxesSinceStart(), 0u);
}

// Past the ages the equations cover there is nothing to read the values
// against, and the statement says so instead of reading as normal: at 85
// NHANES III (8 to 80 years) gives no FEV6 and FEV1/FEV6, at 96 GLI-2012 (3
// to 95 years) no FEV1 either. An obstructed man of 85 is not called normal.
TEST_F(QVXPrimaryCareFirstStartTest, PastTheEquationsAgesTheStatementSaysWhatWasNotJudged)
{
    const std::string at85 = Interpret(1.40, 3.40, 1941);
    EXPECT_EQ(at85.find(S(IDS_PCI_OBSTRUCTION)), std::string::npos) << at85;
    EXPECT_EQ(at85.substr(at85.rfind("\r\n") + 2),
              "No predicted FEV6 and FEV1/FEV6 for this patient's age and sex: airway obstruction and vital "
              "capacity were not judged.")
        << at85;
    const std::string at96 = Interpret(1.40, 3.40, 1930);
    EXPECT_NE(at96.find("No predicted FEV1, FEV6 and FEV1/FEV6 for this patient's age and sex"),
              std::string::npos)
        << at96;
    EXPECT_EQ(BoxesSinceStart(), 0u);
}
