/*
 * Checks how a gas mix turns temperature, pressure and humidity into a water-vapour fraction, a
 * mean molar mass, a density term and a flow correction factor picked by an integer type. The
 * setters only store their values; reading a fraction, the molar mass or the factor first brings
 * the mix up to date, which thins the dry gases by the vapour. The text shows the fractions as
 * they stand, without that update. Dilution works on the fractions already held, so the order of
 * settings and readings within a test is part of what it checks.
 */
#include "QVXFlowCorr.h"

#include "testing/QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Expected values are worked by hand from the mix, the environment and the
// water-vapour pressure 47.07 * 10^(6.36 (T - 37) / (T + 232)) * RH / 100,
// rounded to the digits written.
namespace
{
// The hand values carry seven decimals, so their own rounding is at most 5e-8; this leaves ten
// times that.
constexpr double HAND_TOLERANCE = 5e-7;

using Messages = std::vector<std::string>;

// Leaves the gas fractions as they are until the next reading, so a test can look at the mix both
// before and after the vapour is worked in.
void SetEnvironment(QVXFlowCorr& mix, double celsius, double mmHg, double humidityPercent)
{
    mix.SetTemperature(celsius);
    mix.SetPressure(mmHg);
    mix.SetHumidity(humidityPercent);
}

// The type stays selected on the mix afterwards and shows up as the last field of its text.
double FactorOfType(QVXFlowCorr& mix, int correctionType)
{
    mix.SetCorrectionType(correctionType);
    return mix.GetCorrectionFactor();
}
} // namespace

TEST(QVXFlowCorr, FreshMixIsDryRoomAirWithNeutralTerms)
{
    QVXFlowCorr mix;
    // The order is O2, CO2, N2, Ar, H2O, then temperature, pressure, humidity and correction type.
    // The four dry fractions add up to 1.
    EXPECT_EQ(mix.GetText(), " 0.20946, 0.00033, 0.78084, 0.00937, 0.00000,  0.00,   0.00,   0.00, 0");

    // 0.20946 * 31.9988 + 0.00033 * 44.0095 + 0.78084 * 28.01348 + 0.00937 * 39.948
    EXPECT_NEAR(mix.GetMeanMolarMass(), 28.96535, 5e-6);
    EXPECT_DOUBLE_EQ(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0); // no pressure
    EXPECT_DOUBLE_EQ(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.20946);
    // The text shows 0.00 degrees, but a temperature that was never set does not count as 0 °C:
    // that would give sqrt(28.96535 / 273.15), about 0.3256.
    EXPECT_DOUBLE_EQ(mix.GetDensityTerm(), 1.0); // no absolute temperature yet
    EXPECT_DOUBLE_EQ(mix.GetCorrectionFactor(), 1.0);
}

TEST(QVXFlowCorr, RoomAirAtTheReferenceEnvironment)
{
    QVXFlowCorr mix;
    SetEnvironment(mix, 23.0, 740.0, 26.0);

    // Ps = 21.0653030, Pw = 0.26 Ps = 5.4769790, H2O = Pw / 740
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0074013, 5e-8);
    // The dry gases give way to the vapour: 0.20946 * (1 - 0.0074013)
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.2079097, HAND_TOLERANCE);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_N2), 0.7750608, HAND_TOLERANCE);
    // Vapour is lighter than the dry mix, so the mean falls: 28.96535 - 0.0074013 * (28.96535 -
    // 18.01528).
    EXPECT_NEAR(mix.GetMeanMolarMass(), 28.8843053, HAND_TOLERANCE);
    EXPECT_NEAR(mix.GetDensityTerm(), 0.3123022, HAND_TOLERANCE); // sqrt(28.8843053 / 296.15)

    // Types 1 and 2 depend on the pressure alone, through 740 - 47.07 = 692.93. Types 3 to 5 also
    // use the vapour pressures or the temperature. Numbers without a conversion, here 6 and -1,
    // give 1.0 just as type 0 does.
    const struct
    {
        int correctionType;
        double expected;
    } cases[] = {
        {0, 1.0},       {1, 0.8029502}, // 692.93 / 862.98
        {2, 1.2454072},                 // 862.98 / 692.93
        {3, 1.0216825},                 // (740 - Pw) / (740 - Ps)
        {4, 1.1101358},                 // 310.15 / 296.15 * (740 - Pw) / 692.93
        {5, 0.8914178},                 // 273.15 / 296.15 * (740 - Pw) / 760
        {6, 1.0},       {-1, 1.0},
    };
    for (const auto& test : cases)
        EXPECT_NEAR(FactorOfType(mix, test.correctionType), test.expected, HAND_TOLERANCE)
            << "type " << test.correctionType;
}

