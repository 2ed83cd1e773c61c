/*
 * Pins how a variable definition converts values between unit systems and which unit text it
 * shows, both chosen by its variable id. The codes used are 0 conventional, 1 SI, 2 Celsius, 3
 * Fahrenheit, 4 km/h and 5 mph. ConvertUnits takes the two systems as arguments, while
 * GetUnitsText, FromDisplayUnits and ToDisplayUnits depend on the static display settings. Tests
 * that change those settings use the fixture, which puts them back, and the others use plain TEST.
 * Clearing and copying are covered as well.
 */
#include "QVXVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr double NoValue = QVXVariable::NoValue;

// Gives both unit members texts of their own, \"L\" and \"litre\", so a test can tell a text taken
// from the members from one chosen by the variable id.
QVXVariable VariableWithId(int variableId)
{
    QVXVariable variable;
    variable.SetVariableId(variableId);
    variable.SetUnit("L");
    variable.SetSIUnit("litre");
    return variable;
}

// The display settings are process-wide: every test starts from and goes
// back to the initial ones.
class QVXVariableUnits : public testing::Test
{
protected:
    // The arguments are the unit system, the speed system and the temperature system, in that
    // order: SI, km/h and Celsius.
    void SetUp() override { QVXVariable::SetDisplayUnits(1, 4, 2); }
    void TearDown() override { QVXVariable::SetDisplayUnits(1, 4, 2); }
};
} // namespace

TEST(QVXVariable, ClearedDefinitionHasNoIdAndEmptyValues)
{
    // The members are given values other than their cleared ones first, so that the checks after
    // Clear cannot pass on untouched defaults.
    QVXVariable variable = VariableWithId(80);
    variable.SetTableName("PlethData");
    variable.SetDecimals(2);
    variable.SetMaximum(12.5);
    variable.SetCalcPredicteds(true);
    variable.SetExists(true);

    variable.Clear();
    EXPECT_EQ(variable.GetVariableId(), -1);
    EXPECT_EQ(variable.GetTableName(), "");
    EXPECT_EQ(variable.GetUnit(), "");
    EXPECT_EQ(variable.GetDecimals(), 0);
    EXPECT_EQ(variable.GetMaximum(), 0.0);
    EXPECT_FALSE(variable.GetCalcPredicteds());
    EXPECT_FALSE(variable.Exists());
    EXPECT_EQ(QVXVariable().GetVariableId(), -1);
}

TEST(QVXVariable, CopiesCarryTheMembersAndTheFlags)
{
    QVXVariable source = VariableWithId(102);
    source.SetUserName("DLCO");
    source.SetGraphDecimals(1);
    source.Set95Percent(1.64);
    source.SetSIStep(0.5);
    source.SetManEntryAllowed(true);
    source.SetExists(true);
    source.SetModified(true);

    QVXVariable assigned;
    assigned = source;
    // One loop covers both the copy constructor and the assignment operator, so a member forgotten
    // in either of them fails here.
    for (const QVXVariable& copy : {QVXVariable(source), assigned})
    {
        EXPECT_EQ(copy.GetVariableId(), 102);
        EXPECT_EQ(copy.GetUserName(), "DLCO");
        EXPECT_EQ(copy.GetSIUnit(), "litre");
        EXPECT_EQ(copy.GetGraphDecimals(), 1);
        EXPECT_EQ(copy.Get95Percent(), 1.64);
        EXPECT_EQ(copy.GetSIStep(), 0.5);
        EXPECT_TRUE(copy.GetManEntryAllowed());
        EXPECT_TRUE(copy.Exists());
        EXPECT_TRUE(copy.IsModified());
    }
}

// Expected values worked out by hand from the conversion factors.
TEST(QVXVariable, ConvertsBetweenConventionalAndSIByTheGroupFactor)
{
    struct Case
    {
        int variableId;
        double value;
        int from;
        int to;
        double expected;
    };
    // Going from 0 to 1 multiplies by the factor of the id's group and going from 1 to 0 divides
    // by it. For id 81, 2.0 x 10.2 gives 20.4; for id 88, 51.0 / 10.2 gives 5.0.
    const Case cases[] = {
        {80, 10.0, 0, 1, 0.98},     // resistance, x 0.098
        {85, 0.49, 1, 0, 5.0},      // 0.49 / 0.098
        {83, 20.0, 0, 1, 1.96},     // pressure x time
        {81, 2.0, 0, 1, 20.4},      // conductance, x 10.2
        {88, 51.0, 1, 0, 5.0},      // specific conductance, 51 / 10.2
        {102, 30.0, 0, 1, 10.05},   // transfer, x 0.335
        {107, 6.7, 1, 0, 20.0},     // transfer per litre, 6.7 / 0.335
        {256, 40.0, 0, 1, 5.332},   // pressure, x 0.1333
        {3565, 13.33, 1, 0, 100.0}, // 13.33 / 0.1333
        {1041, 100.0, 0, 1, 13.33}, // texts of its own, converts all the same
        {3216, 100.0, 0, 1, 13.33}, // likewise
        {2, 4.5, 0, 1, 4.5},        // no conversion
        {-1, 4.5, 1, 0, 4.5},       // a cleared definition
        {80, -10.0, 0, 1, -0.98},   // the sign is kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("variable " + std::to_string(c.variableId));
        EXPECT_DOUBLE_EQ(VariableWithId(c.variableId).ConvertUnits(c.value, c.from, c.to), c.expected);
    }
}

