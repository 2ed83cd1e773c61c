/*
 * Checks the equation texts supplied by QVXConnectEquations in two ways: as exact strings, and as
 * formulas run through QVXEquationEvaluator. The string tests pin down blanks, brackets and
 * trailing zeros, which arithmetic alone would not notice. The numeric test shows that the
 * evaluator accepts the same texts and that they give hand-worked results. The tests share no
 * state, so they can run in any order.
 */
#include "QVXConnectEquations.h"

#include "QVXEquationEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using QVXConnectEquations::WangCoefficient;

TEST(QVXConnectEquationsTest, WangBandTextIsWrittenAsStoredDatabasesHoldIt)
{
    // The coefficients are strings because the text must repeat them digit for digit: 0.030 would
    // lose its last zero as a number. Each row adds one nested IF, and the guards for ages below
    // the first and above the last row bring the total to ten, hence ten closing brackets. The
    // bands come before the upper guard, so an Age of 13.5 with AgeTrunc 13 still gets its band's
    // value.
    const std::vector<WangCoefficient> whiteBoysFVC = {
        {6, "-0.024", "2.47"},  {7, "-0.018", "2.489"}, {8, "0.005", "2.443"},   {9, "0.017", "2.426"},
        {10, "0.030", "2.407"}, {11, "0.009", "2.468"}, {12, "-0.061", "2.649"}, {13, "-0.175", "2.924"}};
    EXPECT_EQ(
        QVXConnectEquations::WangBandText(whiteBoysFVC, false),
        "=IF(Age<6,0,IF(AgeTrunc=6,EXP(-0.024+2.47*LN(HeightMeters)),IF(AgeTrunc=7,EXP(-0.018+2.489*LN("
        "HeightMeters)),IF(AgeTrunc=8,EXP(0.005+2.443*LN(HeightMeters)),IF(AgeTrunc=9,EXP(0.017+2.426*LN("
        "HeightMeters)),IF(AgeTrunc=10,EXP(0.030+2.407*LN(HeightMeters)),IF(AgeTrunc=11,EXP(0.009+2.468*LN("
        "HeightMeters)),IF(AgeTrunc=12,EXP(-0.061+2.649*LN(HeightMeters)),IF(AgeTrunc=13,EXP(-0.175+2.924*LN("
        "HeightMeters)),IF(Age>13,0,0))))))))))");
    // With true the EXP result is multiplied by 100. The slope term of this row, a negative one,
    // also stands in brackets of its own, while the negative intercept does not.
    EXPECT_EQ(QVXConnectEquations::WangBandText({{6, "-0.078", "-0.248"}}, true),
              "=IF(Age<6,0,IF(AgeTrunc=6,EXP(-0.078+(-0.248*LN(HeightMeters)))*100,IF(Age>6,0,0)))");
}