TEST(QVXFlowCorr, PureOxygenDryAndHalfHumid)
{
    QVXFlowCorr mix;
    // Nothing is read until all four fractions are set. After this first call they add up to
    // 1.79054, which a reading in between would take into the molar mass.
    mix.SetGasFraction(QVXFlowCorr::GAS_O2, 1.0);
    mix.SetGasFraction(QVXFlowCorr::GAS_CO2, 0.0);
    mix.SetGasFraction(QVXFlowCorr::GAS_N2, 0.0);
    mix.SetGasFraction(QVXFlowCorr::GAS_AR, 0.0);
    SetEnvironment(mix, 20.0, 760.0, 0.0);

    EXPECT_NEAR(mix.GetMeanMolarMass(), 31.9988, 1e-12);
    EXPECT_NEAR(mix.GetDensityTerm(), 0.3303862, HAND_TOLERANCE); // sqrt(31.9988 / 293.15)
    // At 0 % humidity Pw is 0, so the numerator is the whole pressure, while Ps still follows from
    // the 20 °C.
    EXPECT_NEAR(FactorOfType(mix, 3), 1.0236056, HAND_TOLERANCE); // 760 / (760 - 17.5265558)
    EXPECT_NEAR(FactorOfType(mix, 4), 1.1278428, HAND_TOLERANCE); // 310.15 / 293.15 * 760 / 712.93
    EXPECT_NEAR(FactorOfType(mix, 5), 0.9317755, HAND_TOLERANCE); // 273.15 / 293.15

    // Pw = 8.7632779 mmHg, so 1.1530629 % of the gas is vapour.
    mix.SetHumidity(50.0);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0115306, 5e-8);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.9884694, HAND_TOLERANCE);
    // 0.9884694 * 31.9988 + 0.0115306 * 18.01528
    EXPECT_NEAR(mix.GetMeanMolarMass(), 31.8375612, HAND_TOLERANCE);
    // (760 - 8.7632779) / (760 - 17.5265558), so half the humidity takes away about half of the
    // earlier excess over 1.
    EXPECT_NEAR(FactorOfType(mix, 3), 1.0118028, HAND_TOLERANCE);
}

TEST(QVXFlowCorr, CarbonDioxideMixAtBodyConditions)
{
    // 95 % O2 and 5 % CO2, saturated at 37 °C, where Ps = Pw = 47.07 mmHg.
    QVXFlowCorr mix;
    mix.SetGasFraction(QVXFlowCorr::GAS_O2, 0.95);
    mix.SetGasFraction(QVXFlowCorr::GAS_CO2, 0.05);
    mix.SetGasFraction(QVXFlowCorr::GAS_N2, 0.0);
    mix.SetGasFraction(QVXFlowCorr::GAS_AR, 0.0);
    SetEnvironment(mix, 37.0, 750.0, 100.0);

    // At 37 °C the exponent in the vapour formula is 0, which makes Ps 47.07 without rounding.
    // That is why these values can be held to 1e-12.
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.06276, 1e-12); // 47.07 / 750
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_CO2), 0.046862, 1e-12);
    // 0.890378 * 31.9988 + 0.046862 * 44.0095 + 0.06276 * 18.01528
    EXPECT_NEAR(mix.GetMeanMolarMass(), 31.6840397, HAND_TOLERANCE);
    EXPECT_NEAR(mix.GetDensityTerm(), 0.3196203, HAND_TOLERANCE); // sqrt(31.6840397 / 310.15)

    // Saturation makes Pw equal to Ps, so type 3 divides 702.93 by itself. Type 4 does the same,
    // and its temperature ratio is 310.15 / 310.15.
    EXPECT_NEAR(FactorOfType(mix, 3), 1.0, 1e-12);
    EXPECT_NEAR(FactorOfType(mix, 4), 1.0, 1e-12);
    // Body to standard by the stored constant, 702.93 / 862.98, which sits a
    // little below the one from temperatures and pressures: 273.15 / 310.15 * 702.93 / 760.
    EXPECT_NEAR(FactorOfType(mix, 1), 0.8145380, HAND_TOLERANCE);
    EXPECT_NEAR(FactorOfType(mix, 5), 0.8145691, HAND_TOLERANCE);
    EXPECT_NEAR(FactorOfType(mix, 2), 1.2276898, HAND_TOLERANCE); // 862.98 / 702.93
}

