#include "QVXEquationEvaluator.h"
#include "QVXPFPredictedFormula.h"
#include "QVXSplineRecord.h"
#include "QVXVisit.h"
#include "QVXFormat.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A table with a row per whole year from first to last age whose values
// name their row and field, such as "45f7".
std::string MarkedTable(int firstAge, int lastAge)
{
    std::string text = "header 1\nheader 2\nheader 3\n";
    for (int age = firstAge; age <= lastAge; ++age)
    {
        text += std::to_string(age);
        for (int field = 2; field <= 25; ++field)
            text += "\t" + std::to_string(age) + "f" + std::to_string(field);
        text += "\n";
    }
    return text;
}

class QVXSplineRecordTest : public ::testing::Test
{
protected:
    std::string WriteTable(const std::string& text)
    {
        const std::string path = m_folder.File(QVXSplineRecord::FileName);
        QVXWriteWholeFile(path, text);
        return path;
    }

    QVXTestFolder m_folder;
};

TEST_F(QVXSplineRecordTest, InterpolatesBetweenTheRowsAroundTheAge)
{
    // Quarter-year rows whose values are 100 x age + field, a value left
    // empty from 90.25 on.
    std::string text = "header 1\nheader 2\nheader 3\n";
    for (int quarter = 3 * 4; quarter <= 95 * 4; ++quarter)
    {
        const double age = quarter / 4.0;
        text += QVXFormat("%g", age);
        for (int field = 2; field <= 25; ++field)
            text += field == 7 && age > 90.0 ? std::string("\t") : QVXFormat("\t%g", 100.0 * age + field);
        text += "\n";
    }
    const std::string path = WriteTable(text);
    struct
    {
        double age;
        double rowAge;
        double fev1M;      // field 3; 0 for none
        const char* fev1S; // field 4
    } const cases[] = {
        {45.0, 45.0, 4503.0, "4504"},                  // a row's own texts
        {45.1, 45.1, 4513.0, "4514"},                  // 0.4 of the way to 45.25
        {45.0000003, 45.0000003, 4503.00003, nullptr}, // a hair above a row
        {3.0, 3.0, 303.0, "304"},                      // the first row
        {2.99, 2.99, 0.0, ""},                         // before it, nothing
        {95.0, 95.0, 9503.0, "9504"},                  // the last row
        {95.01, 95.01, 0.0, ""},                       // after it, nothing
        {120.0, 120.0, 0.0, ""},
    };
    for (const auto& c : cases)
    {
        QVXSplineRecord record;
        std::string error;
        ASSERT_TRUE(record.Load(path, c.age, 1, error)) << error;
        EXPECT_TRUE(record.HasRow()) << c.age;
        EXPECT_NEAR(record.GetRowAge(), c.rowAge, 1e-9) << c.age;
        EXPECT_NEAR(std::atof(record.GetValue(QVXSplineRecord::FEV1, 1).c_str()), c.fev1M, 1e-6) << c.age;
        if (c.fev1S != nullptr)
        {
            EXPECT_EQ(record.GetValue(QVXSplineRecord::FEV1, 2), c.fev1S) << c.age;
        }
    }
    // Where a row holds no value there is none to interpolate: the female
    // FEV1 S (field 7) ends at 90.
    QVXSplineRecord female;
    std::string error;
    ASSERT_TRUE(female.Load(path, 90.0, 2, error));
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEV1, 2), "9007");
    ASSERT_TRUE(female.Load(path, 90.1, 2, error));
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEV1, 2), "");
    EXPECT_NEAR(std::atof(female.GetValue(QVXSplineRecord::FEV1, 1).c_str()), 9016.0, 1e-6);
}

