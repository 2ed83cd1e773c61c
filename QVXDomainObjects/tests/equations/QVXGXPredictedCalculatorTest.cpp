/*
 * Checks a calculator of predicted exercise and resting values, along with the body size and arm
 * span functions beside it. The calculator tests fill a collection of equation rows with Selected,
 * build a consistent patient with Patient, and hand options and rows to the constructor. SetInputs
 * must come next, then ComputePredicteds, after which results, errors and author names are read
 * back by the same ids the rows were filed under. Body size and height from arm span are plain
 * functions, so their tests call them directly without a calculator.
 */
#include "QVXBodySize.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredictedCalculator.h"
#include "QVXGXPredicteds.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Calculator = QVXGXPredictedCalculator;

// Makes one equation row. The id, sex and group are what the calculator picks a row by, so a test
// that wants an equation used must match all three to its patient. The author name is wrapped in
// an object of its own before it goes into the row.
QVXGXPredSelectedAuthor Selected(int id, int sex, int group, const char* author, const char* equation)
{
    QVXGXPredSelectedAuthor item;
    item.SetGXVariableId(id);
    item.SetSex(sex);
    item.SetGroup(group);
    QVXGXPredAuthor named;
    named.SetName(author);
    item.SetAuthor(named);
    item.SetEquation(equation);
    return item;
}

// Derives the metre, inch, pound, BSA and BMI fields from one height and one weight, so the units
// cannot disagree within a test. The measured FEV1 and MVV are not set here; a test that needs
// them sets them on the returned copy.
QVXGXPredictedInputs Patient(int sex, double age, double heightCm, double weightKg)
{
    QVXGXPredictedInputs inputs;
    inputs.sex = sex;
    inputs.race = 1;
    inputs.age = age;
    inputs.heightCm = heightCm;
    inputs.heightMeters = heightCm / 100.0;
    inputs.heightInches = heightCm / 2.54;
    inputs.weightKg = weightKg;
    inputs.weightPounds = weightKg * 2.2046226;
    // Both functions take metres, so heightMeters has to be assigned before these two lines.
    inputs.bsa = QVXBodySize::DuBoisBSA(inputs.heightMeters, weightKg);
    inputs.bmi = QVXBodySize::BMI(inputs.heightMeters, weightKg);
    inputs.pressureMmHg = 760.0;
    inputs.predictedFEV1 = 4.0;
    inputs.predictedMVV = 150.0;
    return inputs;
}

// Body surface area by DuBois and DuBois, against the published formula
// worked by hand: 0.007184 x H^0.725 x W^0.425.
TEST(QVXBodySizeTest, GivesDuBoisBSAAndBMI)
{
    // The H of the published formula is in centimetres while the function takes metres: 1.70 here
    // stands for H = 170.
    EXPECT_NEAR(QVXBodySize::DuBoisBSA(1.70, 70.0), 1.80971, 1e-5);
    EXPECT_NEAR(QVXBodySize::DuBoisBSA(1.80, 80.0), 1.99642, 1e-5);
    // A weight or height of 0 must give exactly 0, hence EXPECT_EQ rather than a tolerance.
    EXPECT_EQ(QVXBodySize::DuBoisBSA(1.80, 0.0), 0.0);
    EXPECT_EQ(QVXBodySize::DuBoisBSA(0.0, 80.0), 0.0);
    EXPECT_NEAR(QVXBodySize::BMI(1.80, 81.0), 25.0, 1e-12);
    // The plain quotient would be 81 / 0.04 = 2025, but a height this small counts as unusable,
    // and the limit of 0.2 m itself falls on the side that gives 0.
    EXPECT_EQ(QVXBodySize::BMI(0.2, 81.0), 0.0); // 0.2 m exactly
}

