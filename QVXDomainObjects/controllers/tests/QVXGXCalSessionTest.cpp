#include "QVXGXCalTestController.h"

#include "QVXSimulatedAnalyzerCart.h"
#include "QVXGXCalCommandRunner.h"
#include "QVXWaitingWindow.h"

#include "QVXBWFilter.h"
#include "QVXGlobalHelpers.h"
#include "QVXHwSetupSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

// The gas calibration on the analyzer simulator: the type-21 cart samples
// the simulated reference and calibration gases through the real I/O
// manager and hardware manager.

using namespace controllertests;

namespace
{
using Controller = QVXGXCalTestController;
using Status = WaitingWindow::Status;
using Cart = QVXSimulatedAnalyzerCart;

// The sample line's time constant after a valve switch, in seconds.
constexpr double LAG = 0.1;
// The analyzer samples at 200 Hz.
constexpr double PERIOD = 0.005;

QVXAnalyzerSimulator::Config GasCart()
{
    QVXAnalyzerSimulator::Config config = Cart::Unit();
    config.gasBox.lagSeconds = LAG;
    return config;
}

template <size_t N> double Sum(const std::array<double, N>& values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum;
}

// The samples (from the first after the switch) at which the sample line's
// lagged step, passed through the analyzer's CO2 input filter, first reaches
// 50 % and 90 % of the filtered step.
std::pair<int, int> FilteredLagCrossings()
{
    QVXBWFilter filter;
    filter.SetCoefficients({QVXBWFilter::LowPass200HzA.begin(), QVXBWFilter::LowPass200HzA.end()},
                           {QVXBWFilter::LowPass200HzB.begin(), QVXBWFilter::LowPass200HzB.end()});
    for (int settle = 0; settle < 200; ++settle)
        filter.Filter(0.0);
    const double F = Sum(QVXBWFilter::LowPass200HzB) / Sum(QVXBWFilter::LowPass200HzA);
    int half = -1;
    for (int sample = 0; sample < 800; ++sample)
    {
        const double out = filter.Filter(1.0 - std::exp(-(sample + 1) * PERIOD / LAG));
        if (half < 0 && out >= 0.5 * F)
            half = sample;
        if (out >= 0.9 * F)
            return {half, sample};
    }
    return {half, -1};
}

class QVXGXCalSessionTest : public ::testing::Test
{
protected:
    QVXGXCalSessionTest()
    {
        controller.SetPause([](int) {});
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait.
        controller.SetDataTimeoutMs(10000);
        cart.StartFeeding();
    }
    ~QVXGXCalSessionTest() override
    {
        controller.StopThread();
        cart.StopFeeding();
    }

    // Runs one command to its final report.
    bool RunCommand(int command, int statusCode)
    {
        return RunToFinalStatus(controller, window, command, statusCode);
    }
    void SetGases()
    {
        const QVXAnalyzerSimulator::GasBox& box = cart.Simulator().GetConfig().gasBox;
        Controller::GX_CAL_SETUP setup;
        setup.referenceO2Percent = box.referenceO2;
        setup.referenceCO2Percent = box.referenceCO2;
        setup.calibrationO2Percent = box.calibrationO2;
        setup.calibrationCO2Percent = box.calibrationCO2;
        controller.CopyCalSetup(&setup, nullptr);
    }

    Cart cart{GasCart()};
    WaitingWindow window;
    Controller controller{&cart.Boss(), &window};
};
} // namespace

TEST_F(QVXGXCalSessionTest, TheCartsSetUpHoldsWhatTheCalibrationNeeds)
{
    ASSERT_TRUE(cart.IsConnected());
    QVXVKTRBoss& boss = cart.Boss();
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXCalFlushTime), 4.0);
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXCalO2TimeOffset), 0.05);
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXCalCO2TimeOffset), 0.05);
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXCalO2PDRespPct), 50.0);
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXCalCO2PDRespPct), 50.0);
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXDryLineEffPct), 88.0);
    EXPECT_FALSE(boss.GetDevSpecBool(0, HWS_GXDryingCartridge));
    EXPECT_EQ(boss.GetDevSpecDouble(0, HWS_GXStdHiSampPr), 0.0);
    EXPECT_EQ(boss.GetMainDeviceSampleRate(), 200);
    EXPECT_FALSE(boss.HasChannel(CHAN_BarommHg));
}

