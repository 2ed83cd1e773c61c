#include "QVXEquationEvaluator.h"
#include "QVXEquationText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct EquationCase
{
    const char* text;
    double expected;
};

TEST(QVXEquationEvaluatorTest, EvaluatesSpreadsheetFormulas)
{
    const EquationCase cases[] = {
        {"=0.5*170.000000", 85.0},
        {"((0.5*170.000000) *1.00) *1.0", 85.0},
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"2^3^2", 64.0}, // left to right, as spreadsheets do
        {"-2^2", 4.0},   // the sign binds closer than ^
        {"2*-3", -6.0},  // a substituted negative value after an operator
        {"10-2-3", 5.0},
        {"12/4/3", 1.0},
        {"1.5E2+.5", 150.5},
        {"3<4", 1.0},
        {"3<=3", 1.0},
        {"3>=4", 0.0},
        {"3=3", 1.0},
        {"3<>3", 0.0},
        {"1+1=2", 1.0}, // comparison binds loosest
        {"IF(1,2,3)", 2.0},
        {"if(0,2,3)", 3.0},
        {"IF(0,2)", 0.0},
        {"EXP(LN(5))", 5.0},
        {"LOG(100)", 2.0},
        {"LOG10(1000)", 3.0},
        {"LOG(8,2)", 3.0},
        {"SQRT(16)+ABS(-1)", 5.0},
        {"POWER(2,10)", 1024.0},
        {"MIN(3,1,2)+MAX(3,1,2)", 4.0},
        {"AND(1,0)+OR(1,0)+NOT(0)", 2.0},
        {"INT(-2.5)", -3.0},
        // The "=" a stored equation carries at the start of an IF branch.
        {"=IF(25.000000<=30,=1+1,=2+2)", 2.0},
    };
    for (const auto& [text, expected] : cases)
    {
        const QVXEquationResult result = QVXEquationEvaluator::Evaluate(text);
        ASSERT_TRUE(result.ok) << text << ": " << result.error;
        EXPECT_NEAR(result.value, expected, 1e-12) << text;
    }
}

TEST(QVXEquationEvaluatorTest, LooksUpNamesWithoutRegardToCase)
{
    const QVXEquationEvaluator::Variables variables{{"HEIGHTCM", 170.0}, {"AGE", 40.0}};
    const QVXEquationResult result = QVXEquationEvaluator::Evaluate("=0.5*HeightCm - age/4", variables);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_DOUBLE_EQ(result.value, 75.0);
}

// A stored pediatric equation with one term per year of age, after its names
// were replaced by the values of an 8.5-year-old 1.3 m tall.
TEST(QVXEquationEvaluatorTest, EvaluatesAYearByYearEquation)
{
    std::string text =
        "=IF(Age<6,0,IF(AgeTrunc=6,EXP(-0.024+2.47*LN(HeightMeters)),IF(AgeTrunc=7,EXP(-0.018+2.489*"
        "LN(HeightMeters)),IF(AgeTrunc=8,EXP(0.005+2.443*LN(HeightMeters)),IF(AgeTrunc=9,EXP(0.017+"
        "2.426*LN(HeightMeters)),IF(Age>13,0,0))))))";
    text = QVXEquationText::WithoutLeadingEquals(QVXEquationText::UpperCase(text));
    QVXEquationText::ReplaceNames(text, {{"AGETRUNC", QVXEquationText::FormatValue(8.0)},
                                         {"AGE", QVXEquationText::FormatValue(8.5)},
                                         {"HEIGHTMETERS", QVXEquationText::FormatValue(1.3)}});
    const QVXEquationResult result = QVXEquationEvaluator::Evaluate(text);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NEAR(result.value, std::exp(0.005 + 2.443 * std::log(1.3)), 1e-9);
}

// Only the branch an IF takes is evaluated: a name the computation does not
// supply, or a logarithm of 0, in the other branch leaves the result alone.
TEST(QVXEquationEvaluatorTest, IgnoresWhatTheUntakenBranchHolds)
{
    const char* text = "IF(BMI<30,66.473 + 13.7516 * 70,66.473 + (25 * (70 - IDEALWEIGHTKG)))";
    const QVXEquationResult taken = QVXEquationEvaluator::Evaluate(text, {{"BMI", 24.2}});
    ASSERT_TRUE(taken.ok) << taken.error;
    EXPECT_NEAR(taken.value, 66.473 + 13.7516 * 70, 1e-9);

    const QVXEquationResult untaken = QVXEquationEvaluator::Evaluate(text, {{"BMI", 31.0}});
    EXPECT_FALSE(untaken.ok);
    EXPECT_EQ(untaken.error, "Unknown name \"IDEALWEIGHTKG\" at position 54.");
    EXPECT_EQ(untaken.ValueOrZero(), 0.0);

    EXPECT_TRUE(QVXEquationEvaluator::Evaluate("IF(1,1,LN(0))").ok);
    EXPECT_TRUE(QVXEquationEvaluator::Evaluate("IF(0,1/0,2)").ok);
}