// Two stored resting-energy equations, as the installation writes them,
// against their textbook forms worked by hand (Mifflin-St Jeor, and
// Harris-Benedict with this system's female constant 665.095).
TEST(QVXGXPredictedCalculatorTest, EvaluatesStoredEquationsLikeTheirTextbookForms)
{
    // The men's rows belong to a patient of 40 years, 180 cm and 80 kg, the women's to one of 50
    // years, 165 cm and 60 kg. The first row works out as 800 + 1125 - 200 + 5 = 1730. Both
    // patients have a BMI below 30 (24.7 and 22.0), so the Harris-Benedict rows take their first
    // branch and never need IdealWeightKg.
    struct
    {
        int sex;
        const char* author;
        const char* equation;
        double expected;
    } const cases[] = {
        {1, "Mifflin", "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) + 5", 1730.0},
        {1, "Harris-Benedict",
         "=IF(BMI<=30,=66.473 + 13.7516 * WeightKg +  5.0033 * HeightCm - 6.755 * Age,=66.473 + (25 * "
         "(WeightKg - "
         "IdealWeightKg)) + 5.0033 * HeightCm - 6.755 * Age)",
         1796.995},
        {2, "Mifflin", "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) - 161", 1220.25},
        {2, "Harris-Benedict",
         "=IF(BMI<=30,=665.095 + 9.563  * WeightKg + 1.8496 * HeightCm - 4.6756 * Age,=665.095 + (25 * "
         "(WeightKg - "
         "IdealWeightKg)) + 1.8496 * HeightCm - 4.6756 * Age)",
         1310.279},
    };
    for (const auto& [sex, author, equation, expected] : cases)
    {
        // A fresh collection per case leaves exactly one row to find, so the result cannot come
        // from another author's equation.
        QVXGXPredSelectedAuthorsCollection authors;
        authors.Append(Selected(Calculator::REEPerDay, sex, Calculator::Adult, author, equation));
        Calculator calculator(QVXGXPredictedOptions{}, authors);
        calculator.SetInputs(sex == 1 ? Patient(1, 40.0, 180.0, 80.0) : Patient(2, 50.0, 165.0, 60.0));
        calculator.ComputePredicteds();
        EXPECT_EQ(calculator.GetAuthorName(Calculator::REEPerDay), author);
        EXPECT_NEAR(calculator.GetResult(Calculator::REEPerDay), expected, 1e-6) << author << " " << sex;
    }
}

// Names no computation here supplies (fat-free mass, ideal weight) are
// reported by name, never read as a silent 0; a switched-off row is no
// failure.
TEST(QVXGXPredictedCalculatorTest, NamesWhatAnEquationCannotBeComputedFrom)
{
    // At 180 cm, 110 kg is a BMI of 34.0 and leads into the branch with IdealWeightKg, while 80 kg
    // is 24.7 and stays in the first one. The same text therefore fails for one patient and works
    // for the other.
    const char* harrisBenedict =
        "=IF(BMI<=30,=66.473 + 13.7516 * WeightKg +  5.0033 * HeightCm - 6.755 * Age,"
        "=66.473 + (25 * (WeightKg - IdealWeightKg)) + 5.0033 * HeightCm - 6.755 * Age)";
    struct
    {
        const char* author;
        const char* equation;
        double weightKg;
        // Matched as a part of the reported error, so a row may leave out the position. Position 9
        // for FFM is counted without the leading "=".
        const char* error;
    } const cases[] = {
        {"Cunningham", "=(21.6 * FFM) + 370", 80.0, "Unknown name \"FFM\" at position 9."},
        {"Harris-Benedict", harrisBenedict, 110.0, "Unknown name \"IDEALWEIGHTKG\""},
        {"Harris-Benedict", harrisBenedict, 80.0, ""}, // the lean branch needs no ideal weight
        {"Typo", "=10.2 * WeightKg +", 80.0, "The equation ends where a value is expected."},
    };
    for (const auto& [author, equation, weightKg, error] : cases)
    {
        QVXGXPredSelectedAuthorsCollection authors;
        authors.Append(Selected(Calculator::REEPerDay, 1, Calculator::Adult, author, equation));
        // The 110 kg patient counts as obese and is served from the Obese group. Without this
        // second row no equation would be found for him, and the expected error would not appear.
        authors.Append(Selected(Calculator::REEPerDay, 1, Calculator::Obese, author, equation));
        QVXGXPredictedOptions options;
        // Switches the METs rows off, so that the check on METsBike below meets a row that is off
        // rather than one that failed.
        options.bMETs = 0;
        Calculator calculator(options, authors);
        calculator.SetInputs(Patient(1, 40.0, 180.0, weightKg));
        calculator.ComputePredicteds();
        EXPECT_NE(calculator.GetError(Calculator::REEPerDay).find(error), std::string::npos)
            << author << ": " << calculator.GetError(Calculator::REEPerDay);
        // Searching for an empty text succeeds in any string, so the check above proves nothing
        // for the row that expects no error. This one demands that the error is empty exactly when
        // the case says so.
        EXPECT_EQ(calculator.GetError(Calculator::REEPerDay).empty(), *error == '\0') << author;
        if (*error != '\0')
        {
            EXPECT_EQ(calculator.GetResult(Calculator::REEPerDay), 0.0) << author;
        }
        EXPECT_EQ(calculator.GetError(Calculator::METsBike), "");
        EXPECT_EQ(calculator.GetError(Calculator::REEPerSquareMetreHour), ""); // no author: empty
    }
}

