#include "QVXAnalyzerSimulator.h"
#include "QVXSimulatorCommandSender.h"
#include "QVXChanModel.h"
#include "QVXFlowTableModel.h"
#include "QVXSqrtTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

TEST(QVXAnalyzerSimulatorTest, SpirometryManoeuvresFollowTheirFlowsToTheirValuesOnPaper)
{
    using Scenario = QVXAnalyzerScenario;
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
        // Tidal, deep and tidal again without a step in the volume.
        {"mvv manoeuvre", Scenario(Scenario::Kind::MVVManoeuvre),
         Scenario::MvvDeepEnd() + Scenario::MVV_LEAD_IN_PERIOD, 0.0, 0.0},
        {"svc", Scenario(Scenario::Kind::SlowVitalCapacity), Scenario::SvcEnd() + 1.0,
         Scenario::SVC_TIDAL_VOLUME - Scenario::SVC_INSPIRATORY_CAPACITY,
         Scenario::SVC_TIDAL_VOLUME - Scenario::SVC_INSPIRATORY_CAPACITY + Scenario::SVC_VITAL_CAPACITY},
        {"expiratory stroke", Scenario::SyringeStrokeAt(1.0), 7.0, -Scenario::SYRINGE_VOLUME, 0.0},
        {"inspiratory stroke", Scenario::SyringeStrokeAt(-0.25), 16.0, 0.0, 0.0},
        {"stroke of a litre syringe", Scenario::SyringeStrokeAt(0.1, 1.0), 14.0, -1.0, 0.0},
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
        EXPECT_NEAR(lowest, test.lowest, 1e-6);
        EXPECT_NEAR(test.scenario.At(test.endTime).volumeL, test.last, 1e-12);
    }
    // The last tidal peak is the end-expiratory level; the MVV breath peaks
    // at half a period; the inspiratory stroke draws
    // 3 L after filling with 3 L, emptying over 12 s.
    EXPECT_DOUBLE_EQ(Scenario(Scenario::Kind::SlowVitalCapacity).At(Scenario::SvcInspirationStart()).volumeL,
                     0.6);
    EXPECT_DOUBLE_EQ(Scenario(Scenario::Kind::MaximalVentilation).At(0.75).volumeL, 1.5);
    EXPECT_NEAR(Scenario(Scenario::Kind::MVVManoeuvre).At(Scenario::MvvDeepStart() + 1.0 / 3.0).volumeL, 1.8,
                1e-12);
    EXPECT_DOUBLE_EQ(Scenario::SyringeStrokeAt(-0.25).SyringeStrokeEnd(), 15.0);
    EXPECT_NEAR(Scenario::SyringeStrokeAt(-0.25).At(3.0).volumeL, 3.0, 1e-12);
    EXPECT_NEAR(Scenario::SyringeStrokeAt(1.0).At(4.5).flowLps, 3.0 * std::numbers::pi / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(Scenario::SyringeStrokeAt(0.1, 1.0).SyringeStrokeEnd(), 13.0);
    QVXAnalyzerScenario::Kind kind{};
    EXPECT_TRUE(QVXAnalyzerScenario::FromName("syringe", kind));
    EXPECT_EQ(kind, QVXAnalyzerScenario::Kind::SyringeStroke);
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

// The ramp test's patient at the mouth: room air until he breathes out,
// his dead space first, alveolar gas to the end of the expiration, room air
// again once he breathes in; what he breathes out in all is his mixed
// expired gas.
TEST(QVXAnalyzerSimulatorTest, TheRampPatientBreathesOutHisDeadSpaceFirstAndHisMixedExpiredGasInAll)
{
    using Scenario = QVXAnalyzerScenario;
    const Scenario ramp = Scenario::FastRampTest(4.0);
    const std::vector<Scenario::ExerciseBreath>& breaths = Scenario::RampTestBreaths(4.0);
    // Resting, at the threshold, at the peak.
    const double peak = (Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS) / 4.0;
    for (double time : {20.0, Scenario::RampTestThresholdSeconds() / 4.0, peak - 2.0})
    {
        const Scenario::ExerciseBreath breath = Scenario::RampTestBreathAt(time, 4.0);
        SCOPED_TRACE(breath.index);
        ASSERT_GT(breath.index, 0);
        const Scenario::ExerciseBreath& before = breaths[size_t(breath.index - 1)];
        const double flowTime = breath.FlowTime();
        // The last moment of the breath before, the first of this one.
        EXPECT_EQ(ramp.At(before.start + before.period - 0.001).o2Pct, Scenario::ROOM_O2);
        EXPECT_EQ(ramp.At(breath.start).co2Pct, Scenario::ROOM_CO2);
        const double step = 0.0001;
        double O2 = 0.0, CO2 = 0.0;
        for (double s = step / 2.0; s < flowTime; s += step)
        {
            const QVXAnalyzerSignals at = ramp.At(breath.start + s);
            O2 += at.flowLps * at.o2Pct * step;
            CO2 += at.flowLps * at.co2Pct * step;
        }
        EXPECT_NEAR(O2 / breath.tidalVolume, breath.mixedExpiredO2, 2e-4);
        EXPECT_NEAR(CO2 / breath.tidalVolume, breath.mixedExpiredCO2, 2e-4);
        // End-tidal gas, undiluted, to the end of the pause after it.
        const double endTidal = breath.start + flowTime + breath.Pause() - 0.001;
        EXPECT_DOUBLE_EQ(ramp.At(endTidal).co2Pct, breath.endTidalCO2);
        EXPECT_DOUBLE_EQ(ramp.At(endTidal).o2Pct, breath.endTidalO2);
        EXPECT_GT(breath.endTidalCO2, breath.mixedExpiredCO2 + 0.2);
        EXPECT_LT(breath.endTidalO2, breath.mixedExpiredO2 - 0.2);
        // Room air once the mouthpiece's gas is drawn back in, to the end
        // of the breath.
        const double roomAir =
            breath.start + flowTime + breath.Pause() + Scenario::RAMP_WASHOUT_SECONDS + 0.001;
        EXPECT_LT(roomAir, breath.start + breath.period);
        EXPECT_EQ(ramp.At(roomAir).o2Pct, Scenario::ROOM_O2);
        EXPECT_EQ(ramp.At(roomAir).co2Pct, Scenario::ROOM_CO2);
    }
}

// As the patient breathes faster his pauses give way first: a resting or a
// moderate breath keeps its pauses, the quickest ones breathe out and in
// over most of the breath, never in a forced burst.
TEST(QVXAnalyzerSimulatorTest, QuickExerciseBreathsShortenTheirPausesBeforeTheirFlows)
{
    using Scenario = QVXAnalyzerScenario;
    const struct
    {
        double period, flowTime, pause;
    } cases[] = {{5.0, 2.1, 0.4}, {2.0, 0.6, 0.4}, {1.6, 0.6, 0.2}, {1.4, 0.6, 0.1}, {1.0, 0.5, 0.0}};
    for (const auto& breathCase : cases)
    {
        SCOPED_TRACE(breathCase.period);
        Scenario::ExerciseBreath breath;
        breath.period = breathCase.period;
        EXPECT_NEAR(breath.FlowTime(), breathCase.flowTime, 1e-12);
        EXPECT_NEAR(breath.Pause(), breathCase.pause, 1e-12);
    }
    // The ramp's peak breaths: some 2.5 L out at under 7 L/s, the
    // mouthpiece washed out within the inspiration.
    const double peak = Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS;
    const Scenario ramp(Scenario::Kind::ExerciseRampTest);
    for (double time = peak - 30.0; time < peak; time += 3.0)
    {
        const Scenario::ExerciseBreath breath = Scenario::RampTestBreathAt(time);
        SCOPED_TRACE(breath.index);
        EXPECT_LT(breath.period, 1.7);
        EXPECT_GE(breath.FlowTime(), Scenario::RAMP_WASHOUT_SECONDS);
        EXPECT_LT(ramp.At(breath.start + breath.FlowTime() / 2.0).flowLps, 7.0);
    }
}

TEST(QVXAnalyzerSimulatorTest, VoltsMapOntoSixteenBitCountsAcrossTheRange)
{
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(-10.0), 0);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(10.0), 65535);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(12.0), 65535);
    EXPECT_EQ(QVXAnalyzerSimulator::VoltsToCounts(0.0), 32768);
}

