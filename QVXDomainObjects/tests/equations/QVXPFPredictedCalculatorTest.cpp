/*
 * Google Test cases for QVXPFPredictedCalculator, which turns stored equation texts into
 * predicted, SD and power values for a patient. A test fills the fixture's variables, authors and
 * race corrections, builds a calculator with Make, then calls SetInputs before Compute and reads
 * the rows, GetPredicted or a visit filled by StoreResults. The rows carry the prepared formula
 * text and the reason for a missing number, so many checks compare exact strings. Problems with
 * the computation as a whole come through a callback into a list that several tests expect to stay
 * empty.
 */
#include "QVXPFPredictedCalculator.h"
#include "QVXPFTestType.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXSplineRecord.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace
{
using Calculator = QVXPFPredictedCalculator;

// The test type matters as much as the id: it decides which group of efforts in the visit
// StoreResults writes the variable to.
QVXVariable Variable(int id, int testType)
{
    QVXVariable variable;
    variable.SetVariableId(id);
    variable.SetTestType(testType);
    variable.SetDecimals(2);
    return variable;
}

// An author's equation for one variable, sex, band and row type; the four
// race texts are given in order, empty ones falling back to the first.
QVXPredSelectedAuthor Equation(int id, int rowType, const std::vector<std::string>& races,
                               int band = QVXPredSelectedAuthor::Adult, int sex = 1, bool unitsSI = false)
{
    QVXPredSelectedAuthor item;
    QVXPredAuthor author;
    // The name carries the variable id so that a row or a message can be matched to its equation,
    // as in "Author 2" or "Author 7" in the checks below.
    author.SetName("Author " + std::to_string(id));
    author.SetUnitsAreSI(unitsSI);
    item.SetAuthor(author);
    item.SetVariableId(id);
    // Predicted, SD, power, first-age and last-age texts are separate items of the same author and
    // variable, told apart only by this type.
    item.SetEquationType(rowType);
    item.SetSex(sex);
    item.SetAgeBand(band);
    // Only a text missing from the end of the list takes the first one: {"=0.1*HeightCm"} serves
    // all four races, while a text given as "" stays empty. The list must hold at least one text,
    // because races[0] is read for the missing ones.
    const auto race = [&races](size_t index) { return index < races.size() ? races[index] : races[0]; };
    item.SetCaucasian(race(0));
    item.SetBlack(race(1));
    item.SetHispanic(race(2));
    item.SetAsian(race(3));
    return item;
}

QVXPFPredictedInputs Adult(double age = 40.0, double heightCm = 170.0)
{
    QVXPFPredictedInputs inputs;
    inputs.sex = 1;
    inputs.age = age;
    inputs.heightCm = heightCm;
    inputs.heightMeters = heightCm / 100.0;
    return inputs;
}

// Holds the collections a calculator is built from and the newest calculator. Tests change the
// collections and then call Make again, so a calculator is not expected to notice changes made
// after it was built.
class QVXPFPredictedCalculatorTest : public ::testing::Test
{
protected:
    // Replaces the calculator of an earlier call, so a reference kept from that call must not be
    // used afterwards. The default table name suits tests whose equations name no spline value.
    // Complaints are not cleared here, so a check at the end of a test covers all the calculators
    // it made.
    Calculator& Make(const QVXPFPredictedSettings& settings = {},
                     const std::string& splineTable = "absent.cfg")
    {
        m_calculator =
            std::make_unique<Calculator>(settings, m_variables, m_authors, m_corrections, splineTable,
                                         [this](const std::string& text) { m_complaints.push_back(text); });
        return *m_calculator;
    }
    // Searches the rows of the newest calculator, whichever reference the test itself holds. A
    // missing row is a non-fatal failure: the test goes on with an empty row instead of reading
    // past the end of the list.
    const Calculator::Row& RowOf(int id, int rowType) const
    {
        for (const Calculator::Row& row : m_calculator->GetRows())
            if (row.variableId == id && row.rowType == rowType)
                return row;
        // Static, because the function returns a reference that has to outlive the call.
        static const Calculator::Row none;
        ADD_FAILURE() << "no row for " << id;
        return none;
    }

    QVXVariablesCollection m_variables;
    QVXPredSelectedAuthorsCollection m_authors;
    QVXRaceCorrectionsCollection m_corrections;
    std::unique_ptr<Calculator> m_calculator;
    std::vector<std::string> m_complaints;
};

// Equations on the spline table are LMS equations: the visit gets the
// median, the coefficient of variation (no units factor) and the power, 1
// without a power equation; VC forced to FVC takes FVC's power; a power
// equation that gives no number leaves no limits. Other equations keep
// predicted and SD.
TEST_F(QVXPFPredictedCalculatorTest, SplineEquationsGiveTheVisitTheirLMSValues)
{
    // VC (52) gets no equation of its own in this test, so what its row holds below can only have
    // come from FVC (2).
    for (auto [id, test] : {std::pair{2, PF_TEST_TYPE_FVC}, std::pair{4, PF_TEST_TYPE_FVC},
                            std::pair{24, PF_TEST_TYPE_FVC}, std::pair{52, PF_TEST_TYPE_SVC}})
        m_variables.Append(Variable(id, test));
    const auto add = [this](int id, int rowType, const std::string& equation)
    { m_authors.Append(Equation(id, rowType, {equation})); };
    // Naming a spline value is what makes this an LMS equation; the factor 0 then removes the
    // table's number. The result is exactly 4 whatever the table holds at this age, and the same
    // device gives 0.1 and 0.9 below.
    add(2, Calculator::PredictedRow, "=4+0*(STAN_SPLINE_FVC)");
    add(2, Calculator::SDRow, "=0.1+0*(STAN_SPLINE_FVC)");
    add(2, Calculator::PowerEquation, "=0.9+0*(STAN_SPLINE_FVC)");
    add(4, Calculator::PredictedRow, "=3+0*(STAN_SPLINE_FEV1)");
    add(4, Calculator::SDRow, "=0.12+0*(STAN_SPLINE_FEV1)");
    // No spline name and no power equation: this variable stays an ordinary predicted value with
    // an SD, which the checks recognize by a power of 0.
    add(24, Calculator::PredictedRow, "=2");
    add(24, Calculator::SDRow, "=0.3");
    QVXPFPredictedSettings settings;
    // A conventional author on an SI display: predicted values take the units
    // factor, a coefficient of variation does not.
    settings.displaySI = true;
    // The spline names must find values, so this test needs the real table and not the default
    // name.
    Calculator& calculator = Make(settings, QVXSplineRecord::PathIn(QVX_SOURCE_CFG));
    calculator.SetInputs(Adult(), 1);
    calculator.Compute();
    EXPECT_TRUE(m_complaints.empty());
    EXPECT_EQ(RowOf(2, Calculator::SDRow).value, 0.1);
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).lmsPower, 0.9);
    EXPECT_EQ(RowOf(4, Calculator::PredictedRow).lmsPower, 1.0);
    EXPECT_EQ(RowOf(24, Calculator::PredictedRow).lmsPower, 0.0);
    EXPECT_EQ(RowOf(52, Calculator::PredictedRow).lmsPower, 0.9);

    QVXVisit visit;
    calculator.StoreResults(visit);
    const QVXPFEffort* powers = visit.GetFVCEfforts().GetLMSPowerEffort();
    ASSERT_NE(powers, nullptr);
    EXPECT_EQ(powers->GetVariable(2), 0.9);
    EXPECT_EQ(powers->GetVariable(4), 1.0);
    EXPECT_EQ(powers->GetVariable(24), 0.0);
    EXPECT_EQ(visit.GetFVCEfforts().GetSDEffort()->GetVariable(4), 0.12);
    // The pointer is checked first because an effort that got no value may be null, and the next
    // line reads through it.
    ASSERT_NE(visit.GetSVCEfforts().GetLMSPowerEffort(), nullptr);
    EXPECT_EQ(visit.GetSVCEfforts().GetLMSPowerEffort()->GetVariable(52), 0.9);

    // A power equation without a number: no S, and the reason.
    m_authors.Clear();
    add(2, Calculator::PredictedRow, "=4+0*(STAN_SPLINE_FVC)");
    add(2, Calculator::SDRow, "=0.1+0*(STAN_SPLINE_FVC)");
    add(2, Calculator::PowerEquation, "=Unknown+STAN_SPLINE_FVC");
    // "Unknown" is not a name the formula replaces, so the power cannot be computed. The predicted
    // 4 survives, but the SD row loses its 0.1 and carries the error, since a spread without its
    // power cannot be turned into a limit.
    Calculator& failing = Make({}, QVXSplineRecord::PathIn(QVX_SOURCE_CFG));
    failing.SetInputs(Adult(), 1);
    failing.Compute();
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).value, 4.0);
    EXPECT_EQ(RowOf(2, Calculator::SDRow).value, 0.0);
    EXPECT_FALSE(RowOf(2, Calculator::SDRow).error.empty());
}

