#include "QVXAnalyzerSimulator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QVXAnalyzerSimulatorTest, ScenarioVolumesAreTheIntegralsOfTheirFlows)
{
    using Kind = QVXAnalyzerScenario::Kind;
    for (Kind kind : {Kind::TidalBreathing, Kind::ForcedExpiration, Kind::GasExchangeBreath})
    {
        const QVXAnalyzerScenario scenario(kind);
        const double step = 0.0001;
        double volume = 0.0;
        for (double t = 0.0; t < 6.0; t += step)
        {
            volume += step * (scenario.At(t).flowLps + scenario.At(t + step).flowLps) / 2.0;
            ASSERT_NEAR(volume, scenario.At(t + step).volumeL, 1e-4) << int(kind) << " at " << t;
        }
    }
    // The forced expiration's whole volume in closed form.
    const QVXAnalyzerScenario forced(Kind::ForcedExpiration);
    EXPECT_NEAR(forced.At(60.0).volumeL,
                QVXAnalyzerScenario::PEAK_FLOW *
                    (QVXAnalyzerScenario::RISE_TIME / 2 + QVXAnalyzerScenario::DECAY_TIME_CONSTANT),
                1e-9);
    EXPECT_DOUBLE_EQ(forced.At(QVXAnalyzerScenario::PEAK_TIME).flowLps, QVXAnalyzerScenario::PEAK_FLOW);
}

TEST(QVXAnalyzerSimulatorTest, GasBreathCarriesAlveolarGasOnlyWhileBreathingOut)
{
    const QVXAnalyzerScenario gas(QVXAnalyzerScenario::Kind::GasExchangeBreath);
    EXPECT_DOUBLE_EQ(gas.At(1.5).o2Pct, QVXAnalyzerScenario::END_TIDAL_O2);
    EXPECT_DOUBLE_EQ(gas.At(1.5).co2Pct, QVXAnalyzerScenario::END_TIDAL_CO2);
    EXPECT_DOUBLE_EQ(gas.At(3.0).o2Pct, QVXAnalyzerScenario::ROOM_O2);
    EXPECT_GT(gas.At(1.5).flowLps, 0.0);
    EXPECT_LT(gas.At(3.0).flowLps, 0.0);
}

TEST(QVXAnalyzerSimulatorTest, VoltsMapOntoSixteenBitCountsAcrossTheRange)
{
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(-10.0), 0);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(10.0), 65535);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(12.0), 65535);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(0.0), 32768);
}