TEST(QVXAnalyzerSimulatorTest, PneumotachVoltsReadBackAsTheFlowThroughTheAnalyzersCalibration)
{
    // The analyzer's reading of one range's volts: signed root, the range's
    // gains, the flow-shape model, the gas correction by direction.
    QVXSqrtTable table;
    QVXChanModel shape;
    table.FillChanModel(shape);
    QVXAnalyzerSimulator::FlowCalibration calibration;
    calibration.shapeFactors = QVXSqrtTable::DefaultFactors();
    calibration.expiratoryCorrection = 1.08;
    calibration.inspiratoryCorrection = 0.97;
    auto read = [&](double volts, bool high)
    {
        const double root = std::copysign(std::sqrt(std::fabs(volts)), volts);
        const double sqrtGain = high ? calibration.highSqrtGain : calibration.lowSqrtGain;
        const double flow = shape.XFromY(root * sqrtGain * calibration.rangeGain);
        return flow * (flow > 0.0 ? calibration.expiratoryCorrection : calibration.inspiratoryCorrection);
    };
    // Around zero (where the shape bends most), both directions, both
    // ranges; the low range up to its limit.
    for (double flow : {-6.0, -0.9, -0.02, 0.004, 0.015, 0.3, 1.2, 1.6, 4.0, 9.0})
    {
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

TEST(QVXAnalyzerSimulatorTest, TheSampleLineCarriesTheOpenValvesGasAfterAFirstOrderLag)
{
    // The type-21 unit: calibration gas on output 0, reference gas on 1.
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    EXPECT_EQ(config.gasBox.calibrationValve, 0);
    EXPECT_EQ(config.gasBox.referenceValve, 1);
    EXPECT_EQ(config.gasBox.airValve, -1);
    EXPECT_EQ(config.gasBox.dimmingOutput, -1);
    config.gasBox.lagSeconds = 0.1;
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    const double o2PerVolt = 1.0 / QVXAnalyzerSimulator::O2_VOLTS_PER_PERCENT;
    const double co2PerVolt = 1.0 / QVXAnalyzerSimulator::CO2_VOLTS_PER_PERCENT;
    // No valve: the scenario's room air.
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 0.0) * o2PerVolt, QVXAnalyzerScenario::ROOM_O2, 1e-12);

    // The reference valve opens; the stream starts: each packet is 5 ms on.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 1 | 128, 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    ASSERT_TRUE(simulator.EmitPackets(20));
    const double left = std::exp(-0.1 / 0.1);
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 0.0) * o2PerVolt,
                21.0 + (QVXAnalyzerScenario::ROOM_O2 - 21.0) * left, 1e-9);
    EXPECT_NEAR(simulator.InputVolts(config.co2Input, 0.0) * co2PerVolt, 0.04 * left, 1e-9);
    // Long after, the reference gas itself; then the calibration gas, its
    // valve closing the other as the hardware manager's interlock does.
    ASSERT_TRUE(simulator.EmitPackets(400));
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 0.0) * o2PerVolt, 21.0, 1e-6);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'Q', 'S', 'T', 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 1, 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 0 | 128, 13}));
    // The line's clock stands while the stream is stopped.
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 0.0) * o2PerVolt, 21.0, 1e-6);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    ASSERT_TRUE(simulator.EmitPackets(14)); // 70 ms: half way
    const double half = std::exp(-0.07 / 0.1);
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 0.0) * o2PerVolt, 12.0 + 9.0 * half, 1e-6);
    EXPECT_NEAR(simulator.InputVolts(config.co2Input, 0.0) * co2PerVolt, 5.0 * (1.0 - half), 1e-6);
}