// The prepared text has the shape ((equation) *race) *units, with patient values written to six
// decimals and the race factor to two. The race code picks both the equation text and the
// correction.
TEST_F(QVXPFPredictedCalculatorTest, PreparesTheFormulaWithRaceAndUnitsFactors)
{
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    m_authors.Append(
        Equation(2, Calculator::PredictedRow, {"=0.5*HeightCm", "=0.4*HeightCm", "", "=0.3*HeightCm"}));
    m_authors.Append(Equation(2, Calculator::SDRow, {"=0.1*HeightCm"}));
    // Only two factors are set; the Caucasian case shows that one left alone reads 1.00.
    QVXRaceCorrection correction;
    correction.SetVariableId(2);
    correction.SetBlack(0.88);
    correction.SetAsian(0.93);
    m_corrections.Append(correction);

    // Worked through for code 2: 0.4 * 170 = 68, times 0.88 = 59.84. For code 4: 0.3 * 170 = 51,
    // times 0.93 = 47.43.
    struct
    {
        int race;
        const char* predicted;
        double value;
    } const cases[] = {
        {1, "((0.5*170.000000) *1.00) *1.0", 85.0},
        {2, "((0.4*170.000000) *0.88) *1.0", 68.0 * 0.88},
        {4, "((0.3*170.000000) *0.93) *1.0", 51.0 * 0.93},
        {5, "(() *1.00) *1.0", 0.0}, // any other code: no equation, no factor
    };
    for (const auto& c : cases)
    {
        Calculator& calculator = Make();
        calculator.SetInputs(Adult(), c.race);
        calculator.Compute();
        EXPECT_EQ(RowOf(2, Calculator::PredictedRow).formula, c.predicted) << c.race;
        EXPECT_NEAR(RowOf(2, Calculator::PredictedRow).value, c.value, 1e-9) << c.race;
        // The SD row never takes the race factor.
        EXPECT_EQ(RowOf(2, Calculator::SDRow).raceText, "1") << c.race;
    }
    // This reads the calculator of the last case, code 5: the row names its author even though
    // that author's text for the code is empty.
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).author, "Author 2");
    EXPECT_TRUE(m_complaints.empty());
}

