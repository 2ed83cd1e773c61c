/*
 * Tests the value types for weight, height, pressure and age, each a number with a unit code. Set
 * stores both, and ConvertTo rewrites the number for a new unit. Tables of hand-worked conversions
 * run through one shared template, and the tests after them cover missing units, zero values and
 * unknown units. The types differ in those cases: pressure has its own code for no unit and treats
 * unknown units as mmHg, while age rounds its results. Unknown units are reported as messages,
 * which the tests capture and compare.
 */
#include "QVXAge.h"
#include "QVXHeight.h"
#include "QVXPressure.h"
#include "QVXWeight.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The tables fill this by position, so the order of the fields is part of every row.
struct ConversionCase
{
    int fromUnit;
    float from;
    int toUnit;
    float expected; // worked out by hand from the stored factors
};

// Single-precision factors and one or two float operations: a few parts in
// ten million, far below the gap between the stored and textbook factors.
void ExpectClose(float actual, float expected, const ConversionCase& conversion)
{
    // The tolerance grows with the expected value: for 28.349377 it is about 0.0000085, while the
    // textbook 28.349523 lies 0.000146 away. An expected 0 has no tolerance and must be met
    // exactly.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 3e-7)
        << conversion.from << " in unit " << conversion.fromUnit << " to unit " << conversion.toUnit;
}

// Works for any type with Set, ConvertTo, value and unit. The unit is checked as well as the
// value, since a refused conversion could leave either behind.
template <typename Quantity> void CheckConversions(const std::vector<ConversionCase>& cases)
{
    // Created before the loop so that it covers every row; one report of an invalid unit anywhere
    // in the table fails the test at the end.
    QVXCapturedReports reports;
    for (const ConversionCase& conversion : cases)
    {
        // New for each row, so no unit or rounding carries over from the row before.
        Quantity quantity;
        quantity.Set(conversion.from, conversion.fromUnit);
        quantity.ConvertTo(conversion.toUnit);
        ExpectClose(quantity.value, conversion.expected, conversion);
        EXPECT_EQ(quantity.unit, conversion.toUnit);
    }
    EXPECT_TRUE(reports.Messages().empty());
}
} // namespace

TEST(QVXWeight, ConvertsWithStoredFactors)
{
    CheckConversions<QVXWeight>({
        {QVXWeight::Kilogram, 70.0f, QVXWeight::Pound, 154.32438f},
        {QVXWeight::Pound, 154.32438f, QVXWeight::Kilogram, 70.0f},
        {QVXWeight::Stone, 1.0f, QVXWeight::Gram, 6350.2603f},
        {QVXWeight::Gram, 6350.2603f, QVXWeight::Stone, 1.0f},
        {QVXWeight::Pound, 1.0f, QVXWeight::Ounce, 16.0f},
        {QVXWeight::Ounce, 32.0f, QVXWeight::Pound, 2.0f},
        {QVXWeight::Kilogram, 1.0f, QVXWeight::Ounce, 35.274143f},
        {QVXWeight::Ounce, 35.274143f, QVXWeight::Kilogram, 1.0f},
        // 1 / 0.035274144 and 1 / 0.002204634: the stored factors, not 28.349523 g and 453.59237 g.
        {QVXWeight::Ounce, 1.0f, QVXWeight::Gram, 28.349377f},
        {QVXWeight::Pound, 1.0f, QVXWeight::Gram, 453.59003f},
        {QVXWeight::Gram, 1000.0f, QVXWeight::Ounce, 35.274144f},
        {QVXWeight::Gram, 1000.0f, QVXWeight::Pound, 2.204634f},
        {QVXWeight::Gram, 2500.0f, QVXWeight::Kilogram, 2.5f},
        {QVXWeight::Kilogram, 2.5f, QVXWeight::Gram, 2500.0f},
        {QVXWeight::Stone, 1.0f, QVXWeight::Ounce, 224.0f},
        {QVXWeight::Ounce, 448.0f, QVXWeight::Stone, 2.0f},
        {QVXWeight::Stone, 2.0f, QVXWeight::Pound, 28.0f},
        {QVXWeight::Pound, 28.0f, QVXWeight::Stone, 2.0f},
        {QVXWeight::Stone, 2.0f, QVXWeight::Kilogram, 12.7005206f},
        {QVXWeight::Kilogram, 12.7005206f, QVXWeight::Stone, 2.0f},
    });
}