TEST(QVXAnalyzerSimulatorTest, TheSampleLineDelaysTheBreathAndTheValvesGasByTheirOwnTransits)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    config.gasBox.delaySeconds = 0.5;
    // The type's gas set-up takes its calibration port to be a twentieth of
    // a second nearer the analyzer than the mouth.
    ASSERT_EQ(config.gasBox.calibrationPortLeadSeconds, 0.05);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    const QVXAnalyzerScenario breathing(QVXAnalyzerScenario::Kind::Exercise);
    simulator.SetScenario(breathing);
    const double o2PerVolt = 1.0 / QVXAnalyzerSimulator::O2_VOLTS_PER_PERCENT;
    // The breath's gas half a second late, its flow on time.
    for (double time : {0.2, 1.3, 2.9})
    {
        EXPECT_NEAR(simulator.InputVolts(config.o2Input, time) * o2PerVolt, breathing.At(time - 0.5).o2Pct,
                    1e-9);
        EXPECT_EQ(simulator.InputVolts(config.lowFlowInput, time),
                  QVXAnalyzerSimulator::PneumotachVolts(config.flow, breathing.At(time).flowLps, false));
    }
    // The reference valve opens 1 s into the stream: the analyzer reads
    // the breath as it was then for 0.45 s, then the reference gas.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    ASSERT_TRUE(simulator.EmitPackets(200));
    const double atTheSwitch = breathing.At(0.5).o2Pct;
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 1 | 128, 13}));
    ASSERT_TRUE(simulator.EmitPackets(88));
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 1.44) * o2PerVolt, atTheSwitch, 1e-9);
    ASSERT_TRUE(simulator.EmitPackets(4));
    EXPECT_NEAR(simulator.InputVolts(config.o2Input, 1.46) * o2PerVolt, 21.0, 1e-9);
}