// Comparing the formula instead of the value shows the number put in for each name. JHAge stops at
// 70, AgeAdjust reads 25 for 18 to 25 and the age itself at 17 and 26, and AgeTrunc drops the
// fraction. A leading "=" is optional and does not reach the prepared text.
TEST_F(QVXPFPredictedCalculatorTest, ReplacesTheFormulaVariables)
{
    struct
    {
        double age;
        const char* equation;
        const char* formula;
    } const cases[] = {
        {70.0, "JHAge", "((70.000000) *1.00) *1.0"},
        {71.0, "JHAge", "((70.000000) *1.00) *1.0"},
        {18.0, "AgeAdjust", "((25.000000) *1.00) *1.0"},
        {25.0, "AgeAdjust", "((25.000000) *1.00) *1.0"},
        {17.0, "AgeAdjust", "((17.000000) *1.00) *1.0"},
        {26.0, "AgeAdjust", "((26.000000) *1.00) *1.0"},
        // AGETRUNC is not cut by the later replacement of AGE.
        {45.6, "=AgeTrunc+Age", "((45.000000+45.600000) *1.00) *1.0"},
    };
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    for (const auto& c : cases)
    {
        m_authors.Clear();
        // The equation has to be filed under the band the age falls in, otherwise the calculator
        // selects none and the formula has nothing to show.
        const int band = c.age <= 16 ? QVXPredSelectedAuthor::Adolescent : QVXPredSelectedAuthor::Adult;
        m_authors.Append(Equation(2, Calculator::PredictedRow, {c.equation}, band));
        Calculator& calculator = Make();
        calculator.SetInputs(Adult(c.age), 1);
        calculator.Compute();
        EXPECT_EQ(RowOf(2, Calculator::PredictedRow).formula, c.formula) << c.age;
    }

    // An equation that cannot be evaluated with the numbers given (no
    // height: a logarithm of 0) reads 0.
    m_authors.Clear();
    // The formula is still prepared in full with 0.000000 in it; it is the evaluation that fails
    // and leaves 0.
    m_authors.Append(Equation(2, Calculator::PredictedRow, {"=EXP(LN(HeightMeters))"}));
    Calculator& calculator = Make();
    calculator.SetInputs(Adult(40.0, 0.0), 1);
    calculator.Compute();
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).formula, "((EXP(LN(0.000000))) *1.00) *1.0");
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).value, 0.0);
}