TEST(QVXFlowCorr, ExpiredMixAndItsReload)
{
    QVXFlowCorr mix;
    mix.SetStandardGasMix(true);
    EXPECT_EQ(mix.GetText(), " 0.16000, 0.04100, 0.78949, 0.00951, 0.00000,  0.00,   0.00,   0.00, 0");
    // 0.16 * 31.9988 + 0.041 * 44.0095 + 0.78949 * 28.01348 + 0.00951 * 39.948
    EXPECT_NEAR(mix.GetMeanMolarMass(), 29.4204653, HAND_TOLERANCE);

    SetEnvironment(mix, 37.0, 760.0, 100.0);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0619342, HAND_TOLERANCE); // 47.07 / 760

    // Reloading puts back the dry mix with no vapour; the next recompute
    // dilutes it afresh.
    mix.SetStandardGasMix(true);
    // The environment survives the reload. The vapour fraction must go back to 0 with the dry
    // gases: if the old 0.0619342 were kept, the next reading would find no difference to dilute
    // by and O2 would stay at 0.16.
    EXPECT_EQ(mix.GetText(), " 0.16000, 0.04100, 0.78949, 0.00951, 0.00000, 37.00, 760.00, 100.00, 0");
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.1500905, HAND_TOLERANCE); // 0.16 * (1 - 0.0619342)
}

TEST(QVXFlowCorr, HumidityChangeDilutesByTheDifference)
{
    QVXFlowCorr mix;
    SetEnvironment(mix, 23.0, 740.0, 26.0);
    // This reading is also part of the setup, since it makes the mix dilute at 26 % first. Without
    // it the O2 would go from dry to 80 % in one step and end at 0.20946 * (1 - 0.0227733) =
    // 0.2046899, outside the tolerance of the value expected below.
    ASSERT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.2079097, HAND_TOLERANCE);

    // 80 %: H2O = 0.8 * 21.0653030 / 740 = 0.0227733; the O2 already diluted
    // by 0.0074013 gives way by the difference only: 0.2079097 * (1 - 0.0153720).
    mix.SetHumidity(80.0);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0227733, HAND_TOLERANCE);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_O2), 0.2047137, HAND_TOLERANCE);
    EXPECT_NEAR(mix.GetMeanMolarMass(), 28.7192765, HAND_TOLERANCE);

    // A warmer room at the same humidity: 30 °C, 80 % gives Ps = 31.8288197.
    mix.SetTemperature(30.0);
    EXPECT_NEAR(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0344095, HAND_TOLERANCE); // 0.8 Ps / 740
    EXPECT_NEAR(mix.GetDensityTerm(), 0.3071499, HAND_TOLERANCE); // sqrt(mean molar mass / 303.15)

    // Nothing changed: the same values, no further dilution.
    const double oxygen = mix.GetGasFraction(QVXFlowCorr::GAS_O2);
    // Compared exactly: with the vapour unchanged the difference is 0, and repeated readings must
    // not let the fractions creep.
    EXPECT_EQ(mix.GetGasFraction(QVXFlowCorr::GAS_O2), oxygen);
}