// The detector takes the light a dimmed source loses for CO2 absorbed: the
// reading rises by the same volts over the reference gas's 0 % as over any
// other gas.
TEST(QVXAnalyzerSimulatorTest, TheDimmedSourceRaisesTheCO2ReadingWhateverTheGas)
{
    // A unit with the dimming output: 0..5 V over 16 bits on output 1.
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(32);
    ASSERT_EQ(config.gasBox.dimmingOutput, 1);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    // Room air's CO2 on the type's infrared response, scaled to the
    // calibration gas's volts.
    const QVXFlowTableModel response(32);
    const double calibration = config.gasBox.calibrationCO2;
    EXPECT_NEAR(simulator.InputVolts(config.co2Input, 0.0),
                response.YFromX(0.04) / response.YFromX(calibration) * calibration *
                    QVXAnalyzerSimulator::CO2_VOLTS_PER_PERCENT,
                1e-12);
    // 3328 counts of 65535 over 0..5 V.
    const double dimmingVolts = 3328.0 / 65535.0 * 5.0;
    const double rise = dimmingVolts * config.gasBox.dimmingCO2PercentPerVolt * config.co2VoltsPerPercent;
    EXPECT_NEAR(QVXAnalyzerSimulator::DimmedCO2Volts(config, dimmingVolts), rise, 1e-12);
    EXPECT_GT(rise, 0.5);
    struct Gas
    {
        const char* name;
        bool supplied;
        double co2Percent;
    };
    for (const Gas& gas :
         {Gas{"reference", true, 0.0}, Gas{"room air", false, 0.04}, Gas{"calibration", true, calibration}})
    {
        SCOPED_TRACE(gas.name);
        simulator.SetGasSupply(
            [&gas](double& o2, double& co2)
            {
                o2 = 21.0;
                co2 = gas.co2Percent;
                return gas.supplied;
            });
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'D', 'A', 'X', 1, 0, 0, 13}));
        const double undimmed = simulator.InputVolts(config.co2Input, 0.0);
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'D', 'A', 'X', 1, 0x0D, 0x00, 13}));
        EXPECT_NEAR(simulator.InputVolts(config.co2Input, 0.0) - undimmed, rise, 1e-9);
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'D', 'A', 'X', 1, 0, 0, 13}));
        EXPECT_NEAR(simulator.InputVolts(config.co2Input, 0.0), undimmed, 1e-12);
    }
    simulator.SetGasSupply({});
}