TEST_F(QVXPFPredictedCalculatorTest, PlacesAgesInTheirBands)
{
    // The cases sit on the edges: 13 already belongs to the adolescents, 17 to the adults, and 100
    // is past the last band.
    struct
    {
        double age;
        int band;
    } const cases[] = {{12.9, Calculator::Pediatric},  {13.0, Calculator::Adolescent},
                       {16.0, Calculator::Adolescent}, {17.0, Calculator::Adult},
                       {99.9, Calculator::Adult},      {100.0, Calculator::NoBand}};
    for (const auto& c : cases)
        EXPECT_EQ(Calculator::AgeBand(QVXPFPredictedSettings{}, c.age), c.band) << c.age;

    // Outside every band no equation applies.
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    // Filed for adults, this would give 3. At 100 the item is not selected at all, so the row has
    // no author either, unlike a selected equation whose text is empty.
    m_authors.Append(Equation(2, Calculator::PredictedRow, {"3"}));
    Calculator& calculator = Make();
    calculator.SetInputs(Adult(100.0), 1);
    calculator.Compute();
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).value, 0.0);
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).author, "");
}

// When the two flags agree the text is "1.0" whatever the factor. When they differ, one direction
// multiplies by the factor and the other by its reciprocal, so 4.0 becomes 0.250000.
TEST_F(QVXPFPredictedCalculatorTest, ConvertsBetweenTheAuthorsAndTheDisplaysUnits)
{
    const double factor = QVXVariable::GetSIConversionFactor(23);
    EXPECT_EQ(QVXPFPredictedFormula::UnitsFactorText(true, true, factor), "1.0");
    EXPECT_EQ(QVXPFPredictedFormula::UnitsFactorText(false, false, factor), "1.0");
    EXPECT_EQ(QVXPFPredictedFormula::UnitsFactorText(false, true, 60.0), "60.000000");
    EXPECT_EQ(QVXPFPredictedFormula::UnitsFactorText(true, false, 4.0), "0.250000");
}