struct MalformedCase
{
    std::string text;
    const char* error;
};

// Outside text is only ever read as an equation: whatever it holds gives a
// result with an error text, never a crash, and reads as 0.
TEST(QVXEquationEvaluatorTest, RefusesMalformedTextsWithAnError)
{
    const MalformedCase cases[] = {
        {"", "The equation is empty."},
        {"=", "The equation ends where a value is expected."},
        {"(() *1.00) *1.0", "Unexpected \")\" at position 3."}, // an equation that was missing
        {"(", "The equation ends where a value is expected."},
        {"1)", "Unexpected \")\" at position 2."},
        {"1+", "The equation ends where a value is expected."},
        {"1 2", "Unexpected \"2\" at position 3."},
        {"1..2", "Unexpected \".\" at position 3."},
        {"2E", "Unexpected \"E\" at position 2."},
        {"2abc", "Unexpected \"a\" at position 2."},
        {"IF(1,2", "Missing \")\" at the end of IF at the end of the equation."},
        {"IF(1)", "Missing \",\" after the condition of IF at position 5."},
        {"IF(,1,2)", "Unexpected \",\" at position 4."},
        {"EXP()", "EXP takes 1 to 1 arguments, not 0."},
        {"EXP(1,2)", "EXP takes 1 to 1 arguments, not 2."},
        {"MAX(1,", "The equation ends where a value is expected."},
        {"FOO", "Unknown name \"FOO\" at position 1."},
        {"SYSTEM(1)", "Unknown function \"SYSTEM\" at position 1."},
        {"LN(0)", "LN of a number that is not positive."},
        {"LN(0.000000)", "LN of a number that is not positive."},
        {"SQRT(-1)", "SQRT of a negative number."},
        {"1/0", "Division by zero."},
        {"EXP(1000)", "EXP gives no finite number."},
        {"10^400", "A power gives no finite number."},
        {"(-8)^(1/3)", "A power gives no finite number."},
        {"1;DROP", "Unexpected \";\" at position 2."},
        {"#NAME?", "Unexpected \"#\" at position 1."},
        {"\xff", "Unexpected character 0xFF at position 1."},
        {std::string("1\0"
                     "2",
                     3),
         "Unexpected character 0x00 at position 2."},
        {std::string(10000, '(') + "1" + std::string(10000, ')'),
         "The equation is nested more than 200 levels deep."},
        {std::string(10000, '-') + "1", "The equation is nested more than 200 levels deep."},
        {std::string(10000, '+') + "1", "The equation is nested more than 200 levels deep."},
        {"IF(" + std::string(5000, '('), "The equation is nested more than 200 levels deep."},
        {std::string(70000, '1'), "The equation is longer than 65536 characters."},
        {std::string(400, '9'), "\"999999999999999999999999\" at position 1 is not a number."},
        {".", "\".\" at position 1 is not a number."},
    };
    for (const auto& [text, error] : cases)
    {
        const QVXEquationResult result = QVXEquationEvaluator::Evaluate(text);
        EXPECT_FALSE(result.ok) << text.substr(0, 40);
        EXPECT_EQ(result.error, error) << text.substr(0, 40);
        EXPECT_EQ(result.ValueOrZero(), 0.0);
    }
}

TEST(QVXEquationTextTest, ReplacesLongerNamesFirstAndNeverRescans)
{
    // AGETRUNC before AGE, so the longer name is not cut.
    std::string text = "AGETRUNC+AGE*AGE";
    QVXEquationText::ReplaceNames(text, {{"AGETRUNC", QVXEquationText::FormatValue(45.0)},
                                         {"AGE", QVXEquationText::FormatValue(45.3)}});
    EXPECT_EQ(text, "45.000000+45.300000*45.300000");

    // A name inside a longer one stays, so the longer one can still be read.
    std::string longer = "WEIGHTKG - IDEALWEIGHTKG + WEIGHTKG2";
    QVXEquationText::ReplaceAll(longer, "WEIGHTKG", "80.000000");
    EXPECT_EQ(longer, "80.000000 - IDEALWEIGHTKG + WEIGHTKG2");
    std::string spaced = "PREDICTED FEV1 * 40.00";
    QVXEquationText::ReplaceAll(spaced, "PREDICTED FEV1", "4.000000");
    EXPECT_EQ(spaced, "4.000000 * 40.00");

    // A replacement that holds the name is not replaced again.
    std::string repeated = "BMI BMI";
    QVXEquationText::ReplaceAll(repeated, "BMI", "BMIBMI");
    EXPECT_EQ(repeated, "BMIBMI BMIBMI");

    EXPECT_EQ(QVXEquationText::FormatValue(-3.5), "-3.500000");
    EXPECT_EQ(QVXEquationText::WithoutLeadingEquals("=A=B"), "A=B");
    EXPECT_EQ(QVXEquationText::WithoutEquals("=IF(A<=1,=2,3)"), "IF(A<1,2,3)");
    EXPECT_EQ(QVXEquationText::UpperCase("HeightCm"), "HEIGHTCM");
}
} // namespace