TEST_F(QVXSplineRecordTest, TakesTheFieldsOfTheSexAndTheValueOfTheEquationType)
{
    const std::string path = WriteTable(MarkedTable(3, 95));
    QVXSplineRecord female;
    std::string error;
    ASSERT_TRUE(female.Load(path, 45.0, 2, error));
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEV1, 0), "45f5");
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEV1, 2), "45f7");
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FVC, 0), "45f11");
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEV1FVC, 1), "45f18");
    EXPECT_EQ(female.GetValue(QVXSplineRecord::FEF2575, 2), "45f25");

    // The SD equation takes the third value, the predicted one the second,
    // the power equation the first; a name at the very start is replaced
    // like one further on.
    std::string sd = "STAN_SPLINE_FVC+STAN_SPLINE_FEV1*STAN_SPLINE_FFEV1FVC-STAN_SPLINE_FEF2575";
    female.ReplaceSplineNames(QVXSplineRecord::SDEquation, sd);
    EXPECT_EQ(sd, "45f13+45f7*45f19-45f25");
    std::string predicted = "STAN_SPLINE_FVC";
    female.ReplaceSplineNames(QVXSplineRecord::PredictedEquation, predicted);
    EXPECT_EQ(predicted, "45f12");
    std::string power = "1+STAN_SPLINE_FFEV1FVC";
    female.ReplaceSplineNames(QVXSplineRecord::PowerEquation, power);
    EXPECT_EQ(power, "1+45f17");

    QVXSplineRecord male;
    ASSERT_TRUE(male.Load(path, 45.0, 1, error));
    EXPECT_EQ(male.GetValue(QVXSplineRecord::FEV1, 0), "45f2");
    EXPECT_EQ(male.GetValue(QVXSplineRecord::FEF2575, 2), "45f22");

    // Any other sex keeps nothing, though the row is taken.
    QVXSplineRecord unspecified;
    ASSERT_TRUE(unspecified.Load(path, 45.0, 3, error));
    EXPECT_EQ(unspecified.GetValue(QVXSplineRecord::FEV1, 1), "");
}

TEST_F(QVXSplineRecordTest, FindsTheTableWithoutRegardToCase)
{
    QVXWriteWholeFile(m_folder.File("STANOJEVIC.CFG"), MarkedTable(3, 4));
    EXPECT_EQ(QVXSplineRecord::PathIn(m_folder.Path()), m_folder.File("STANOJEVIC.CFG"));
}

// The computation's use of the table: read on the first equation that names
// a spline value, and an age the table does not reach is reported.
TEST_F(QVXSplineRecordTest, ComplainsWhenTheTableCannotServeTheAge)
{
    std::vector<std::string> complaints;
    const auto complain = [&complaints](const std::string& text) { complaints.push_back(text); };
    QVXPFPredictedInputs inputs;
    inputs.sex = 1;
    inputs.age = 75.0;

    // Without a table, an equation without a spline name never looks for it;
    // one with a spline name says why the table did not open, every time.
    QVXPFPredictedFormula missing(m_folder.File("absent.cfg"), complain);
    missing.SetInputs(inputs);
    EXPECT_EQ(missing.Substitute("=2*Age", 0), "2*75.000000");
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(missing.Substitute("STAN_SPLINE_FEV1+1", 0), "+1");
    EXPECT_EQ(missing.Substitute("STAN_SPLINE_FVC+1", 0), "+1");
    ASSERT_EQ(complaints.size(), 2u);
    EXPECT_EQ(complaints[0], m_folder.File("absent.cfg") + ": No such file or directory");

    // A table that ends below the age gives no value there, and says why in
    // words, not in a complaint.
    complaints.clear();
    std::string numbers = "header 1\nheader 2\nheader 3\n";
    for (int age = 3; age <= 70; ++age)
    {
        numbers += std::to_string(age);
        for (int field = 2; field <= 25; ++field)
            numbers += "\t" + std::to_string(100 * age + field);
        numbers += "\n";
    }
    QVXPFPredictedFormula shortTable(WriteTable(numbers), complain);
    shortTable.SetInputs(inputs);
    EXPECT_EQ(shortTable.Substitute("STAN_SPLINE_FEV1", 0), "");
    EXPECT_EQ(shortTable.MissingSplineReason("=EXP(STAN_SPLINE_FEV1)", 0),
              "No FEV1 value for the age of 75.0 years: the table covers 3 to 70 years.");
    EXPECT_TRUE(complaints.empty());
    // An age that one decimal would round onto the table's range reads with two.
    inputs.age = 70.04;
    shortTable.SetInputs(inputs);
    shortTable.Substitute("STAN_SPLINE_FEV1", 0);
    EXPECT_EQ(shortTable.MissingSplineReason("=EXP(STAN_SPLINE_FEV1)", 0),
              "No FEV1 value for the age of 70.04 years: the table covers 3 to 70 years.");
    inputs.age = 75.0;

    // A table without rows serves no age.
    const std::string path = WriteTable("header 1\nheader 2\nheader 3\n");
    QVXPFPredictedFormula emptyTable(path, complain);
    emptyTable.SetInputs(inputs);
    const std::string formula = emptyTable.Prepare("=EXP(STAN_SPLINE_FEV1)", 0, "1.00", "1.0");
    EXPECT_EQ(formula, "((EXP()) *1.00) *1.0");
    EXPECT_EQ(QVXEquationEvaluator::Evaluate(formula).ValueOrZero(), 0.0);
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0], path + " has no row for the age 75.00.");
    // The load is final for the computation: no second complaint.
    emptyTable.Substitute("STAN_SPLINE_FVC", 0);
    EXPECT_EQ(complaints.size(), 1u);
}

