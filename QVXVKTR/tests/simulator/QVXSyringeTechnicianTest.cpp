#include "QVXAnalyzerSimulator.h"
#include "QVXSimulatorCommandSender.h"
#include "QVXSyringeTechnician.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
using Scenario = QVXAnalyzerScenario;
} // namespace

TEST(QVXSyringeTechnicianTest, OnTheSetUpBenchHeStrokesTheFlowStepsFlowsInTurnThreeTimesEach)
{
    const QVXSyringeTechnician taquel(49, false);
    EXPECT_EQ(taquel.Flows().size(), 5u * QVXSyringeTechnician::EFFORTS);
    // Withdraw, inject; the alignment's 2 L/s for three efforts, then the
    // first target.
    const double expected[] = {-2.0, 2.0, -2.0, 2.0, -2.0, 2.0, -0.2, 0.2};
    for (int stroke = 0; stroke < 8; ++stroke)
        EXPECT_DOUBLE_EQ(taquel.AskedFlow(stroke), expected[stroke]) << stroke;
    // After the last target the run starts again.
    EXPECT_DOUBLE_EQ(taquel.AskedFlow(2 * 15), -2.0);
    EXPECT_DOUBLE_EQ(QVXSyringeTechnician(65, false).AskedFlow(0), -0.5);
    // Elsewhere, and at a cart of any type, a flow calibration's strokes at
    // a litre a second.
    for (int type : {21, 49, 65})
        EXPECT_DOUBLE_EQ(QVXSyringeTechnician(type, type != 21).AskedFlow(5), 1.0) << type;

    // Still while a zero reads, then the syringe filled the other way and
    // stroked a tenth under the asked flow.
    const Scenario stroke = taquel.Stroke(0);
    for (double t = 0.0; t < QVXSyringeTechnician::STILL_SECONDS; t += 0.01)
        ASSERT_EQ(stroke.At(t).flowLps, 0.0) << t;
    EXPECT_GT(stroke.At(QVXSyringeTechnician::STILL_SECONDS + 1.0).flowLps, 0.0);
    EXPECT_DOUBLE_EQ(stroke.GetStrokeMeanFlow(), -1.8);
    EXPECT_NEAR(stroke.SyringeStrokeEnd() - stroke.StrokeStart(), Scenario::SYRINGE_VOLUME / 1.8, 1e-12);
    EXPECT_LT(stroke.At(stroke.StrokeStart() + 0.5).flowLps, 0.0);
}

TEST(QVXSyringeTechnicianTest, TheNextStrokeComesOnlyAfterAStreamThatReadTheFlowSawTheLastOneWhole)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    const QVXSyringeTechnician technician(21, false);
    simulator.SetSyringeTechnician([technician](int stroke) { return technician.Stroke(stroke); });
    const int perSecond = int(1000.0 / config.inputPeriodMs);
    const double middle = technician.Stroke(0).StrokeStart() + 1.0;
    const auto stream = [&](uint8_t mask, double seconds)
    {
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'A', 'C', mask, 0, 13}));
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
        ASSERT_TRUE(simulator.EmitPackets(int(seconds * perSecond)));
        ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'Q', 'S', 'T', 13}));
    };
    const uint8_t flowInput = uint8_t(1 << config.lowFlowInput);
    // A zero's few seconds, and a stroke's whole time without the flow
    // input: no stroke done.
    stream(flowInput, 3.0);
    stream(1, 20.0);
    EXPECT_EQ(simulator.GetSyringeStrokesDone(), 0);
    // Stopped halfway through the stroke: it comes again. Stopped in its
    // last quarter, where the flow dies away: done; the next stream injects.
    const Scenario first = technician.Stroke(0);
    const double length = first.SyringeStrokeEnd() - first.StrokeStart();
    stream(flowInput, first.StrokeStart() + 0.5 * length);
    EXPECT_EQ(simulator.GetSyringeStrokesDone(), 0);
    stream(flowInput, first.StrokeStart() + 0.9 * length);
    EXPECT_EQ(simulator.GetSyringeStrokesDone(), 1);
    ASSERT_TRUE(QVXSendSimulatorCommand(simulator, {'S', 'R', 'A', 13}));
    EXPECT_GT(simulator.InputVolts(config.lowFlowInput, middle), 0.0);
    EXPECT_EQ(simulator.InputVolts(config.lowFlowInput, 1.0), simulator.InputVolts(config.lowFlowInput, 0.0));
}