// Variable 9 is the ratio of 4 to 2 in percent: 4 / 5 * 100 = 80. It is worked out only when no
// equation served it and both parts are there.
TEST_F(QVXPFPredictedCalculatorTest, DerivesRatiosThatNoAuthorServes)
{
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(4, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(9, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(69, PF_TEST_TYPE_FVC));
    m_authors.Append(Equation(2, Calculator::PredictedRow, {"5"}));
    m_authors.Append(Equation(4, Calculator::PredictedRow, {"4"}));

    Calculator& derived = Make();
    derived.SetInputs(Adult(), 1);
    derived.Compute();
    EXPECT_DOUBLE_EQ(derived.GetPredicted(9), 80.0);
    EXPECT_EQ(derived.GetPredicted(69), 0.0); // FEV6 has no row: the ratio is skipped

    // With its own author the equation's value stays.
    m_authors.Append(Equation(9, Calculator::PredictedRow, {"77"}));
    // The same inputs would derive 80, so 77 shows that an author's equation wins over the derived
    // ratio.
    Calculator& own = Make();
    own.SetInputs(Adult(), 1);
    own.Compute();
    EXPECT_DOUBLE_EQ(own.GetPredicted(9), 77.0);

    // FVC predicted 0: the cell keeps what the equation gave.
    m_authors.Clear();
    m_authors.Append(Equation(4, Calculator::PredictedRow, {"4"}));
    // Variable 2 still has a row but no equation, so its predicted value is 0 and the ratio must
    // not be divided by it.
    Calculator& noFVC = Make();
    noFVC.SetInputs(Adult(), 1);
    noFVC.Compute();
    EXPECT_EQ(noFVC.GetPredicted(9), 0.0);
}

// Forcing is on in the default settings. It overrides even an equation stored for VC itself, here
// 6, and brings the race factor of FVC along.
TEST_F(QVXPFPredictedCalculatorTest, GivesVCTheFVCFormulaWhenForced)
{
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(52, PF_TEST_TYPE_SVC));
    m_authors.Append(Equation(2, Calculator::PredictedRow, {"5"}));
    m_authors.Append(Equation(2, Calculator::SDRow, {"0.5"}));
    m_authors.Append(Equation(52, Calculator::PredictedRow, {"6"}));
    QVXRaceCorrection correction;
    correction.SetVariableId(2);
    correction.SetCaucasian(0.9);
    m_corrections.Append(correction);

    Calculator& forced = Make();
    forced.SetInputs(Adult(), 1);
    forced.Compute();
    EXPECT_EQ(RowOf(52, Calculator::PredictedRow).formula, "((5) *0.90) *1.0");
    EXPECT_EQ(RowOf(52, Calculator::SDRow).formula, "((0.5) *1) *1.0");

    QVXPFPredictedSettings own;
    // With forcing off, VC uses its own 6. The 0.9 belongs to variable 2 only, so it does not
    // touch this value.
    own.bForceSVCSameAsFVC = 0;
    Calculator& separate = Make(own);
    separate.SetInputs(Adult(), 1);
    separate.Compute();
    EXPECT_DOUBLE_EQ(separate.GetPredicted(52), 6.0);
}

// Lung volumes from what the equations gave, by which of RV, TLC, VC and
// FRC are known.
TEST_F(QVXPFPredictedCalculatorTest, CompletesTheLungVolumes)
{
    for (int id : {52, 53, 54})
        m_variables.Append(Variable(id, PF_TEST_TYPE_SVC));
    for (int id : {60, 61, 62, 63})
        m_variables.Append(Variable(id, PF_TEST_TYPE_FRC));
    for (int id : {75, 76, 77, 78, 79})
        m_variables.Append(Variable(id, PF_TEST_TYPE_Pleth));

    // Only VC known.
    m_authors.Append(Equation(52, Calculator::PredictedRow, {"3"}));
    QVXPFPredictedSettings settings;
    // Forcing has to be off, or VC would be taken from FVC instead of from the equation given
    // here.
    settings.bForceSVCSameAsFVC = 0;
    Calculator& vcOnly = Make(settings);
    vcOnly.SetInputs(Adult(), 1);
    vcOnly.Compute();
    // VC is split two to one: of 3, variable 53 gets 2 and variable 54 gets 1.
    EXPECT_NEAR(vcOnly.GetPredicted(53), 2.0, 1e-6);
    EXPECT_NEAR(vcOnly.GetPredicted(54), 1.0, 1e-6);

    // RV and TLC known.
    m_authors.Clear();
    // VC has no equation now and must come from the other two: 6 - 1.5 = 4.5, split into 3 and
    // 1.5. Variable 60 is then 1.5 + 1.5 = 3, and 63 is 1.5 / 6 in percent, 25.
    m_authors.Append(Equation(61, Calculator::PredictedRow, {"1.5"}));
    m_authors.Append(Equation(62, Calculator::PredictedRow, {"6"}));
    Calculator& rvTlc = Make(settings);
    rvTlc.SetInputs(Adult(), 1);
    rvTlc.Compute();
    EXPECT_NEAR(rvTlc.GetPredicted(52), 4.5, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(53), 3.0, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(54), 1.5, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(60), 3.0, 1e-6);
    // Variables 75 to 78 are the plethysmography counterparts of 60 to 63. They have no equations
    // here and receive the same four values.
    EXPECT_NEAR(rvTlc.GetPredicted(75), 3.0, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(63), 25.0, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(76), 1.5, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(77), 6.0, 1e-6);
    EXPECT_NEAR(rvTlc.GetPredicted(78), 25.0, 1e-6);
}