TEST(QVXHeight, ConvertsWithStoredFactors)
{
    CheckConversions<QVXHeight>({
        {QVXHeight::Centimetre, 170.0f, QVXHeight::Inch, 66.929136f},
        {QVXHeight::Metre, 1.0f, QVXHeight::Inch, 39.37f},
        {QVXHeight::Foot, 1.0f, QVXHeight::Inch, 12.0f},
        {QVXHeight::Inch, 18.0f, QVXHeight::Foot, 1.5f},
        {QVXHeight::Metre, 2.0f, QVXHeight::Foot, 6.56168f},
        {QVXHeight::Centimetre, 200.0f, QVXHeight::Foot, 6.56168f},
        // Metres from inches multiply by 0.0254 rather than divide by 39.37.
        {QVXHeight::Inch, 100.0f, QVXHeight::Metre, 2.54f},
        {QVXHeight::Foot, 10.0f, QVXHeight::Metre, 3.048f},
        {QVXHeight::Centimetre, 150.0f, QVXHeight::Metre, 1.5f},
        {QVXHeight::Inch, 10.0f, QVXHeight::Centimetre, 25.4f},
        {QVXHeight::Foot, 6.0f, QVXHeight::Centimetre, 182.88f},
        {QVXHeight::Metre, 1.75f, QVXHeight::Centimetre, 175.0f},
    });
}

// Any pair without mmHg takes two steps: 1 kPa is first 7.501875 mmHg, and times 1.36 that is
// 10.20255 cmH2O. Torr and mmHg are equal, so 1.36 cmH2O is 1 Torr.
TEST(QVXPressure, ConvertsThroughMmHgWithStoredFactors)
{
    CheckConversions<QVXPressure>({
        {QVXPressure::KPa, 1.0f, QVXPressure::MmHg, 7.501875f},
        {QVXPressure::MmHg, 760.0f, QVXPressure::KPa, 101.308f},
        {QVXPressure::Torr, 760.0f, QVXPressure::MmHg, 760.0f},
        {QVXPressure::MmHg, 760.0f, QVXPressure::Torr, 760.0f},
        {QVXPressure::CmH2O, 13.6f, QVXPressure::MmHg, 10.0f},
        {QVXPressure::MmHg, 10.0f, QVXPressure::CmH2O, 13.6f},
        {QVXPressure::HPa, 10.0f, QVXPressure::MmHg, 7.501876f},
        {QVXPressure::MmHg, 10.0f, QVXPressure::HPa, 13.33f},
        {QVXPressure::InHg, 3.937f, QVXPressure::MmHg, 100.0f},
        {QVXPressure::MmHg, 100.0f, QVXPressure::InHg, 3.937f},
        {QVXPressure::InH2O, 5.3543305f, QVXPressure::MmHg, 10.0f},
        {QVXPressure::MmHg, 10.0f, QVXPressure::InH2O, 5.3543305f},
        // Two steps, through 7.501875 mmHg.
        {QVXPressure::KPa, 1.0f, QVXPressure::CmH2O, 10.20255f},
        {QVXPressure::KPa, 1.0f, QVXPressure::HPa, 9.999999375f},
        {QVXPressure::CmH2O, 1.36f, QVXPressure::Torr, 1.0f},
    });
}