TEST(QVXVariable, ConvertsTemperatureAndSpeed)
{
    const QVXVariable temperature = VariableWithId(QVXVariable::TemperatureVariableId);
    // (212 - 32) x 5 / 9 is 100 and (98.6 - 32) x 5 / 9 is 37. The tolerance allows for rounding
    // in the subtraction and division.
    EXPECT_NEAR(temperature.ConvertUnits(212.0, 3, 2), 100.0, 1e-12);
    EXPECT_NEAR(temperature.ConvertUnits(98.6, 3, 2), 37.0, 1e-12);
    EXPECT_DOUBLE_EQ(temperature.ConvertUnits(100.0, 2, 3), 212.0);
    // Both scales meet at -40, which also covers a negative temperature.
    EXPECT_DOUBLE_EQ(temperature.ConvertUnits(-40.0, 2, 3), -40.0);

    const QVXVariable speed = VariableWithId(QVXVariable::SpeedVariableId);
    // One mile is 1.609344 km, so 10 mph is 16.09344 km/h.
    EXPECT_DOUBLE_EQ(speed.ConvertUnits(10.0, 5, 4), 16.09344);
    EXPECT_DOUBLE_EQ(speed.ConvertUnits(16.09344, 4, 5), 10.0);
}

TEST(QVXVariable, ConversionsThatAreNotDefinedGiveNoValue)
{
    struct Case
    {
        int variableId;
        int from;
        int to;
    };
    const Case cases[] = {
        {2, 0, 3},    // not a pair, even without a conversion
        {80, 1, 4},   // not a pair
        {2, 0, 6},    // outside the systems
        {2, -1, 0},   // outside the systems
        {80, 2, 3},   // a factor group has no temperature conversion
        {80, 5, 4},   // nor a speed one
        {164, 0, 1},  // temperature has no conventional/SI conversion
        {164, 4, 5},  // nor a speed one
        {1072, 0, 1}, // speed has no conventional/SI conversion
        {1072, 3, 2}, // nor a temperature one
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("variable " + std::to_string(c.variableId) + " from " + std::to_string(c.from) + " to " +
                     std::to_string(c.to));
        // The value must not be zero, since zero is handed back unchanged before the pair of
        // systems matters and would hide the refusal.
        EXPECT_EQ(VariableWithId(c.variableId).ConvertUnits(20.0, c.from, c.to), NoValue);
    }
}

TEST(QVXVariable, ZeroNoValueAndEqualSystemsPassUnchanged)
{
    // One id from each kind: no conversion, a factor group, temperature and speed.
    for (int variableId : {2, 80, 164, 1072})
    {
        const QVXVariable variable = VariableWithId(variableId);
        // Systems 0 and 3 are not a pair, yet zero comes back as zero and not as NoValue, so the
        // check for zero comes before the check of the systems.
        EXPECT_EQ(variable.ConvertUnits(0.0, 0, 3), 0.0);
        EXPECT_EQ(variable.ConvertUnits(0.0, 0, 1), 0.0);
        EXPECT_EQ(variable.ConvertUnits(NoValue, 0, 1), NoValue);
        EXPECT_EQ(variable.ConvertUnits(NoValue, 7, -2), NoValue);
        // Equal systems are answered before the systems are checked.
        EXPECT_EQ(variable.ConvertUnits(12.5, 9, 9), 12.5);
    }
    // NoValue is the largest finite double, so it can be compared exactly. Scaling it would lose
    // the marker, which is why it has to pass through unconverted.
    EXPECT_EQ(NoValue, 1.7976931348623157e308);
}

