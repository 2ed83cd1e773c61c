/*
 * Checks the simulated analyzer against arithmetic done independently in the tests. Scenario
 * volumes are compared with a running integral of their own flows and with values worked out by
 * hand, and gas concentrations with the direction of flow. The conversions to counts and to
 * pneumotach volts are tried at their limits, and the volts are also read back through the inverse
 * calculation. Positive flow is expiration throughout, so a volume is the net amount breathed out
 * since time zero.
 */
#include "QVXAnalyzerSimulator.h"
#include "QVXChanModel.h"
#include "QVXSqrtTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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
            // Trapezoidal rule: the mean of the flows at both ends of the step, times the step.
            // Checking the running sum at each of the 60000 steps, not just at the end, catches
            // errors that would cancel over a breath.
            volume += step * (scenario.At(t).flowLps + scenario.At(t + step).flowLps) / 2.0;
            ASSERT_NEAR(volume, scenario.At(t + step).volumeL, 1e-4) << int(kind) << " at " << t;
        }
    }
    // The forced expiration's whole volume in closed form.
    const QVXAnalyzerScenario forced(Kind::ForcedExpiration);
    // The rise averages half the peak flow, which gives the first term; an exponential decay
    // encloses its starting flow times its time constant, which gives the second. At 60 s what is
    // left of the decay is below the tolerance.
    EXPECT_NEAR(forced.At(60.0).volumeL,
                QVXAnalyzerScenario::PEAK_FLOW *
                    (QVXAnalyzerScenario::RISE_TIME / 2 + QVXAnalyzerScenario::DECAY_TIME_CONSTANT),
                1e-9);
    EXPECT_DOUBLE_EQ(forced.At(QVXAnalyzerScenario::PEAK_TIME).flowLps, QVXAnalyzerScenario::PEAK_FLOW);
}

TEST(QVXAnalyzerSimulatorTest, SpirometryManoeuvresFollowTheirFlowsToTheirValuesOnPaper)
{
    using Scenario = QVXAnalyzerScenario;
    // The lowest value is that of the integrated volume, which starts at 0, so a manoeuvre that
    // never goes below its start has 0 there. The last value is the scenario's own volume at the
    // end time.
    struct Case
    {
        const char* name;
        Scenario scenario;
        double endTime;
        double lowest;
        double last;
    };
    const Case cases[] = {
        {"mvv", Scenario(Scenario::Kind::MaximalVentilation), 3.0 * Scenario::MVV_BREATH_PERIOD, 0.0, 0.0},
        {"svc", Scenario(Scenario::Kind::SlowVitalCapacity), Scenario::SvcEnd() + 1.0,
         Scenario::SVC_TIDAL_VOLUME - Scenario::SVC_INSPIRATORY_CAPACITY,
         Scenario::SVC_TIDAL_VOLUME - Scenario::SVC_INSPIRATORY_CAPACITY + Scenario::SVC_VITAL_CAPACITY},
        {"expiratory stroke", Scenario::SyringeStrokeAt(1.0), 7.0, -Scenario::SYRINGE_VOLUME, 0.0},
        {"inspiratory stroke", Scenario::SyringeStrokeAt(-0.25), 16.0, 0.0, 0.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const double step = 0.0001;
        double volume = 0.0;
        double lowest = 0.0;
        for (double t = 0.0; t < test.endTime; t += step)
        {
            volume += step * (test.scenario.At(t).flowLps + test.scenario.At(t + step).flowLps) / 2.0;
            ASSERT_NEAR(volume, test.scenario.At(t + step).volumeL, 1e-4) << t;
            lowest = std::min(lowest, volume);
        }
        // The integral carries the error of its steps, so it gets a wider tolerance than the
        // closed-form end volume below.
        EXPECT_NEAR(lowest, test.lowest, 1e-6);
        EXPECT_NEAR(test.scenario.At(test.endTime).volumeL, test.last, 1e-12);
    }
    // The last tidal peak is the end-expiratory level; the MVV breath peaks
    // at half a period; the inspiratory stroke draws
    // 3 L after filling with 3 L, emptying over 12 s.
    EXPECT_DOUBLE_EQ(Scenario(Scenario::Kind::SlowVitalCapacity).At(Scenario::SvcInspirationStart()).volumeL,
                     0.6);
    EXPECT_DOUBLE_EQ(Scenario(Scenario::Kind::MaximalVentilation).At(0.75).volumeL, 1.5);
    // The sign gives the direction and the size the mean flow: 3 s of filling, then 3 L at 0.25
    // L/s for 12 s, ending at 15 s.
    EXPECT_DOUBLE_EQ(Scenario::SyringeStrokeAt(-0.25).SyringeStrokeEnd(), 15.0);
    EXPECT_NEAR(Scenario::SyringeStrokeAt(-0.25).At(3.0).volumeL, 3.0, 1e-12);
    // At 1 L/s the 3 L stroke lasts from 3 s to 6 s, so 4.5 s is its middle. A half sine that
    // encloses 3 L in 3 s peaks at 3 * pi / (2 * 3), about 1.57 L/s.
    EXPECT_NEAR(Scenario::SyringeStrokeAt(1.0).At(4.5).flowLps, 3.0 * std::numbers::pi / 6.0, 1e-12);
    QVXAnalyzerScenario::Kind kind{};
    EXPECT_TRUE(QVXAnalyzerScenario::FromName("syringe", kind));
    EXPECT_EQ(kind, QVXAnalyzerScenario::Kind::SyringeStroke);
}

TEST(QVXAnalyzerSimulatorTest, GasBreathCarriesAlveolarGasOnlyWhileBreathingOut)
{
    // 1.5 s lies in the expiration and 3.0 s in the inspiration; the flow signs at the end confirm
    // it, so the gas values are known to belong to the right phase.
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
    // Zero volts falls between two counts: 10 / 20 * 65535 = 32767.5, rounded up.
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(0.0), 32768);
}

