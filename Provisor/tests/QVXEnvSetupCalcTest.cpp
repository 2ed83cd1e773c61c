/*
 * Checks the arithmetic behind the environmental set-up page: the decimals shown, the conversion
 * of room units and the span of the sliders. The functions are static and keep no state, so each
 * test compares plain numbers.
 */
#include "QVXEnvSetupCalc.h"

#include "QVXPressure.h"

#include <gtest/gtest.h>

TEST(QVXEnvSetupCalcTest, ShownValuesTakeFewerDecimalsAsTheyGrow)
{
    // The steps lie at magnitudes of 10, 100 and 1000, and the sign does not count: -10.0 already
    // takes 2 decimals.
    const std::pair<double, int> cases[] = {{1000.0, 0}, {-1200.0, 0}, {999.9, 1}, {100.0, 1},
                                            {99.9, 2},   {-10.0, 2},   {9.99, 3},  {0.0, 3}};
    for (const auto& [value, decimals] : cases)
        EXPECT_EQ(QVXEnvSetupCalc::AutoDecimals(value), decimals) << value;
}

TEST(QVXEnvSetupCalcTest, RoomUnitsConvertBothWays)
{
    // 73.4 F is stored as 23.000 C (the settings keep three decimals, cut).
    const double celsius = QVXEnvSetupCalc::ToCelsius(73.4, QVXEnvSetupCalc::FAHRENHEIT);
    // The cast cuts, so a result a hair under 23 would give 22999 and fail.
    EXPECT_EQ(int(celsius * 1000), 23000);
    EXPECT_NEAR(QVXEnvSetupCalc::FromCelsius(23.0, QVXEnvSetupCalc::FAHRENHEIT), 73.4, 1e-9);
    EXPECT_EQ(QVXEnvSetupCalc::ToCelsius(23.0, QVXEnvSetupCalc::CELSIUS), 23.0);
    // The class library's factors, both ways.
    EXPECT_NEAR(QVXEnvSetupCalc::FromMmHg(760.0, QVXPressure::KPa), 101.3, 0.05);
    EXPECT_NEAR(QVXEnvSetupCalc::ToMmHg(QVXEnvSetupCalc::FromMmHg(760.0, QVXPressure::KPa), QVXPressure::KPa),
                760.0, 0.01);
    EXPECT_NEAR(QVXEnvSetupCalc::ToMmHg(740.0, QVXPressure::MmHg), 740.0, 1e-4);
}

TEST(QVXEnvSetupCalcTest, SlidersSpanTheReadingsWhereTheLimitsAreReached)
{
    SETUP_LIMITS humidityGain{28.0, 65.0};
    // The highest gain gives the lowest end: 40 x 32.258 / 65 = 19.85 and 40 x 32.258 / 28 =
    // 46.08. A lower limit of 0 has no such quotient, so that range is invalid.
    const QVXEnvSetupCalc::Range humidity = QVXEnvSetupCalc::HumidityRange(40.0, 32.258, humidityGain);
    ASSERT_TRUE(humidity.valid);
    EXPECT_NEAR(humidity.min, 19.85, 0.005);
    EXPECT_NEAR(humidity.max, 46.08, 0.005);
    EXPECT_FALSE(QVXEnvSetupCalc::HumidityRange(40.0, 32.258, SETUP_LIMITS{0.0, 65.0}).valid);

    // 23 + 100 x -0.05 = 18 and 23 + 100 x 0.1 = 33. A gain of 0 leaves no span.
    const QVXEnvSetupCalc::Range temperature =
        QVXEnvSetupCalc::OffsetRange(23.0, 100.0, SETUP_LIMITS{-0.05, 0.1});
    ASSERT_TRUE(temperature.valid);
    EXPECT_NEAR(temperature.min, 18.0, 1e-9);
    EXPECT_NEAR(temperature.max, 33.0, 1e-9);
    EXPECT_FALSE(QVXEnvSetupCalc::OffsetRange(23.0, 0.0, SETUP_LIMITS{-0.05, 0.1}).valid);
}