// Uses one author row for the bike and one for the treadmill, with and without a leading "=", and
// checks the values derived from them. The chain runs from VO2 to VCO2, VO2 per kg and METs: 2200
// / 80 = 27.5, then 27.5 / 3.5 = 7.86.
TEST(QVXGXPredictedCalculatorTest, BuildsTheBuiltInFormulasFromTheOptions)
{
    QVXGXPredSelectedAuthorsCollection authors;
    authors.Append(Selected(Calculator::VO2Bike, 1, Calculator::Adult, "Jones", "2000"));
    authors.Append(Selected(Calculator::VO2Treadmill, 1, Calculator::Adult, "Jones", "=2200"));
    Calculator calculator(QVXGXPredictedOptions{}, authors);
    QVXGXPredictedInputs inputs = Patient(1, 40.0, 180.0, 80.0);
    inputs.pressureMmHg = 710.0;
    calculator.SetInputs(inputs);
    calculator.ComputePredicteds();

    const double ve = 4.0 * 40.0;               // predicted FEV1 x 40 (measured 0 takes its place)
    // 663 is 710 - 47, the pressure less the 47 mmHg that the next test uses as its limit. VE STPD
    // is then 160 x 663 / 863, about 122.9.
    const double veStpd = ve / (863.0 / 663.0); // at 710 mmHg
    EXPECT_DOUBLE_EQ(calculator.GetResult(Calculator::HR), 180.0);
    EXPECT_DOUBLE_EQ(calculator.GetResult(Calculator::RatePressureProduct), 342.0);
    EXPECT_NEAR(calculator.GetResult(Calculator::VEBTPS), ve, 1e-9);
    EXPECT_NEAR(calculator.GetVESTPD(), veStpd, 1e-5);
    EXPECT_NEAR(calculator.GetResult(Calculator::VCO2Bike), 2000 * 1.21, 1e-6);
    EXPECT_NEAR(calculator.GetResult(Calculator::VO2KgTreadmill), 2200 / 80.0, 1e-6);
    EXPECT_NEAR(calculator.GetResult(Calculator::METsTreadmill), 2200 / 80.0 / 3.5, 1e-5);
    EXPECT_NEAR(calculator.GetResult(Calculator::VO2HRBike), 2000 / 180.0, 1e-5);
    EXPECT_NEAR(calculator.GetResult(Calculator::TrueO2Bike), 2000 / veStpd / 10.0 * 0.70, 1e-3);
    EXPECT_NEAR(calculator.GetResult(Calculator::VEVCO2Treadmill), ve * 1000 * 0.70 / (2200 * 1.21), 1e-4);
    // The substituted value appears in the text with six decimals. A value rounded that way can
    // differ slightly from the unrounded arithmetic above, which is why derived results are
    // compared with a tolerance.
    EXPECT_EQ(calculator.GetEvaluatedFormula(Calculator::VEBTPS), "4.000000 * 40.00");

    QVXGXPredicteds stored;
    calculator.StoreResults(stored);
    EXPECT_DOUBLE_EQ(stored.HR, 180.0);
    EXPECT_DOUBLE_EQ(stored.VO2Bike_mLmin, 2000.0);
    EXPECT_TRUE(stored.IsModified());
}