TEST(QVXAnalyzerSimulatorTest, PneumotachVoltsReadBackAsTheFlowThroughTheAnalyzersCalibration)
{
    // The analyzer's reading of one range's volts: signed root, the range's
    // gains, the flow-shape model, the gas correction by direction.
    QVXSqrtTable table;
    QVXChanModel shape;
    // The reading side takes its curve from the table and the simulator takes the default factors;
    // the round trip holds only if both describe the same flow shape.
    table.FillChanModel(shape);
    QVXAnalyzerSimulator::FlowCalibration calibration;
    calibration.shapeFactors = QVXSqrtTable::DefaultFactors();
    calibration.expiratoryCorrection = 1.08;
    calibration.inspiratoryCorrection = 0.97;
    auto read = [&](double volts, bool high)
    {
        // The root is taken of the magnitude and the sign put back, as the square root of negative
        // volts would be NaN.
        const double root = std::copysign(std::sqrt(std::fabs(volts)), volts);
        const double sqrtGain = high ? calibration.highSqrtGain : calibration.lowSqrtGain;
        const double flow = shape.XFromY(root * sqrtGain * calibration.rangeGain);
        // The direction is judged before the correction. Both factors are positive, so the sign
        // stays the same and the simulator can pick the same factor from the true flow: 1.08 for
        // 4.0, 0.97 for -6.0.
        return flow * (flow > 0.0 ? calibration.expiratoryCorrection : calibration.inspiratoryCorrection);
    };
    // Around zero (where the shape bends most), both directions, both
    // ranges; the low range up to its limit.
    for (double flow : {-6.0, -0.9, -0.02, 0.004, 0.015, 0.3, 1.2, 1.6, 4.0, 9.0})
    {
        // Volts stopped at the limit no longer tell the flow, so such flows are read back on the
        // high range alone; 4.0 is one of them, as the limit checks below show.
        const bool lowInRange =
            std::fabs(QVXAnalyzerSimulator::PneumotachVolts(calibration, flow, false)) < 10.0;
        if (lowInRange)
        {
            EXPECT_NEAR(read(QVXAnalyzerSimulator::PneumotachVolts(calibration, flow, false), false), flow,
                        1e-12)
                << flow;
        }
        EXPECT_NEAR(read(QVXAnalyzerSimulator::PneumotachVolts(calibration, flow, true), true), flow, 1e-12)
            << flow;
    }
    // Beyond the converter the volts stop at its limit.
    EXPECT_EQ(QVXAnalyzerSimulator::PneumotachVolts(calibration, 4.0, false), 10.0);
    EXPECT_EQ(QVXAnalyzerSimulator::PneumotachVolts(calibration, -4.0, false), -10.0);
    EXPECT_EQ(QVXAnalyzerSimulator::PneumotachVolts(calibration, 0.0, true), 0.0);
}