TEST_F(QVXGXCalSessionTest, ACalibrationReadsTheSimulatedGasesBack)
{
    ASSERT_TRUE(cart.IsConnected());
    SetGases();
    ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION));
    ASSERT_EQ(window.Statuses(), (std::vector<Status>{{91, 25}, {91, 16}}));
    GX_CAL_RESULTS results;
    controller.GetCalResults(results);

    // Both gases are dry, but the sample line gives back most of the room's
    // water (a line of 88 % efficiency, no drying cartridge): both read
    // diluted by d. No cell pressure is measured: no pressure correction.
    const double humidity = 0.88 * Cart::ROOM_HUMIDITY;
    const double d = 1.0 - WaterVaporPressure(Cart::ROOM_TEMPERATURE, humidity) / Cart::ROOM_PRESSURE;
    // The simulator sends 0.1 V per O2 percent: 21 % at 2.1 V, 12 % at 1.2 V.
    // Percent x d = (volts - offset) x gain gives gain = 10 d, offset 0,
    // within the converter's step of 20 V / 65535.
    const double step = 20.0 / 65535.0;
    EXPECT_TRUE(results.referenceFirst);
    EXPECT_NEAR(results.o2.firstVolts, 2.1, step);
    EXPECT_NEAR(results.o2.secondVolts, 1.2, step);
    EXPECT_NEAR(results.o2.gain, 10.0 * d, 0.01);
    EXPECT_NEAR(results.o2.offset, 0.0, 2 * step);
    EXPECT_NEAR((2.1 - results.o2.offset) * results.o2.gain / d, 21.0, 0.005);
    EXPECT_NEAR((1.2 - results.o2.offset) * results.o2.gain / d, 12.0, 0.005);
    // CO2: 0.5 V per percent, 0 % at 0 V and 5 % at 2.5 V, read through the
    // analyzer's input low-pass (DC gain F, the sum of its numerator over
    // the sum of its denominator) less the type's zero of 0.2 V.
    const double F = Sum(QVXBWFilter::LowPass200HzB) / Sum(QVXBWFilter::LowPass200HzA);
    const double zero = 0.2;
    EXPECT_NEAR(results.co2.firstVolts, -zero, step);
    EXPECT_NEAR(results.co2.secondVolts, F * 2.5 - zero, step);
    // The first gas has no CO2: the offset is its volts. The cart's carrier
    // broadening is (100 + O2 %) / 100, 1.12 for the calibration gas:
    // 5 % x d / 1.12 = (volts - offset) x gain.
    const double broadening = 1.12;
    EXPECT_NEAR(results.co2.offset, -zero, step);
    EXPECT_NEAR(results.co2.gain, 5.0 * d / broadening / (F * 2.5), 0.001);
    EXPECT_NEAR((F * 2.5 - zero - results.co2.offset) * results.co2.gain * broadening / d, 5.0, 0.005);

    // The step: 4 s of the calibration gas at 200 Hz. The line follows the
    // switch as 1 - exp(-t / LAG): 50 % at LAG ln 2, 90 % at LAG ln 10, each
    // found at the first sample past it, one more period for this analyzer,
    // and the set-up's time offset of 0.05 s.
    EXPECT_EQ(results.points.size(), 800u);
    EXPECT_EQ(results.samplePeriod, PERIOD);
    EXPECT_EQ(results.flushTime, 4.0);
    EXPECT_DOUBLE_EQ(results.o2.timeOffset, 0.05);
    EXPECT_DOUBLE_EQ(results.co2.timeOffset, 0.05);
    EXPECT_NEAR(results.o2.phaseDelay - 0.05, LAG * std::log(2.0), 2 * PERIOD);
    EXPECT_NEAR(results.o2.time90 - 0.05, LAG * std::log(10.0), 2 * PERIOD);
    EXPECT_NEAR(results.o2.level90, 21.0 - 0.9 * 9.0, 0.01);
    // The CO2 input's low-pass delays its step: the same lag through the
    // filter crosses 50 % and 90 % at these samples.
    const auto [co2Half, co2Ninety] = FilteredLagCrossings();
    EXPECT_NEAR(results.co2.phaseDelay - 0.05, (co2Half + 1) * PERIOD, 2 * PERIOD);
    EXPECT_NEAR(results.co2.time90 - 0.05, (co2Ninety + 1) * PERIOD, 2 * PERIOD);
    EXPECT_GT(results.co2.phaseDelay, results.o2.phaseDelay);
    // The points, converted by the new calibration, end at the calibration gas.
    EXPECT_NEAR(results.points.back().o2Percent, 12.0, 0.01);
    EXPECT_NEAR(results.points.back().co2Percent, 5.0, 0.01);
}