// Where a value is stored follows from the variable and not simply from its own test: some are
// kept under a second test, some under another id, and some not at all.
TEST_F(QVXPFPredictedCalculatorTest, StoresUnderTheTestsThatKeepThem)
{
    m_variables.Append(Variable(4, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(53, PF_TEST_TYPE_SVC));
    m_variables.Append(Variable(74, PF_TEST_TYPE_Pleth));
    m_variables.Append(Variable(80, PF_TEST_TYPE_Pleth));
    m_authors.Append(Equation(4, Calculator::PredictedRow, {"4"}));
    m_authors.Append(Equation(4, Calculator::SDRow, {"0.4"}));
    m_authors.Append(Equation(53, Calculator::PredictedRow, {"2.5"}));
    m_authors.Append(Equation(74, Calculator::PredictedRow, {"9"}));
    m_authors.Append(Equation(80, Calculator::PredictedRow, {"1.2"}));
    Calculator& calculator = Make();
    calculator.SetInputs(Adult(), 1);
    calculator.Compute();
    EXPECT_DOUBLE_EQ(calculator.GetPredicted(74), 9.0); // computed and shown

    QVXVisit visit;
    calculator.StoreResults(visit);
    ASSERT_NE(visit.GetFVCEfforts().GetPredEffort(), nullptr);
    EXPECT_DOUBLE_EQ(visit.GetFVCEfforts().GetPredEffort()->GetVariable(4), 4.0);
    EXPECT_DOUBLE_EQ(visit.GetFVCEfforts().GetSDEffort()->GetVariable(4), 0.4);
    EXPECT_DOUBLE_EQ(visit.GetSVCEfforts().GetPredEffort()->GetVariable(53), 2.5);
    // The same 2.5 is kept a second time, under FVC.
    EXPECT_DOUBLE_EQ(visit.GetFVCEfforts().GetPredEffort()->GetVariable(53), 2.5);
    ASSERT_NE(visit.GetStrapRawEfforts().GetPredEffort(), nullptr);
    // Variable 80 is stored with the raw strap efforts under id 46, so looking for 80 there would
    // miss it.
    EXPECT_DOUBLE_EQ(visit.GetStrapRawEfforts().GetPredEffort()->GetVariable(46), 1.2);
    EXPECT_EQ(visit.GetPlethEfforts().GetPredEffort(), nullptr); // 74 is not stored
}

// A stored equation that cannot be read keeps the evaluator's reason beside
// its 0; a row without an equation has none, and a derived value clears it.
TEST_F(QVXPFPredictedCalculatorTest, KeepsTheReasonAnEquationGaveNoNumber)
{
    m_variables.Append(Variable(2, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(4, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(9, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(52, PF_TEST_TYPE_SVC));
    m_authors.Append(Equation(2, Calculator::PredictedRow, {"=0.05*HeightCm*"}));
    m_authors.Append(Equation(4, Calculator::PredictedRow, {"=EXP(FFM)"}));
    m_authors.Append(Equation(9, Calculator::PredictedRow, {"=1/0"}));
    Calculator& calculator = Make();
    calculator.SetInputs(Adult(), 1);
    calculator.Compute();
    // Positions count from 1 in the prepared formula, not in the stored text. In
    // "((0.05*170.000000*) ..." the two opening brackets and the six-decimal height put the
    // offending bracket at 19.
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).error, "Unexpected \")\" at position 19.");
    EXPECT_EQ(RowOf(2, Calculator::PredictedRow).value, 0.0);
    // Counted the same way: in "((EXP(FFM)) ..." the name begins at 7.
    EXPECT_EQ(RowOf(4, Calculator::PredictedRow).error, "Unknown name \"FFM\" at position 7.");
    EXPECT_EQ(RowOf(9, Calculator::PredictedRow).error, "Division by zero.");
    // VC takes FVC's formula, and with it FVC's failure.
    EXPECT_EQ(RowOf(52, Calculator::PredictedRow).error, RowOf(2, Calculator::PredictedRow).error);
    EXPECT_EQ(RowOf(2, Calculator::SDRow).error, "");
    QVXVisit visit;
    calculator.StoreResults(visit);
    // A failed equation still creates the effort and stores 0; the reason stays on the
    // calculator's row.
    ASSERT_NE(visit.GetFVCEfforts().GetPredEffort(), nullptr);
    EXPECT_EQ(visit.GetFVCEfforts().GetPredEffort()->GetVariable(2), 0.0);
}

// Rows come from the variables collection, so without one there is nothing to compute, and storing
// must leave the visit without a predicted effort.
TEST_F(QVXPFPredictedCalculatorTest, WithoutVariablesComputesAndStoresNothing)
{
    Calculator& calculator = Make();
    calculator.SetInputs(Adult(), 1);
    calculator.Compute();
    EXPECT_TRUE(calculator.GetRows().empty());
    QVXVisit visit;
    calculator.StoreResults(visit);
    EXPECT_EQ(visit.GetFVCEfforts().GetPredEffort(), nullptr);
}
} // namespace

// Past the ages the table holds a variable's values for (FEF25-75 ends at
// 90, the others at 95), its equations give no number and say so in words;
// the other variables still compute.
TEST_F(QVXPFPredictedCalculatorTest, AnAgePastTheTablesValuesSaysSoInWords)
{
    m_variables.Append(Variable(4, PF_TEST_TYPE_FVC));
    m_variables.Append(Variable(24, PF_TEST_TYPE_FVC));
    const auto add = [this](int id, int rowType, const std::string& equation)
    { m_authors.Append(Equation(id, rowType, {equation})); };
    // Here the table's values count, unlike in equations that multiply them by 0. An EXP result is
    // above 0, so a value of 0 can only mean that the equation gave no number.
    add(4, Calculator::PredictedRow, "=EXP(1+STAN_SPLINE_FEV1)");
    add(4, Calculator::SDRow, "=EXP(-2+STAN_SPLINE_FEV1)");
    add(24, Calculator::PredictedRow, "=EXP(0.5+STAN_SPLINE_FEF2575)");
    add(24, Calculator::SDRow, "=EXP(-1+STAN_SPLINE_FEF2575)");
    add(24, Calculator::PowerEquation, "=0.5+STAN_SPLINE_FEF2575");
    Calculator& calculator = Make({}, QVXSplineRecord::PathIn(QVX_SOURCE_CFG));
    QVXPFPredictedInputs inputs = Adult(91.0);
    // The spline lookup uses this age, separate from the age in whole years; the message names
    // both when they differ.
    inputs.splineAge = 91.3;
    calculator.SetInputs(inputs, 1);
    calculator.Compute();
    // A missing table value is reported on the rows it concerns, not through the callback, which
    // would suggest that the table itself could not be used.
    EXPECT_TRUE(m_complaints.empty());
    const std::string reason =
        "No FEF25-75 value for the age of 91.3 years (91 in whole years): the table covers 3 to 90 years.";
    for (int rowType : {Calculator::PredictedRow, Calculator::SDRow})
    {
        EXPECT_EQ(RowOf(24, rowType).value, 0.0);
        EXPECT_EQ(RowOf(24, rowType).error, reason);
        EXPECT_GT(RowOf(4, rowType).value, 0.0);
        EXPECT_EQ(RowOf(4, rowType).error, "");
    }

    // At the last age with values, FEF25-75 computes.
    inputs.splineAge = 90.0;
    // The same calculator is used again: new inputs and a second Compute must clear the reason
    // left by the first. Only the spline age has changed, the other is still 91, so it is the
    // spline age that decides.
    calculator.SetInputs(inputs, 1);
    calculator.Compute();
    EXPECT_GT(RowOf(24, Calculator::PredictedRow).value, 0.0);
    EXPECT_EQ(RowOf(24, Calculator::SDRow).error, "");
}

// An author that gives the first and the last age its equations cover gives
// no value outside them: both rows of the variable say why, and the visit
// gets no predicted value and no limits; at either edge the equations count.
TEST_F(QVXPFPredictedCalculatorTest, AnAuthorsAgesBoundItsValues)
{
    QVXVariable fev6 = Variable(7, PF_TEST_TYPE_FVC);
    // The message calls the variable by its user name, so the expected text depends on this.
    fev6.SetUserName("FEV6");
    m_variables.Append(fev6);
    // The age limits are stored as equations of their own types beside the values they bound. With
    // the default height the predicted value is 0.05 * 170 - 4 = 4.5.
    const std::pair<int, const char*> equations[] = {{Calculator::PredictedRow, "=0.05*HeightCm-4"},
                                                     {Calculator::SDRow, "=0.1"},
                                                     {Calculator::PowerEquation, "=1"},
                                                     {Calculator::FirstAgeEquation, "=8"},
                                                     {Calculator::LastAgeEquation, "=80"}};
    // The ages tested run from 7 to 81 and cross all three bands, and an equation serves only the
    // band it is filed under.
    for (int band :
         {QVXPredSelectedAuthor::Pediatric, QVXPredSelectedAuthor::Adolescent, QVXPredSelectedAuthor::Adult})
        for (const auto& [type, text] : equations)
            m_authors.Append(Equation(7, type, {text}, band));
    // 7.96 would read 8.0 with one decimal, inside the range it is said to miss, so the message
    // gives it two.
    const struct
    {
        double age;
        const char* reason; // null: a value
    } cases[] = {
        {7.0, "No FEV6 value for the age of 7.0 years: the equations of Author 7 cover 8 to 80 years."},
        {7.96, "No FEV6 value for the age of 7.96 years: the equations of Author 7 cover 8 to 80 years."},
        {8.0, nullptr},
        {45.0, nullptr},
        {80.0, nullptr},
        {81.0, "No FEV6 value for the age of 81.0 years: the equations of Author 7 cover 8 to 80 years."},
    };
    // One calculator serves all the ages, so a reason left from 7.96 would show up at 8.0 if
    // Compute did not clear it. The visit is new for each age, so no stored value carries over.
    Calculator& calculator = Make();
    for (const auto& c : cases)
    {
        calculator.SetInputs(Adult(c.age), 1);
        calculator.Compute();
        QVXVisit visit;
        calculator.StoreResults(visit);
        const double predicted = visit.GetPFValue(PF_TEST_TYPE_FVC, 7, PF_DATA_TYPE_Pred, 1.645);
        const double lowerLimit = visit.GetPFValue(PF_TEST_TYPE_FVC, 7, PF_DATA_TYPE_LLN, 1.645);
        for (int rowType : {Calculator::PredictedRow, Calculator::SDRow})
            EXPECT_EQ(RowOf(7, rowType).error, c.reason != nullptr ? c.reason : "") << c.age;
        if (c.reason != nullptr)
        {
            EXPECT_EQ(predicted, 0.0) << c.age;
            EXPECT_EQ(lowerLimit, 0.0) << c.age;
        }
        else
        {
            EXPECT_NEAR(predicted, 4.5, 1e-9) << c.age;
            // The power equation makes the 0.1 a coefficient of variation although no spline is
            // named: 4.5 * (1 - 0.1645) = 3.75975. Read as a plain SD it would give 4.3355.
            EXPECT_NEAR(lowerLimit, 4.5 * (1.0 - 1.645 * 0.1), 1e-9) << c.age;
        }
    }
    EXPECT_TRUE(m_complaints.empty());
}