// Each case starts from default options and changes a single one, so a wrong result points at that
// switch. Switched-off values are expected to read 0.
TEST(QVXGXPredictedCalculatorTest, FollowsTheOptionSwitches)
{
    QVXGXPredSelectedAuthorsCollection authors;
    authors.Append(Selected(Calculator::VO2Bike, 1, Calculator::Adult, "Jones", "2000"));
    QVXGXPredictedInputs inputs = Patient(1, 40.0, 180.0, 80.0);
    // With these, measured FEV1 gives 3.0 x 40 = 120, clearly apart from the 4.0 x 40 = 160 of the
    // predicted one.
    inputs.measuredFEV1 = 3.0;
    inputs.measuredMVV = 120.0;

    struct
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(QVXGXPredictedOptions&);
        int id;
        double expected;
    } const cases[] = {
        {"VE from predicted MVV", [](QVXGXPredictedOptions& o) { o.nPredMaxVE = 1; }, Calculator::VEBTPS,
         150.0},
        {"VE from measured FEV1", [](QVXGXPredictedOptions& o) { o.nPredMaxVE = 2; }, Calculator::VEBTPS,
         120.0},
        {"VE from measured MVV", [](QVXGXPredictedOptions& o) { o.nPredMaxVE = 3; }, Calculator::VEBTPS,
         120.0},
        {"VE choice outside 0..3", [](QVXGXPredictedOptions& o) { o.nPredMaxVE = -1; }, Calculator::VEBTPS,
         0.0},
        {"VCO2 off", [](QVXGXPredictedOptions& o) { o.bVCO2Factor = 0; }, Calculator::VCO2Bike, 0.0},
        {"METs off", [](QVXGXPredictedOptions& o) { o.bMETs = 0; }, Calculator::METsBike, 0.0},
        {"VO2/kg off", [](QVXGXPredictedOptions& o) { o.bVO2Kg = 0; }, Calculator::VO2KgBike, 0.0},
        {"O2 pulse off", [](QVXGXPredictedOptions& o) { o.bO2Pulse = 0; }, Calculator::VO2HRBike, 0.0},
        {"true O2 off", [](QVXGXPredictedOptions& o) { o.bComputeTrueO2CO2 = 0; }, Calculator::TrueO2Bike,
         0.0},
        {"VE/VO2 off", [](QVXGXPredictedOptions& o) { o.bVEVO2 = 0; }, Calculator::VEVO2Bike, 0.0},
        {"VE/VCO2 off", [](QVXGXPredictedOptions& o) { o.bVEVCO2 = 0; }, Calculator::VEVCO2Bike, 0.0},
        {"SI rate-pressure product", [](QVXGXPredictedOptions& o) { o.SIUnit = 1; },
         Calculator::RatePressureProduct, 25.33 * 180 / 100.0},
    };
    for (const auto& [what, change, id, expected] : cases)
    {
        QVXGXPredictedOptions options;
        change(options);
        Calculator calculator(options, authors);
        calculator.SetInputs(inputs);
        calculator.ComputePredicteds();
        EXPECT_NEAR(calculator.GetResult(id), expected, 1e-9) << what;
    }

    // A pressure of 47 mmHg makes VE STPD 0, and the true O2 formula that
    // divides by it reads 0.
    inputs.pressureMmHg = 47.0;
    Calculator calculator(QVXGXPredictedOptions{}, authors);
    calculator.SetInputs(inputs);
    calculator.ComputePredicteds();
    EXPECT_EQ(calculator.GetVESTPD(), 0.0);
    EXPECT_EQ(calculator.GetResult(Calculator::TrueO2Bike), 0.0);
}