TEST(QVXVariable, SIConversionFactorByVariableId)
{
    struct Case
    {
        int variableId;
        double factor;
    };
    // A factor of 1.0 does not mean that ConvertUnits accepts the pair or leaves the value alone.
    // For 164 it answers NoValue between 0 and 1, and for 3216 it turns 100.0 into 13.33.
    const Case cases[] = {
        {46, 0.098},   {51, 0.098},    {47, 10.2},  {82, 10.2}, {104, 0.335}, {105, 0.335},
        {153, 0.1333}, {1041, 0.1333}, {3216, 1.0}, {164, 1.0}, {1072, 1.0},  {2, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVXVariable::GetSIConversionFactor(c.variableId), c.factor) << "variable " << c.variableId;
}

TEST_F(QVXVariableUnits, UnitsTextFollowsTheDisplaySettings)
{
    struct Case
    {
        int variableId;
        const char* conventional;
        const char* SI;
    };
    const Case cases[] = {
        {80, "cmH2O/L/s", "kPa/L/s"},
        {51, "cmH2O*s", "kPa*s"},
        {47, "L/s/cmH2O", "L/s/kPa"},
        {88, "1/cmH2O*s", "1/(kPa*s)"},
        {103, "ml/min/mmHg", "mM/min/kPa"},
        {105, "ml/min/mmHg/L", "mM/min/kPa/L"},
        {290, "mmHg", "kPa"},
        {1041, "L", "litre"}, // its own unit members
        {3216, "L", "litre"},
        {2, "L", "litre"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("variable " + std::to_string(c.variableId));
        const QVXVariable variable = VariableWithId(c.variableId);
        // The settings are static, so an existing variable changes its text as soon as they
        // change. Both systems are set within the loop because each case leaves the conventional
        // one behind for the next.
        QVXVariable::SetDisplayUnits(1, 4, 2);
        EXPECT_EQ(variable.GetUnitsText(), c.SI);
        QVXVariable::SetDisplayUnits(0, 4, 2);
        EXPECT_EQ(variable.GetUnitsText(), c.conventional);
    }

    const QVXVariable temperature = VariableWithId(164);
    const QVXVariable speed = VariableWithId(1072);
    QVXVariable::SetDisplayUnits(1, 4, 2);
    EXPECT_EQ(temperature.GetUnitsText(), "C");
    EXPECT_EQ(speed.GetUnitsText(), "KPH");
    // Only the speed and temperature systems change here; the unit system stays SI, so the new
    // texts cannot come from it.
    QVXVariable::SetDisplayUnits(1, 5, 3);
    EXPECT_EQ(temperature.GetUnitsText(), "F");
    EXPECT_EQ(speed.GetUnitsText(), "MPH");
}

TEST_F(QVXVariableUnits, DisplayUnitsConvertToAndFromTheStoredSystems)
{
    const QVXVariable resistance = VariableWithId(80);
    const QVXVariable temperature = VariableWithId(164);
    const QVXVariable speed = VariableWithId(1072);

    // The initial settings are the stored systems.
    EXPECT_EQ(resistance.FromDisplayUnits(10.0), 10.0);
    EXPECT_EQ(temperature.ToDisplayUnits(37.0), 37.0);
    EXPECT_EQ(speed.FromDisplayUnits(8.0), 8.0);

    // Conventional units, mph and Fahrenheit are now displayed while values stay stored in SI,
    // km/h and Celsius. A resistance entered as 10.0 is therefore stored as 10.0 x 0.098 = 0.98,
    // and ToDisplayUnits goes the other way.
    QVXVariable::SetDisplayUnits(0, 5, 3);
    EXPECT_DOUBLE_EQ(resistance.FromDisplayUnits(10.0), 0.98);
    EXPECT_DOUBLE_EQ(resistance.ToDisplayUnits(0.98), 10.0);
    EXPECT_NEAR(temperature.FromDisplayUnits(212.0), 100.0, 1e-12);
    EXPECT_DOUBLE_EQ(temperature.ToDisplayUnits(100.0), 212.0);
    EXPECT_DOUBLE_EQ(speed.FromDisplayUnits(10.0), 16.09344);
    EXPECT_DOUBLE_EQ(speed.ToDisplayUnits(16.09344), 10.0);
    // Temperature and speed ignore the unit system, the others the speed
    // and temperature systems.
    QVXVariable::SetDisplayUnits(0, 4, 2);
    EXPECT_EQ(temperature.FromDisplayUnits(37.0), 37.0);
    EXPECT_EQ(speed.ToDisplayUnits(8.0), 8.0);
    EXPECT_DOUBLE_EQ(resistance.ToDisplayUnits(0.98), 10.0);
}