TEST_F(QVXGXCalSessionTest, TheFactorySetUpSequenceRunsOnTheCart)
{
    ASSERT_TRUE(cart.IsConnected());
    QVXVKTRBoss& boss = cart.Boss();
    // An open-ended sample without valve, accepted once values show.
    Controller::GX_CAL_SAMPLE_SETUP sample;
    sample.openEnded = true;
    controller.CopySampleSetup(&sample, nullptr);
    ASSERT_TRUE(controller.StartThread());
    window.Mark();
    controller.PostThreadCommand(Controller::COMMAND_SAMPLE_NO_VALVE, 0);
    ASSERT_TRUE(window.WaitFor([&] { return window.Of(Controller::MSG_VALUE).size() >= 20; }));
    controller.PostThreadCommand(Controller::COMMAND_ACCEPT, 0);
    ASSERT_TRUE(window.WaitForStatus({89, 16}));
    QVXGXCalValues values;
    controller.GetSampleValues(values);
    EXPECT_NEAR(values.o2Volts, QVXAnalyzerScenario::ROOM_O2 * 0.1, 0.001);

    SetGases();
    ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION));
    EXPECT_EQ(window.Count({91, 16}), 1);

    // The dimming check on the reference gas: this unit has no dimming
    // output, so the CO2 reads as it is.
    Controller::GX_CHECK_SETUP check;
    check.o2Percent = 21.0;
    check.dimmingVolts = 2.0;
    controller.CopyCheckSetup(&check, nullptr);
    ASSERT_TRUE(RunCommand(Controller::COMMAND_DIMMING_REFERENCE, Controller::STATUS_DIMMING_REFERENCE));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{109, 32}, {109, 25}, {109, 16}}));
    controller.GetCheckValues(values);
    EXPECT_NEAR(values.o2Volts, 2.1, 0.001);
    EXPECT_NEAR(values.co2Volts, -0.2, 0.001);

    // The switch reset closes every valve.
    const QVXAnalyzerSimulator::GasBox& box = cart.Simulator().GetConfig().gasBox;
    ASSERT_TRUE(boss.SetSwitch(IOSW_CPXCalGas, true));
    controller.PostThreadCommand(Controller::COMMAND_RESET_SWITCHES, 0);
    // Nothing is posted for it: the valve is watched, bounded in real time.
    const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
    while (cart.Simulator().GetSwitchOutput(box.calibrationValve) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(cart.Simulator().GetSwitchOutput(box.calibrationValve));
    EXPECT_EQ(controller.GetThreadState(), Controller::THREAD_RUNNING);
    ASSERT_TRUE(controller.StopThread());
    EXPECT_FALSE(cart.Simulator().GetSwitchOutput(box.referenceValve));
    EXPECT_FALSE(boss.IsSampling());
}