// A year counts 365.4 days and a month a twelfth of that, 30.45. Smaller results are rounded to
// the nearest whole number, so 46 days / 30.45 = 1.51 gives 2 months. Half a year from 6 months
// ends up as 0.
TEST(QVXAge, ConvertsAndRoundsToWholeNumbers)
{
    CheckConversions<QVXAge>({
        {QVXAge::Years, 30.0f, QVXAge::Days, 10962.0f},
        // Above 1000 the fraction stays (3 x 365.4).
        {QVXAge::Years, 3.0f, QVXAge::Days, 1096.2f},
        {QVXAge::Months, 6.0f, QVXAge::Years, 0.0f},
        // 2.5 scaled by 10000 and 0.0001 in single precision is just below 2.5.
        {QVXAge::Months, 30.0f, QVXAge::Years, 2.0f},
        {QVXAge::Months, 42.0f, QVXAge::Years, 3.0f}, // 3.5 likewise
        {QVXAge::Months, 44.0f, QVXAge::Years, 4.0f}, // 3.67
        {QVXAge::Years, 2.0f, QVXAge::Months, 24.0f},
        {QVXAge::Days, 400.0f, QVXAge::Years, 1.0f},  // 1.095
        {QVXAge::Days, 100.0f, QVXAge::Months, 3.0f}, // 3.28
        {QVXAge::Days, 46.0f, QVXAge::Months, 2.0f},  // 1.51
        {QVXAge::Months, 1.0f, QVXAge::Days, 30.0f},  // 30.45
        {QVXAge::Months, 2.0f, QVXAge::Days, 61.0f},  // 60.9
        {QVXAge::Months, 40.0f, QVXAge::Days, 1218.0f},
    });
}

// A Set with the code for no unit changes the number and leaves the unit alone, whereas Clear
// resets both.
TEST(QVXUnitValues, ClearAndSetKeepTheUnitWhenNoneIsGiven)
{
    QVXWeight weight;
    EXPECT_EQ(weight.unit, 0);
    EXPECT_EQ(weight.value, 0.0f);
    weight.Set(70.0f, QVXWeight::Kilogram);
    // 0 is the code for no unit here, so the kilograms from the line before remain.
    weight.Set(71.5f, 0);
    EXPECT_EQ(weight.unit, QVXWeight::Kilogram);
    EXPECT_EQ(weight.value, 71.5f);
    weight.Clear();
    EXPECT_EQ(weight.unit, 0);
    EXPECT_EQ(weight.value, 0.0f);

    QVXHeight height;
    height.Set(170.0f, QVXHeight::Centimetre);
    height.Set(172.0f, 0);
    EXPECT_EQ(height.unit, QVXHeight::Centimetre);
    EXPECT_EQ(height.value, 172.0f);

    QVXAge age;
    const float years = 40.0f;
    age.Set(years, QVXAge::Years);
    age.Set(41.0f, 0);
    EXPECT_EQ(age.unit, QVXAge::Years);
    EXPECT_EQ(age.value, 41.0f);

    // For pressures 0 is mmHg; the code for no unit is 7.
    QVXPressure pressure;
    // A new pressure starts at 7, since 0 would already mean mmHg.
    EXPECT_EQ(pressure.unit, 7);
    pressure.Set(29.9f, QVXPressure::InHg);
    // Code 0 must replace the inches of mercury here; were it read as no unit, the old unit would
    // stay.
    pressure.Set(760.0f, QVXPressure::MmHg);
    EXPECT_EQ(pressure.unit, QVXPressure::MmHg);
    pressure.Set(750.0f, 7);
    EXPECT_EQ(pressure.unit, QVXPressure::MmHg);
    EXPECT_EQ(pressure.value, 750.0f);
}