TEST(QVXAnalyzerSimulatorTest, TheNoFlowSolenoidsShutThePneumotachOffFromTheBreathingSubject)
{
    // The pulmonary cart: its solenoids on switch output 0.
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(30);
    ASSERT_EQ(config.noFlowSolenoidOutput, 0);
    EXPECT_EQ(QVXAnalyzerSimulator::ForHardwareType(21).noFlowSolenoidOutput, -1);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::TidalBreathing));
    // A second into a breath his flow is at its peak.
    const double breathing = simulator.InputVolts(config.highFlowInput, 1.0);
    ASSERT_NE(breathing, 0.0);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 0x80, 13}));
    EXPECT_EQ(simulator.InputVolts(config.lowFlowInput, 1.0), 0.0);
    EXPECT_EQ(simulator.InputVolts(config.highFlowInput, 1.0), 0.0);
    // Open again, the sensor reads him again; the gas line was never shut.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 0x00, 13}));
    EXPECT_EQ(simulator.InputVolts(config.highFlowInput, 1.0), breathing);
}

// The exercise patients hold still while the analyzer zeroes its flow at a
// stream's start: no flow, room air, a resting heart; then the scenario
// from its own start.
TEST(QVXAnalyzerSimulatorTest, AnExercisePatientHoldsStillForTheZeroThenBreathesHisScenario)
{
    using Scenario = QVXAnalyzerScenario;
    for (const Scenario& breathing : {Scenario(Scenario::Kind::Exercise), Scenario::FastRampTest(4.0)})
    {
        SCOPED_TRACE(int(breathing.GetKind()));
        Scenario held = breathing;
        held.HoldStillFirst(Scenario::ZERO_HOLD_SECONDS);
        for (double t = 0.0; t < Scenario::ZERO_HOLD_SECONDS; t += 0.01)
        {
            const QVXAnalyzerSignals still = held.At(t);
            ASSERT_EQ(still.flowLps, 0.0) << t;
            ASSERT_EQ(still.volumeL, 0.0) << t;
            ASSERT_EQ(still.o2Pct, Scenario::ROOM_O2) << t;
            ASSERT_EQ(still.co2Pct, Scenario::ROOM_CO2) << t;
            ASSERT_EQ(held.HeartRateAt(t), breathing.HeartRateAt(0.0)) << t;
        }
        for (double t : {0.0, 0.7, 1.3, 12.0, 95.0})
        {
            const QVXAnalyzerSignals later = held.At(Scenario::ZERO_HOLD_SECONDS + t);
            const QVXAnalyzerSignals own = breathing.At(t);
            EXPECT_NEAR(later.flowLps, own.flowLps, 1e-9) << t;
            EXPECT_NEAR(later.co2Pct, own.co2Pct, 1e-9) << t;
            EXPECT_NEAR(held.HeartRateAt(Scenario::ZERO_HOLD_SECONDS + t), breathing.HeartRateAt(t), 1e-9)
                << t;
        }
    }
}