// Each text the utility writes, evaluated as the predicted-value
// computation will; the expected values are worked by hand from the texts.
TEST(QVXConnectEquationsTest, WrittenEquationsEvaluateToTheirHandWorkedValues)
{
    using namespace QVXConnectEquations;
    const auto& authors = MetabolicAuthors();
    // Returns a copy of the entry whose name matches exactly. A name that is not in the list
    // yields a default entry instead of stopping the test.
    auto author = [&](const char* name)
    {
        for (const MetabolicAuthor& entry : authors)
        {
            if (std::string(entry.name) == name)
                return entry;
        }
        return MetabolicAuthor{};
    };
    // A single row makes age 10 both the first and the last age, so the ages just below and just
    // above can each be tried against it.
    const std::string wangFVC = WangBandText({{10, "0.030", "2.407"}}, false);
    const std::string wangRatio = WangBandText({{6, "-0.078", "-0.248"}}, true);
    struct Case
    {
        std::string text;
        // The keys are in capitals although the texts write WeightKg or HeightMeters, so these
        // cases also rely on the evaluator bringing the two spellings together.
        QVXEquationEvaluator::Variables variables;
        double expected;
    };
    // The cases with a BMI up to 30 leave out IDEALWEIGHTKG, so the branch not taken must not need
    // its variables. The female Schofield case at age 30 sits on the edge of >=30 and gives
    // 250*5.578 = 1394.5, not 0.
    const Case cases[] = {
        // 66.473 + 13.7516*70 + 5.0033*175 - 6.755*30
        {harrisBenedictMale, {{"BMI", 22.9}, {"WEIGHTKG", 70}, {"HEIGHTCM", 175}, {"AGE", 30}}, 1702.0125},
        // 66.473 + 25*(100-70) + 5.0033*175 - 6.755*30
        {harrisBenedictMale,
         {{"BMI", 32.7}, {"WEIGHTKG", 100}, {"IDEALWEIGHTKG", 70}, {"HEIGHTCM", 175}, {"AGE", 30}},
         1489.4005},
        // 665.095 + 9.563*60 + 1.8496*165 - 4.6756*40
        {harrisBenedictFemale, {{"BMI", 22.0}, {"WEIGHTKG", 60}, {"HEIGHTCM", 165}, {"AGE", 40}}, 1357.035},
        // 665.095 + 25*(90-60) + 1.8496*165 - 4.6756*40
        {harrisBenedictFemale,
         {{"BMI", 33.1}, {"WEIGHTKG", 90}, {"IDEALWEIGHTKG", 60}, {"HEIGHTCM", 165}, {"AGE", 40}},
         1533.255},
        // 250*(0.049*70 + 2.459), 250*(0.048*70 + 3.653), under 30: 0
        {author("Schofield").maleText, {{"AGE", 65}, {"WEIGHTKG", 70}}, 1472.25},
        {author("Schofield").maleText, {{"AGE", 40}, {"WEIGHTKG", 70}}, 1753.25},
        {author("Schofield").maleText, {{"AGE", 20}, {"WEIGHTKG", 70}}, 0.0},
        // 250*(0.038*60 + 2.755), 250*(0.034*60 + 3.538)
        {author("Schofield").femaleText, {{"AGE", 65}, {"WEIGHTKG", 60}}, 1258.75},
        {author("Schofield").femaleText, {{"AGE", 30}, {"WEIGHTKG", 60}}, 1394.5},
        {author("Owen").maleText, {{"WEIGHTKG", 70}}, 1593.0},
        {author("Owen").femaleText, {{"WEIGHTKG", 60}}, 1225.8},
        // 700 + 1093.75 - 150 + 5; 600 + 1031.25 - 200 - 161
        {author("Mifflin").maleText, {{"WEIGHTKG", 70}, {"HEIGHTCM", 175}, {"AGE", 30}}, 1648.75},
        {author("Mifflin").femaleText, {{"WEIGHTKG", 60}, {"HEIGHTCM", 165}, {"AGE", 40}}, 1270.25},
        {author("Cunningham").maleText, {{"FFM", 55}}, 1558.0},
        {author("Cunningham").femaleText, {{"FFM", 55}}, 1558.0},
        // exp(0.030 + 2.407*ln 1.4); outside the band the text gives 0
        {wangFVC, {{"AGE", 10.5}, {"AGETRUNC", 10}, {"HEIGHTMETERS", 1.4}}, 2.3161091182},
        {wangFVC, {{"AGE", 9}, {"AGETRUNC", 9}, {"HEIGHTMETERS", 1.4}}, 0.0},
        {wangFVC, {{"AGE", 11}, {"AGETRUNC", 11}, {"HEIGHTMETERS", 1.4}}, 0.0},
        // exp(-0.078 - 0.248*ln 1.2) * 100
        {wangRatio, {{"AGE", 6.2}, {"AGETRUNC", 6}, {"HEIGHTMETERS", 1.2}}, 88.4072906716},
    };
    for (const Case& c : cases)
    {
        QVXEquationResult result = QVXEquationEvaluator::Evaluate(c.text, c.variables);
        // Stops at the first text that cannot be evaluated, since its value would say nothing.
        ASSERT_TRUE(result.ok) << c.text << ": " << result.error;
        EXPECT_NEAR(result.value, c.expected, 1e-6) << c.text;
    }
}

// Blanks do not change a result, so only a whole comparison catches a lost one, such as the second
// blank before 5.0033 in the male Harris-Benedict text.
TEST(QVXConnectEquationsTest, TextsKeepTheirBlanksLetterForLetter)
{
    using namespace QVXConnectEquations;
    // Stored databases hold these ten texts; each is compared whole.
    struct Expected
    {
        const char* author;
        const char* male;
        const char* female;
    };
    // Compared by position: after Harris-Benedict the rows must follow the order in which
    // MetabolicAuthors lists its entries.
    const Expected expected[] = {
        {"Harris-Benedict",
         "=IF(BMI<=30,=66.473 + 13.7516 * WeightKg +  5.0033 * HeightCm - 6.755 * Age,=66.473 + (25 * "
         "(WeightKg "
         "- IdealWeightKg)) + 5.0033 * HeightCm - 6.755 * Age)",
         "=IF(BMI<=30,=665.095 + 9.563  * WeightKg + 1.8496 * HeightCm - 4.6756 * Age,=665.095 + (25 * "
         "(WeightKg "
         "- IdealWeightKg)) + 1.8496 * HeightCm - 4.6756 * Age)"},
        {"Schofield",
         "=IF(Age>60,250 * (0.049 * WeightKg + 2.459),IF(Age>=30,250 * (0.048 * WeightKg + 3.653),0.0))",
         "=IF(Age>60,250 * (0.038 * WeightKg + 2.755),IF(Age>=30,250 * (0.034 * WeightKg + 3.538),0.0))"},
        {"Owen", "=10.2 * WeightKg + 879", "=7.18 * WeightKg + 795"},
        {"Mifflin", "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) + 5",
         "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) - 161"},
        {"Cunningham", "=(21.6 * FFM) + 370", "=(21.6 * FFM) + 370"},
    };
    // The Harris-Benedict pair comes from constants of its own and is put first by hand; the loop
    // then appends the other authors.
    std::vector<std::pair<std::string, std::string>> written = {{harrisBenedictMale, harrisBenedictFemale}};
    std::vector<std::string> authors = {"Harris-Benedict"};
    for (const MetabolicAuthor& author : MetabolicAuthors())
    {
        authors.push_back(author.name);
        written.emplace_back(author.maleText, author.femaleText);
    }
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists
    // and would read past the end of expected.
    ASSERT_EQ(written.size(), std::size(expected));
    for (size_t index = 0; index < written.size(); ++index)
    {
        EXPECT_EQ(authors[index], expected[index].author);
        EXPECT_EQ(written[index].first, expected[index].male) << expected[index].author;
        EXPECT_EQ(written[index].second, expected[index].female) << expected[index].author;
    }
}
} // namespace