// The shipped table: a row for every quarter year from 3 to 95, each with
// the FEV1, FVC and FEV1/FVC values of both sexes.
TEST(QVXShippedSplineTableTest, CoversAges3To95)
{
    const std::string path = QVXSplineRecord::PathIn(QVX_SOURCE_CFG);
    for (int quarter = 3 * 4; quarter <= 95 * 4; ++quarter)
    {
        const double age = quarter / 4.0;
        for (int sex = 1; sex <= 2; ++sex)
        {
            QVXSplineRecord record;
            std::string error;
            ASSERT_TRUE(record.Load(path, age, sex, error)) << error;
            ASSERT_TRUE(record.HasRow()) << age;
            for (auto variable : {QVXSplineRecord::FEV1, QVXSplineRecord::FVC, QVXSplineRecord::FEV1FVC})
                for (int which = 0; which < QVXSplineRecord::ValuesPerSex; ++which)
                    EXPECT_FALSE(record.GetValue(variable, which).empty()) << age << " " << variable;
        }
    }
}

// GLI-2012 predicted values, lower limits and z-scores computed through
// stored-style equations, the shipped table and the visit.
struct GLICase
{
    int sex;
    double age;
    double heightCm;
    const char* variable;
    double measured;
    double predicted;
    double lowerLimit;
    double zScore;
};

// Expected values computed once, independently, from the published
// coefficient table (gli_2012_coefficients.csv) and the published spline
// values by L = q0 + q1 ln A + Lspline, M = exp(a0 + a1 ln H + a2 ln A +
// Mspline), S = exp(p0 + p1 ln A + Sspline), LLN = M (1 - 1.645 L S)^(1/L),
// z = ((x/M)^L - 1)/(L S), Caucasian, at ages where the splines need no
// interpolation.
const GLICase GLI_CASES[] = {
    {1, 45.0, 175.0, "FEV1", 3.2, 3.93725, 3.10418, -1.46006},
    {1, 45.0, 175.0, "FVC", 4.3, 4.93712, 3.89773, -1.00593},
    {1, 45.0, 175.0, "FEV1FVC", 0.744, 0.800704, 0.694674, -0.91768},
    {2, 60.0, 162.0, "FEV1", 2.1, 2.47932, 1.87473, -1.04041},
    {2, 60.0, 162.0, "FVC", 2.9, 3.14323, 2.3826, -0.517481},
    {2, 60.0, 162.0, "FEV1FVC", 0.724, 0.793827, 0.673619, -0.992635},
    {1, 8.0, 128.0, "FEV1", 1.5, 1.59855, 1.27979, -0.511006},
    {1, 8.0, 128.0, "FVC", 1.8, 1.82196, 1.46021, -0.0993524},
    {1, 8.0, 128.0, "FEV1FVC", 0.833, 0.883629, 0.768614, -0.789226},
    {2, 10.5, 140.0, "FEV1", 1.9, 1.97684, 1.5921, -0.332824},
    {2, 10.5, 140.0, "FVC", 2.3, 2.2377, 1.81067, 0.235136},
    {2, 10.5, 140.0, "FEV1FVC", 0.826, 0.889283, 0.781661, -1.04885},
};

// The GLI-2012 equations as an author stores them: the predicted (M), SD
// (S) and power (L) texts.
struct GLIEquations
{
    const char* predicted;
    const char* sd;
    const char* power;
};