TEST(QVXAnalyzerSimulatorTest, QueuedScenariosTakeOverOneAtEachStreamStart)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    using Scenario = QVXAnalyzerScenario;
    const double strokeMiddle = Scenario::SyringeStrokeStart() + 1.0;
    const double atRest = simulator.InputVolts(config.lowFlowInput, strokeMiddle);
    simulator.QueueScenarios({Scenario::SyringeStrokeAt(-1.0), Scenario::SyringeStrokeAt(1.0)});
    // Nothing changes before the stream starts.
    EXPECT_EQ(simulator.InputVolts(config.lowFlowInput, strokeMiddle), atRest);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    EXPECT_LT(simulator.InputVolts(config.lowFlowInput, strokeMiddle), 0.0);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'Q', 'S', 'T', 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    EXPECT_GT(simulator.InputVolts(config.lowFlowInput, strokeMiddle), 0.0);
    // The last one stays.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'Q', 'S', 'T', 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    EXPECT_GT(simulator.InputVolts(config.lowFlowInput, strokeMiddle), 0.0);
}

TEST(QVXAnalyzerSimulatorTest, TheStrapPatientBreathesInAgainstTheClosedShutterAndThePumpFillsTheTank)
{
    // The strap cart: shutter on output 2, tank pump on 1, its pressure
    // switch on input 0, straps on 8 to 10, mouth pressure on 2.
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(20);
    ASSERT_EQ(config.shutterOutput, 2);
    ASSERT_EQ(config.tankPumpOutput, 1);
    ASSERT_EQ(config.tankSwitchInput, 0);
    ASSERT_EQ((std::vector<int>{config.abStrapInput, config.chestStrapInput, config.vertStrapInput}),
              (std::vector<int>{8, 9, 10}));
    ASSERT_EQ(config.mouthPressureInput, 2);
    config.room.pressureMmHg = 760.0;
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::StrapBreathing));
    using Breathing = QVXStrapBreathing;
    const int packetsPerSecond = int(1000.0 / config.inputPeriodMs);

    EXPECT_FALSE(simulator.IsTankPressurized());
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 1 | 128, 13}));
    EXPECT_TRUE(simulator.IsTankPressurized());

    // Two breaths and a second: the patient breathes in (negative flow), his
    // straps stretch with his thorax (their volts fall), chest and abdomen
    // sharing it.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    ASSERT_TRUE(simulator.EmitPackets(int(2.0 * Breathing::BREATH_PERIOD + 1.0) * packetsPerSecond));
    const double inspired = Breathing::TIDAL_VOLUME / 2.0; // a quarter into the breath
    EXPECT_LT(simulator.InputVolts(config.lowFlowInput, 0.0), 0.0);
    const double rest = Breathing::STRAP_REST_VOLTS;
    EXPECT_NEAR(simulator.InputVolts(config.vertStrapInput, 0.0), rest - inspired, 1e-9);
    EXPECT_NEAR(simulator.InputVolts(config.abStrapInput, 0.0) +
                    simulator.InputVolts(config.chestStrapInput, 0.0),
                2.0 * (rest - inspired), 1e-9);
    EXPECT_NE(simulator.InputVolts(config.abStrapInput, 0.0),
              simulator.InputVolts(config.chestStrapInput, 0.0));
    EXPECT_EQ(simulator.InputVolts(config.mouthPressureInput, 0.0), 0.0);

    // The shutter closes (the stream restarts, the patient's clock runs
    // on): no flow; a second later the thorax has grown and the mouth
    // pressure fallen as Boyle's law has it for his gas volume.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'Q', 'S', 'T', 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 2 | 128, 13}));
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    ASSERT_TRUE(simulator.EmitPackets(packetsPerSecond));
    const double gas = Breathing::GAS_VOLUME + inspired;
    EXPECT_NEAR(simulator.GetStrapBreathing().GasVolumeAtClosure(), gas, 1e-9);
    EXPECT_NEAR(simulator.InputVolts(config.lowFlowInput, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(simulator.InputVolts(config.vertStrapInput, 0.0), rest - inspired - Breathing::EFFORT_FLOW,
                1e-9);
    const double mouthCmH2O = simulator.InputVolts(config.mouthPressureInput, 0.0) /
                              QVXAnalyzerSimulator::MOUTH_PRESSURE_VOLTS_PER_CMH2O;
    EXPECT_NEAR(mouthCmH2O, -(760.0 - 47.07) * 1.36 * Breathing::EFFORT_FLOW / gas, 1e-6);
    // At his full effort the transducer still reads inside the inputs'
    // range, so the calibrated channel carries his pressure unclipped.
    ASSERT_TRUE(simulator.EmitPackets(packetsPerSecond));
    const double fullCmH2O =
        -(760.0 - 47.07) * 1.36 * Breathing::EFFORT_FLOW * Breathing::EFFORT_SECONDS / gas;
    const double fullVolts = simulator.InputVolts(config.mouthPressureInput, 0.0);
    EXPECT_NEAR(fullVolts / QVXAnalyzerSimulator::MOUTH_PRESSURE_VOLTS_PER_CMH2O, fullCmH2O, 1e-6);
    EXPECT_GT(QVXAnalyzerSimulator::VoltsToCounts(fullVolts), 0);

    // Open again: he breathes on.
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'W', 'F', 'C', 2, 13}));
    ASSERT_TRUE(simulator.EmitPackets(packetsPerSecond / 2));
    EXPECT_NE(simulator.InputVolts(config.lowFlowInput, 0.0), 0.0);
    EXPECT_EQ(simulator.InputVolts(config.mouthPressureInput, 0.0), 0.0);
}