TEST(QVXFlowCorr, FactorsOutsideTheirRangeStayNeutral)
{
    // Types 2 and 4 divide by the pressure less 47.07, type 3 by the pressure less Ps, and types 4
    // and 5 by the absolute temperature. A divisor of zero or less gives 1.0 in these rows. Type 1
    // has the pressure difference on top, so 47.07 mmHg gives 0 / 862.98 = 0.
    const struct
    {
        double celsius;
        double mmHg;
        double humidityPercent;
        int correctionType;
        double expected;
    } cases[] = {
        {23.0, 47.07, 0.0, 2, 1.0}, // no room below the body vapour pressure
        {23.0, 47.07, 0.0, 1, 0.0}, // type 1 has no guard
        {23.0, 47.07, 0.0, 4, 1.0},
        {23.0, 20.0, 50.0, 3, 1.0},    // pressure below the saturated vapour pressure
        {37.0, 47.07, 100.0, 3, 1.0},  // equal to it
        {-273.15, 760.0, 0.0, 4, 1.0}, // no absolute temperature
        {-273.15, 760.0, 0.0, 5, 1.0},
    };
    for (const auto& test : cases)
    {
        // A new mix for each row, because dilution left by one environment would carry over into
        // the next.
        QVXFlowCorr mix;
        SetEnvironment(mix, test.celsius, test.mmHg, test.humidityPercent);
        EXPECT_NEAR(FactorOfType(mix, test.correctionType), test.expected, 1e-12)
            << "type " << test.correctionType << " at " << test.mmHg << " mmHg, " << test.celsius << " °C";
    }
}

TEST(QVXFlowCorr, DensityTermStaysNeutralBelowAbsoluteZero)
{
    QVXFlowCorr mix;
    // This is -26.85 K, where the quotient under the root would be negative and the root not a
    // number.
    SetEnvironment(mix, -300.0, 760.0, 0.0);
    EXPECT_DOUBLE_EQ(mix.GetDensityTerm(), 1.0);
}

TEST(QVXFlowCorr, WaterVapourIsNeverSetDirectly)
{
    QVXFlowCorr mix;
    const std::string before = mix.GetText();
    {
        // The block ends this capture before the second one is made, so each list holds only its
        // own messages.
        QVXCapturedReports reports;
        mix.SetGasFraction(QVXFlowCorr::GAS_H2O, 0.5);
        mix.SetGasFraction(5, 0.5);
        mix.SetGasFraction(-1, 0.5);
        EXPECT_EQ(reports.Messages(), (Messages{"Cannot set water vapor fraction!", "Invalid gas type: 5.",
                                                "Invalid gas type: -1."}));
    }
    EXPECT_EQ(mix.GetText(), before);
    EXPECT_DOUBLE_EQ(mix.GetGasFraction(QVXFlowCorr::GAS_H2O), 0.0);

    QVXCapturedReports reports;
    // 0.0 is also a valid fraction, so only the message tells a wrong gas type from an absent gas.
    EXPECT_DOUBLE_EQ(mix.GetGasFraction(7), 0.0);
    EXPECT_EQ(reports.Messages(), (Messages{"Invalid gas type: 7."}));
}

TEST(QVXFlowCorr, TextShowsTheMixAsItStands)
{
    QVXFlowCorr mix;
    SetEnvironment(mix, 23.0, 740.0, 26.0);
    mix.SetCorrectionType(4);
    // Not recomputed yet: still dry.
    EXPECT_EQ(mix.GetText(), " 0.20946, 0.00033, 0.78084, 0.00937, 0.00000, 23.00, 740.00,  26.00, 4");

    // Called for its side effect: it works the vapour into the fractions, so the value it returns
    // is not needed.
    mix.GetCorrectionFactor();
    EXPECT_EQ(mix.GetText(), " 0.20791, 0.00033, 0.77506, 0.00930, 0.00740, 23.00, 740.00,  26.00, 4");
    EXPECT_EQ(mix.FormatMix(), mix.GetText());
}