GLIEquations EquationsFor(const std::string& variable, int sex)
{
    const bool male = sex == 1;
    if (variable == "FEV1")
        return male
                   ? GLIEquations{"=EXP(-10.342+2.2196*LN(HeightCm)+0.0574*LN(Age)+STAN_SPLINE_FEV1)",
                                  "=EXP(-2.3268+0.0798*LN(Age)+STAN_SPLINE_FEV1)",
                                  "=0.8866+0.085*LN(Age)+STAN_SPLINE_FEV1"}
                   : GLIEquations{"=EXP(-9.6987+2.1211*LN(HeightCm)-0.027*LN(Age)+STAN_SPLINE_FEV1)",
                                  "=EXP(-2.3765+0.0972*LN(Age)+STAN_SPLINE_FEV1)", "=1.154+STAN_SPLINE_FEV1"};
    if (variable == "FVC")
        return male ? GLIEquations{"=EXP(-11.2281+2.4135*LN(HeightCm)+0.0865*LN(Age)+STAN_SPLINE_FVC)",
                                   "=EXP(-2.2963+0.0718*LN(Age)+STAN_SPLINE_FVC)", "=0.9481+STAN_SPLINE_FVC"}
                    : GLIEquations{"=EXP(-10.403+2.2633*LN(HeightCm)+0.0234*LN(Age)+STAN_SPLINE_FVC)",
                                   "=EXP(-2.3549+0.1017*LN(Age)+STAN_SPLINE_FVC)", "=0.8236+STAN_SPLINE_FVC"};
    return male ? GLIEquations{"=EXP(0.7403-0.1595*LN(HeightCm)-0.0366*LN(Age)+STAN_SPLINE_FFEV1FVC)",
                               "=EXP(-2.9595+0.1156*LN(Age)+STAN_SPLINE_FFEV1FVC)",
                               "=4.7101-0.6774*LN(Age)+STAN_SPLINE_FFEV1FVC"}
                : GLIEquations{"=EXP(0.5506-0.1078*LN(HeightCm)-0.0544*LN(Age)+STAN_SPLINE_FFEV1FVC)",
                               "=EXP(-3.2395+0.185*LN(Age)+STAN_SPLINE_FFEV1FVC)",
                               "=7.032-1.197*LN(Age)+STAN_SPLINE_FFEV1FVC"};
}

int VariableIdOf(const std::string& variable)
{
    return variable == "FEV1" ? 4 : variable == "FVC" ? 2 : 9;
}

void ExpectThreeDigits(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-3) << what;
}

// The three equations evaluated on the shipped table give M, S and L; the
// visit that holds them gives the limit and the z-score of a measured value.
TEST(QVXShippedSplineTableTest, GivesGLI2012Values)
{
    for (const GLICase& gli : GLI_CASES)
    {
        const std::string what = std::string(gli.variable) + " at " + std::to_string(gli.age);
        QVXPFPredictedFormula formula(QVXSplineRecord::PathIn(QVX_SOURCE_CFG),
                                      [&what](const std::string& text)
                                      { ADD_FAILURE() << what << ": " << text; });
        QVXPFPredictedInputs inputs;
        inputs.sex = gli.sex;
        inputs.age = gli.age;
        inputs.heightCm = gli.heightCm;
        formula.SetInputs(inputs);
        const GLIEquations equations = EquationsFor(gli.variable, gli.sex);

        const QVXEquationResult m = QVXEquationEvaluator::Evaluate(
            formula.Prepare(equations.predicted, QVXSplineRecord::PredictedEquation, "1.00", "1.0"));
        const QVXEquationResult s = QVXEquationEvaluator::Evaluate(
            formula.Prepare(equations.sd, QVXSplineRecord::SDEquation, "1", "1.0"));
        const QVXEquationResult l = QVXEquationEvaluator::Evaluate(
            formula.Prepare(equations.power, QVXSplineRecord::PowerEquation, "1", "1.0"));
        ASSERT_TRUE(m.ok && s.ok && l.ok) << what << ": " << m.error << s.error << l.error;

        const int id = VariableIdOf(gli.variable);
        QVXVisit visit;
        visit.SetPredictedValue(PF_TEST_TYPE_FVC, id, m.value, s.value, l.value);
        QVXFVCEffort pre;
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortTime(QVXOleDateTime(2024, 5, 6, 10, 0, 0));
        pre.SetVariable(id, gli.measured);
        visit.GetFVCEfforts().Append(pre);

        ExpectThreeDigits(visit.GetPFValue(PF_TEST_TYPE_FVC, id, PF_DATA_TYPE_Pred, 1.645), gli.predicted,
                          what + " predicted");
        ExpectThreeDigits(visit.GetPFValue(PF_TEST_TYPE_FVC, id, PF_DATA_TYPE_LLN, 1.645), gli.lowerLimit,
                          what + " LLN");
        ExpectThreeDigits(visit.GetPFValue(PF_TEST_TYPE_FVC, id, PF_DATA_TYPE_ZScore, 1.645), gli.zScore,
                          what + " z");
    }
}
} // namespace