TEST(QVXAnalyzerSimulatorTest, TheTransducerFixturesInputsEachReadANoisyZeroThatDriftsSlowly)
{
    const QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(36);
    ASSERT_EQ(config.fixtureInputs.size(), 8u);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    // One second of samples (5 ms each) of every transducer: its mean and
    // its span.
    struct Window
    {
        double mean = 0.0, low = 1.0e9, high = -1.0e9;
    };
    const auto second = [&]
    {
        std::vector<Window> windows(config.fixtureInputs.size());
        constexpr int SAMPLES = 200;
        for (int sample = 0; sample < SAMPLES; ++sample)
        {
            EXPECT_TRUE(simulator.EmitPackets(1));
            for (size_t position = 0; position < windows.size(); ++position)
            {
                const double volts = simulator.InputVolts(config.fixtureInputs[position], 0.0);
                // Every reader of a sample reads the same.
                EXPECT_EQ(simulator.InputVolts(config.fixtureInputs[position], 0.0), volts);
                windows[position].mean += volts / SAMPLES;
                windows[position].low = std::min(windows[position].low, volts);
                windows[position].high = std::max(windows[position].high, volts);
            }
        }
        return windows;
    };
    const std::vector<Window> first = second();
    ASSERT_TRUE(simulator.EmitPackets(20 * 60 * 200)); // twenty minutes on
    const std::vector<Window> later = second();
    bool upward = false, downward = false;
    for (size_t position = 0; position < first.size(); ++position)
    {
        // A zero of a few millivolts, noisy by a millivolt at most.
        EXPECT_GT(std::abs(first[position].mean), 0.002) << position;
        EXPECT_LT(std::abs(first[position].mean), 0.05) << position;
        const double span = first[position].high - first[position].low;
        EXPECT_GT(span, config.fixtureNoiseVolts) << position;
        EXPECT_LE(span, 2.0 * config.fixtureNoiseVolts) << position;
        // A slow drift of some microvolts a minute, each transducer its
        // own, not all the same way.
        const double drift = later[position].mean - first[position].mean;
        EXPECT_GT(std::abs(drift), 0.00008) << position;
        EXPECT_LT(std::abs(drift), 0.0004) << position;
        upward = upward || drift > 0.0;
        downward = downward || drift < 0.0;
        for (size_t other = 0; other < position; ++other)
            EXPECT_GT(std::abs(first[position].mean - first[other].mean), 0.001) << position << " " << other;
    }
    EXPECT_TRUE(upward && downward);
}