// After converting a zero weight, height or pressure the unit is still the old one, so code that
// goes on to use the result must not assume the unit it asked for.
TEST(QVXUnitValues, ZeroValues)
{
    // A weight, height or pressure of 0 keeps its unit; an age of 0 takes the new one.
    QVXWeight weight;
    weight.Set(0.0f, QVXWeight::Kilogram);
    weight.ConvertTo(QVXWeight::Pound);
    EXPECT_EQ(weight.unit, QVXWeight::Kilogram);
    EXPECT_EQ(weight.value, 0.0f);

    QVXHeight height;
    height.Set(0.0f, QVXHeight::Centimetre);
    height.ConvertTo(QVXHeight::Inch);
    EXPECT_EQ(height.unit, QVXHeight::Centimetre);

    QVXPressure pressure;
    pressure.Set(0.0f, QVXPressure::KPa);
    pressure.ConvertTo(QVXPressure::MmHg);
    EXPECT_EQ(pressure.unit, QVXPressure::KPa);

    QVXAge age;
    const float none = 0.0f;
    age.Set(none, QVXAge::Years);
    // Unlike the three above, the age changes its unit although its value is 0.
    age.ConvertTo(QVXAge::Months);
    EXPECT_EQ(age.unit, QVXAge::Months);
    EXPECT_EQ(age.value, 0.0f);
}

// For weight, height and age an unknown unit on either side means one report, an unchanged number
// and the new unit code all the same. After such a call the number no longer matches its unit.
TEST(QVXUnitValues, UnknownUnitsAreReportedAndTheUnitTaken)
{
    QVXCapturedReports reports;

    QVXWeight weight;
    weight.Set(70.0f, QVXWeight::Kilogram);
    weight.ConvertTo(9);
    EXPECT_EQ(weight.value, 70.0f);
    EXPECT_EQ(weight.unit, 9);
    // The unknown current unit is named next, and the value still not converted.
    weight.ConvertTo(QVXWeight::Pound);
    EXPECT_EQ(weight.value, 70.0f);
    EXPECT_EQ(weight.unit, QVXWeight::Pound);

    QVXHeight height;
    height.Set(170.0f, QVXHeight::Centimetre);
    height.ConvertTo(-1);
    EXPECT_EQ(height.value, 170.0f);
    EXPECT_EQ(height.unit, -1);

    QVXAge age;
    const float years = 40.0f;
    age.Set(years, QVXAge::Years);
    age.ConvertTo(4);
    EXPECT_EQ(age.value, 40.0f);
    EXPECT_EQ(age.unit, 4);

    // Only the new unit is named when both are unknown.
    QVXWeight unitless;
    // On a new weight this leaves the unit at 0, so neither side of the conversion is known.
    unitless.Set(5.0f, 0);
    unitless.ConvertTo(6);
    EXPECT_EQ(unitless.unit, 6);

    // Compares order and number as well: five failed conversions, five messages.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{
                                      "Invalid weight unit: 9.",
                                      "Invalid weight unit: 9.",
                                      "Invalid height unit: -1.",
                                      "Invalid age unit: 4.",
                                      "Invalid weight unit: 6.",
                                  }));
}

// Pressure does convert when a unit is unknown, because each conversion passes through mmHg and an
// unknown unit is treated as that step itself.
TEST(QVXPressure, UnknownUnitsAreTakenAsMmHg)
{
    QVXCapturedReports reports;

    // A cleared pressure given a value but no unit converts as if in mmHg.
    QVXPressure pressure;
    pressure.Set(760.0f, 7);
    EXPECT_EQ(pressure.unit, 7);
    // 760 is read as mmHg and becomes 101.308 kPa, with the missing unit 7 reported.
    pressure.ConvertTo(QVXPressure::KPa);
    EXPECT_NEAR(pressure.value, 101.308f, 101.308f * 3e-7);
    EXPECT_EQ(pressure.unit, QVXPressure::KPa);

    // An unknown new unit leaves the value in mmHg.
    pressure.Set(1.0f, QVXPressure::KPa);
    // The known half of the conversion is still done: 1 kPa becomes 7.501875, but the unit is set
    // to 9 and not to mmHg.
    pressure.ConvertTo(9);
    EXPECT_NEAR(pressure.value, 7.501875f, 7.501875f * 3e-7);
    EXPECT_EQ(pressure.unit, 9);

    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{
                                      "Invalid pressure unit: 7.",
                                      "Invalid pressure unit: 9.",
                                  }));
}