// The equations are bare constants, so the number that comes back tells which row was chosen.
TEST(QVXGXPredictedCalculatorTest, ChoosesTheAuthorEquationByGroupAndObesity)
{
    QVXGXPredSelectedAuthorsCollection authors;
    authors.Append(Selected(Calculator::REEPerDay, 1, Calculator::Adult, "Owen", "1"));
    authors.Append(Selected(Calculator::REEPerDay, 1, Calculator::Senior, "Owen", "2"));
    authors.Append(Selected(Calculator::REEPerDay, 1, Calculator::Obese, "Owen", "3"));
    authors.Append(Selected(Calculator::VO2Bike, 1, Calculator::Adult, "Wasserman", "10"));
    // The author is spelled in lower case here, and the overweight lookups below still expect this
    // row's 30.
    authors.Append(Selected(Calculator::VO2Bike, 1, Calculator::Obese, "wasserman", "30"));
    // A woman's row among men's: the 20 must not turn up in the checks below.
    authors.Append(Selected(Calculator::VO2Bike, 2, Calculator::Adult, "Wasserman", "20"));
    // Builds a new calculator per call, so nothing carries over between checks. The options are
    // taken by value, and leaving them out means the defaults.
    const auto result =
        [&authors](const QVXGXPredictedInputs& inputs, int id, QVXGXPredictedOptions options = {})
    {
        Calculator calculator(options, authors);
        calculator.SetInputs(inputs);
        calculator.ComputePredicteds();
        return calculator.GetResult(id);
    };

    // Lean man of 40 (BMI 21.6): his age group.
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 70.0), Calculator::REEPerDay), 1.0);
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 70.0), Calculator::VO2Bike), 10.0);
    EXPECT_EQ(result(Patient(1, 60.0, 180.0, 70.0), Calculator::REEPerDay), 2.0);
    // BMI 30.9: the obese group, for every author.
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 100.0), Calculator::REEPerDay), 3.0);
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 100.0), Calculator::VO2Bike), 30.0);
    // The obesity test switched off: the age group for a non-Wasserman
    // author; Wasserman's obese equation still serves the overweight.
    QVXGXPredictedOptions disabled;
    disabled.bDisableObesityThresholds = 1;
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 100.0), Calculator::REEPerDay, disabled), 1.0);
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 100.0), Calculator::VO2Bike, disabled), 30.0);
    // A threshold of 0 makes every man obese.
    QVXGXPredictedOptions zero;
    // Zero is therefore a real threshold and no way to switch the test off;
    // bDisableObesityThresholds does that.
    zero.nMaleBMI = 0.0;
    EXPECT_EQ(result(Patient(1, 40.0, 180.0, 70.0), Calculator::REEPerDay, zero), 3.0);
    // Between the groups (15.5 with the default bounds): only obese ones.
    Calculator between(QVXGXPredictedOptions{}, authors);
    between.SetInputs(Patient(1, 15.5, 180.0, 70.0));
    // Read without a call to ComputePredicteds: the age group is already settled once the inputs
    // are set.
    EXPECT_EQ(between.GetAgeGroup(), Calculator::NoGroup);
    EXPECT_EQ(result(Patient(1, 15.5, 180.0, 70.0), Calculator::REEPerDay), 0.0);
    // BMI 30.9 again: the obese group is tried regardless of age, so this patient gets a value
    // where the lean one above gets 0.
    EXPECT_EQ(result(Patient(1, 15.5, 180.0, 100.0), Calculator::REEPerDay), 3.0);
    // No sex selected: no author equation, no obesity test, the female
    // overweight flags worked out.
    Calculator unknown(QVXGXPredictedOptions{}, authors);
    unknown.SetInputs(Patient(-1, 40.0, 165.0, 100.0));
    unknown.ComputePredicteds();
    EXPECT_EQ(unknown.GetResult(Calculator::REEPerDay), 0.0);
    EXPECT_EQ(unknown.GetAuthorName(Calculator::VO2Bike), "");
    // The BMI is 36.7, so the false comes from the missing sex and not from the weight.
    EXPECT_FALSE(unknown.IsBMIObese());
    EXPECT_TRUE(unknown.IsFemaleOverweightBike());
    EXPECT_TRUE(unknown.IsFemaleOverweightTreadmill());
}

// The height is the span divided by a factor that depends on sex, race and age, and the return
// value says whether a height could be given. For the boy of 12.5 the factor is halfway between
// 1.0 at age 9 and 1.03 seven years later: 3.5 / 7 x 0.03 = 0.015, so 150 / 1.015 = 147.8. Ages
// 8.9 for a boy and 11 for a girl are too young, and a span of 0 gives nothing.
TEST(QVXGXPredictedCalculatorTest, DerivesHeightFromArmSpan)
{
    struct
    {
        double span;
        int sex;
        int race;
        double age;
        bool gives;
        double height;
    } const cases[] = {
        {180.0, 1, 1, 30.0, true, 180.0 / 1.03},
        {180.0, 1, 2, 30.0, true, 180.0 / 1.06},
        {180.0, 2, 2, 30.0, true, 180.0 / 1.01},
        {150.0, 1, 1, 9.0, true, 150.0},
        {150.0, 2, 1, 12.0, true, 150.0},
        {150.0, 1, 1, 12.5, true, 150.0 / (1.0 + 3.5 * 0.03 / 7.0)},
        {150.0, -1, -1, 30.0, true, 150.0 / 1.03}, // nothing selected: not female, not Black
        {150.0, 1, 1, 8.9, false, 0.0},
        {150.0, 2, 1, 11.0, false, 0.0},
        {0.0, 1, 1, 30.0, false, 0.0},
    };
    for (const auto& c : cases)
    {
        double height = 0.0;
        EXPECT_EQ(Calculator::HeightFromArmSpan(c.span, c.sex, c.race, c.age, height), c.gives) << c.age;
        // The height is compared only when one was given; what the variable holds after a refusal
        // is not part of this test.
        if (c.gives)
        {
            EXPECT_NEAR(height, c.height, 1e-9) << c.age;
        }
    }
}
} // namespace
