/*
 * Runs a gas calibration controller against a simulated analyzer whose O2 and CO2 voltages follow
 * whichever valve is open. A test hands over a set-up, posts one command, waits for its final
 * status, then checks the reports that reached the waiting window, the results copied back and the
 * simulator's log of switch and output writes. The fixture keeps its gases, device settings, wall
 * clock and write logs from one command to the next, so loops clear the logs before each run.
 * Tests that must act in the middle of a sample do it through a hook that the signal generator
 * calls.
 */
#include "QVXGXCalTestController.h"

#include "QVXControllerTestRig.h"
#include "QVXGXCalCommandRunner.h"
#include "QVXWaitingWindow.h"

#include "QVXHwSetupSettings.h"
#include "QVXGlobalHelpers.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <atomic>
#include <chrono>
#include <functional>

using namespace controllertests;

namespace
{
using Controller = QVXGXCalTestController;
using Status = WaitingWindow::Status;

// Switch outputs and the dimming output of the simulated analyzer.
enum Output
{
    REF_VALVE,
    CAL_VALVE,
    PUMP,
    O2_ZERO,
    AIR_VALVE,
};

// An analyzer with a gas box: the O2 and CO2 inputs carry the gas of the
// open valve, room air when none is, 0.1 V per O2 percent and 0.5 V per CO2
// percent; the CO2 input drops by a tenth per volt of dimming.
QVXSimConfig GasBoxConfig()
{
    QVXSimConfig config;
    // Slots 0 to 2 are the ones Input() computes; the flow and wet-gas slots read 0 V.
    config.channelSlots = {{CHAN_O2V, 0},     {CHAN_CO2V, 1},     {CHAN_BarommHg, 2},
                           {CHAN_LoFlowV, 3}, {CHAN_WetO2Pct, 4}, {CHAN_WetCO2Pct, 5}};
    config.switchOutputs = {{IOSW_CPXRefGas, REF_VALVE},
                            {IOSW_CPXCalGas, CAL_VALVE},
                            {IOSW_GXVacuum, PUMP},
                            {IOSW_O2ZeroSolenoid, O2_ZERO},
                            {IOSW_CPXAir, AIR_VALVE}};
    // The dimming output is analog output 0, so a write of no dimming shows in the simulator's log
    // as the pair {0, 0.0}.
    config.dacOutputs = {{DAC_CO2BulbDimV, 0}};
    config.autoFrames = 1;
    return config;
}

constexpr double ROOM_O2 = 20.93;
constexpr double ROOM_CO2 = 0.04;
constexpr double CELL_PRESSURE = 700.0;

// Member order matters: the settings and the simulator scope are built before the boss that
// connects to them, and the controller comes last, so it is destroyed before the boss and window
// it points to.
class QVXGXCalTestControllerTest : public ::testing::Test
{
protected:
    QVXGXCalTestControllerTest()
    {
        UnpluggedDevices().clear();
        // Valve times are tested against this clock, which the tests move by hand; the destructor
        // takes it out again so that it does not reach the next test.
        QVXSetWallClock(wallClock);
        boss.SetEnvironment(22.0, 750.0, 40.0);
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
        boss.SetDevSpecDouble(0, HWS_GXCalFlushTime, 0.5);
        Sim().SetGenerator([this](int frame, int slot) { return Input(frame, slot); });
        Sim().ConfigureAnalogOutput(0, 0.0, 5.0);
        // The controller's pauses return at once, so a procedure costs no real waiting time.
        controller.SetPause([](int) {});
    }
    ~QVXGXCalTestControllerTest() override
    {
        // The destructor body runs before any member is destroyed, so the thread is stopped while
        // the window, the boss and the hook still exist.
        controller.StopThread();
        UnpluggedDevices().clear();
        QVXSetWallClock(nullptr);
    }
    // The simulator made first; at(0) throws if none has been made yet, so this is for use once
    // the device is attached and connected.
    QVXSimIOMan& Sim() { return *sims.made.at(0); }

    // The gas at the sample line, as the valves have it.
    double Input(int frame, int slot)
    {
        // Called for slot 0 alone, so the hook does not run again for a frame's other slots, and
        // before the voltages are worked out.
        if (slot == 0 && onFrame)
            onFrame(frame);
        double o2 = ROOM_O2;
        double co2 = ROOM_CO2;
        // The reference valve wins if both are open. An open air valve matches neither branch and
        // leaves room air, the same as no valve at all.
        if (Sim().GetSwitchOutput(REF_VALVE))
            o2 = referenceO2, co2 = referenceCO2;
        else if (Sim().GetSwitchOutput(CAL_VALVE))
            o2 = calibrationO2, co2 = calibrationCO2;
        switch (slot)
        {
        case 0:
            // 21 % O2 gives 2.1 V. With a ramp of 0.001, frame 100 adds 0.1 V to that.
            return o2 * 0.1 + o2Ramp * frame;
        case 1:
            return co2 * 0.5;
        case 2:
            return CELL_PRESSURE;
        default:
            return 0.0;
        }
    }

    // Runs one command to its final report.
    bool RunCommand(int command, int statusCode)
    {
        return RunToFinalStatus(controller, window, command, statusCode);
    }
    // Lists the gas valves in the order they were switched on since the log was last cleared.
    // Closings, the pump and the O2 zero solenoid are left out.
    std::vector<int> ValvesOpened() const
    {
        std::vector<int> opened;
        for (const auto& [output, on] : sims.made.at(0)->switchWrites)
            if (on && (output == REF_VALVE || output == CAL_VALVE || output == AIR_VALVE))
                opened.push_back(output);
        return opened;
    }
    // The calibration's set-up: reference and calibration gas as given.
    void SetGases(double refO2, double refCO2, double calO2, double calCO2)
    {
        // The simulated gases and the controller's set-up get the same numbers, so a correct
        // calibration must find the simulator's own scale. Input() reads these members while
        // sampling, so they are set before the command is posted.
        referenceO2 = refO2;
        referenceCO2 = refCO2;
        calibrationO2 = calO2;
        calibrationCO2 = calCO2;
        // A fresh set-up each time, so flags such as referenceIsRoomAir go back to their defaults.
        Controller::GX_CAL_SETUP setup;
        setup.referenceO2Percent = refO2;
        setup.referenceCO2Percent = refCO2;
        setup.calibrationO2Percent = calO2;
        setup.calibrationCO2Percent = calCO2;
        // The first argument is copied into the controller and the second receives its current
        // set-up; a null pointer leaves that direction out.
        controller.CopyCalSetup(&setup, nullptr);
    }

    std::shared_ptr<QVXTestWallClock> wallClock =
        std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 10, 0, 0));
    QVXFreshSettings settings;
    QVXSimIOManScope sims{{SIM_IOMAN}, GasBoxConfig()};
    QVXVKTRBoss boss{MakeTestDevice};
    WaitingWindow window;
    std::function<void(int)> onFrame;
    // The gases for tests that do not call SetGases(): 2.1 V of O2 from the reference valve and
    // 1.2 V from the calibration valve.
    double referenceO2 = 21.0;
    double referenceCO2 = 0.0;
    double calibrationO2 = 12.0;
    double calibrationCO2 = 5.0;
    double o2Ramp = 0.0;
    Controller controller{&boss, &window};
};
} // namespace

TEST_F(QVXGXCalTestControllerTest, TheGasWithMoreO2IsSampledFirst)
{
    struct Case
    {
        double refO2, refCO2, calO2, calCO2;
        bool referenceFirst;
        std::vector<int> valves;
    };
    // The same two gases with their roles swapped: 21 % is more than 12 %, so whichever valve
    // carries the 21 % must open first.
    const Case cases[] = {{21.0, 0.0, 12.0, 5.0, true, {REF_VALVE, CAL_VALVE}},
                          {12.0, 5.0, 21.0, 0.0, false, {CAL_VALVE, REF_VALVE}}};
    for (const Case& test : cases)
    {
        // Without this the second case would also list the valves opened by the first.
        Sim().switchWrites.clear();
        SetGases(test.refO2, test.refCO2, test.calO2, test.calCO2);
        ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION));
        // Each pair is the procedure's code and its stage: 25 at the start, then 16 when it
        // succeeds or 17 when it fails.
        EXPECT_EQ(window.Statuses(), (std::vector<Status>{{91, 25}, {91, 16}}));
        GX_CAL_RESULTS results;
        controller.GetCalResults(results);
        EXPECT_EQ(results.referenceFirst, test.referenceFirst);
        EXPECT_EQ(ValvesOpened(), test.valves);
        // Dry gases at one pressure: 0.1 V per percent back.
        EXPECT_NEAR(results.o2.gain, 10.0, 1e-9);
        // The step from 12 % to 21 % spans 1.2 V to 2.1 V, so the gain is 9 / 0.9 = 10 and the
        // line passes through zero volts at 0 %.
        EXPECT_NEAR(results.o2.offset, 0.0, 1e-9);
        EXPECT_EQ(results.flushTime, 0.5);
        EXPECT_EQ(results.firstGasPressure, CELL_PRESSURE);
        // The step: 50 points at 100 Hz. Opening the second valve closed the
        // first (the hardware manager's interlock); the second is closed after.
        EXPECT_EQ(results.points.size(), 50u);
        EXPECT_EQ(results.samplePeriod, 0.01);
        EXPECT_FALSE(Sim().GetSwitchOutput(REF_VALVE));
        EXPECT_FALSE(Sim().GetSwitchOutput(CAL_VALVE));
    }
}

TEST_F(QVXGXCalTestControllerTest, RoomAirAsReferenceSwitchesNoReferenceValveAndCountsAsHumid)
{
    SetGases(ROOM_O2, ROOM_CO2, 12.0, 5.0);
    Controller::GX_CAL_SETUP setup;
    // Reads the set-up back first, so that setting the flag keeps the percentages SetGases() has
    // just stored.
    controller.CopyCalSetup(nullptr, &setup);
    setup.referenceIsRoomAir = true;
    controller.CopyCalSetup(&setup, nullptr);
    // The calibration valve has been closed for long: with a reference
    // valve it would be flushed first.
    boss.SetSwitch(IOSW_CPXCalGas, true);
    // Switching on and off again makes this the moment the valve was last closed, from which the
    // hour below counts.
    boss.SetSwitch(IOSW_CPXCalGas, false);
    wallClock->Advance(std::chrono::hours(1));
    // Cleared after the switching above, whose opening would otherwise count as one by the
    // controller.
    Sim().switchWrites.clear();

    ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{91, 25}, {91, 16}}));
    EXPECT_EQ(ValvesOpened(), std::vector<int>{CAL_VALVE});
    GX_CAL_RESULTS results;
    controller.GetCalResults(results);
    EXPECT_TRUE(results.referenceFirst);
    // Room air carries the room's water vapour: its O2 reads diluted.
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    boss.GetEnvironment(temperature, pressure, humidity);
    ASSERT_GT(humidity, 0.0);
    // The share of the gas that is not water vapour. If vapour made up 1 % of the pressure, 20.93
    // % O2 would count as about 20.72 %.
    const double humid = 1.0 - WaterVaporPressure(temperature, humidity) / pressure;
    const double roomVolts = ROOM_O2 * 0.1;
    const double calVolts = 1.2;
    // Only the room air is corrected for vapour; the calibration gas counts as dry and keeps its
    // full 12 %. With the 1 % example the gain is 8.72 / 0.893, about 9.77 instead of 10.
    const double gain = (ROOM_O2 * humid - 12.0) / (roomVolts - calVolts);
    EXPECT_NEAR(results.o2.gain, gain, 1e-9);
    // The offset is in volts and is subtracted before the gain is applied, so the calibration gas
    // must come back as exactly 12 %.
    EXPECT_NEAR((calVolts - results.o2.offset) * results.o2.gain, 12.0, 1e-9);
}

TEST_F(QVXGXCalTestControllerTest, ASecondGasValveClosedOver120SecondsIsFlushedFirst)
{
    // Both sides of the limit: exactly 120 seconds does not call for a flush, one second more
    // does.
    for (int seconds : {120, 121})
    {
        SetGases(21.0, 0.0, 12.0, 5.0);
        boss.SetSwitch(IOSW_CPXCalGas, true);
        boss.SetSwitch(IOSW_CPXCalGas, false);
        wallClock->Advance(std::chrono::seconds(seconds));
        Sim().switchWrites.clear();
        ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION)) << seconds;
        EXPECT_EQ(window.Count({91, 16}), 1) << seconds;
        // The flush shows as an extra opening of the calibration valve before the normal order. In
        // the second pass the reference valve has been closed as long, yet it is sampled first and
        // gets no flush.
        const std::vector<int> expected = seconds > 120 ? std::vector<int>{CAL_VALVE, REF_VALVE, CAL_VALVE}
                                                        : std::vector<int>{REF_VALVE, CAL_VALVE};
        EXPECT_EQ(ValvesOpened(), expected) << seconds;
    }
}

TEST_F(QVXGXCalTestControllerTest, AnOpenEndedSamplePostsEachQuarterAndEndsOnlyWhenAccepted)
{
    // The O2 input climbs a millivolt a frame from room air.
    o2Ramp = 0.001;
    Controller::GX_CAL_SAMPLE_SETUP setup;
    setup.openEnded = true;
    // The gains undo the simulator's 0.1 V and 0.5 V per percent.
    setup.o2Gain = 10.0;
    setup.co2Gain = 2.0;
    controller.CopySampleSetup(&setup, nullptr);
    // No flush time: an open-ended sample does not need one.
    boss.SetDevSpecDouble(0, HWS_GXCalFlushTime, 0.0);
    std::atomic<int> frames{0};
    onFrame = [&](int)
    {
        // Equality posts the command just once. Frame 260 lies past ten full quarters (250
        // frames), which is where the 50 values expected below come from.
        if (++frames == 260)
            controller.PostThreadCommand(Controller::COMMAND_ACCEPT, 0);
    };
    ASSERT_TRUE(RunCommand(Controller::COMMAND_SAMPLE_NO_VALVE, Controller::STATUS_SAMPLE_NO_VALVE));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{89, 25}, {89, 16}}));

    // Five values a quarter second (25 points), the first the mean of
    // frames 0..24 (the generator's first frame is 0).
    const auto values = window.Of(Controller::MSG_VALUE);
    ASSERT_GE(values.size(), 50u);
    EXPECT_EQ(values.size() % 5, 0u);
    const std::vector<uintptr_t> order = {CHAN_O2V, CHAN_O2Pct, CHAN_CO2V, CHAN_CO2Pct, CHAN_BarommHg};
    for (size_t index = 0; index < values.size(); ++index)
        EXPECT_EQ(values[index].first, order[index % 5]) << index;
    // Each quarter's mean O2 volts is 25 frames of a millivolt higher.
    const double firstVolts = values[0].second / 1000.0;
    // Frames 0 to 24 average 12 mV of ramp, giving 2.105 V; the tolerance covers the half
    // millivolt to the expected figure and the rounding to thousandths.
    EXPECT_NEAR(firstVolts, ROOM_O2 * 0.1 + 0.0125, 0.002);
    // Index 5 is the O2 voltage of the second quarter. The margin of 1 allows for both values
    // having been made whole numbers.
    EXPECT_NEAR(values[5].second - values[0].second, 25, 1);
    EXPECT_EQ(values[4].second, intptr_t(CELL_PRESSURE * 1000.0));

    // The sample's values: the last quarter second of the filtered points.
    QVXGXCalValues sampled;
    controller.GetSampleValues(sampled);
    // Without a valve the gas is humid room air.
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    boss.GetEnvironment(temperature, pressure, humidity);
    const double humid = 1.0 - WaterVaporPressure(temperature, humidity) / pressure;
    // Dividing by the dry share turns the diluted reading into the percentage the gas would have
    // without its vapour.
    EXPECT_NEAR(sampled.o2Percent, sampled.o2Volts * 10.0 / humid, 1e-9);
    // At least nine quarters separate the first from the last, and nine times 25 mV is 0.225 V. A
    // mean over the whole sample would stay below this limit.
    EXPECT_GT(sampled.o2Volts, firstVolts + 0.2);
}

TEST_F(QVXGXCalTestControllerTest, ATimedSampleEndsAtTheFirstQuarterAtOrAfterItsDuration)
{
    Controller::GX_CAL_SAMPLE_SETUP setup;
    setup.o2Gain = setup.co2Gain = 1.0;
    controller.CopySampleSetup(&setup, nullptr);
    // 0.3 s is 30 points: the sample ends with the second quarter, at 50.
    boss.SetDevSpecDouble(0, HWS_GXCalFlushTime, 0.3);
    ASSERT_TRUE(RunCommand(Controller::COMMAND_SAMPLE_REFERENCE, Controller::STATUS_SAMPLE_REFERENCE));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{87, 25}, {87, 16}}));
    // Two quarters of five values each.
    EXPECT_EQ(window.Of(Controller::MSG_VALUE).size(), 10u);
    // The valve is closed after the sample.
    EXPECT_EQ(ValvesOpened(), std::vector<int>{REF_VALVE});
    EXPECT_FALSE(Sim().GetSwitchOutput(REF_VALVE));
    QVXGXCalValues sampled;
    controller.GetSampleValues(sampled);
    EXPECT_NEAR(sampled.o2Volts, 2.1, 1e-12);

    // Accepting a timed sample fails it.
    boss.SetDevSpecDouble(0, HWS_GXCalFlushTime, 60.0);
    // Posted on every frame, because it only matters that one arrives before the 60 s, or 6000
    // points, are over.
    onFrame = [&](int) { controller.PostThreadCommand(Controller::COMMAND_ACCEPT, 0); };
    ASSERT_TRUE(RunCommand(Controller::COMMAND_SAMPLE_CALIBRATION, Controller::STATUS_SAMPLE_CALIBRATION));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{88, 25}, {88, 17}}));
}

TEST_F(QVXGXCalTestControllerTest, AnUnsetFlushTimeFailsEveryTimedProcedureWithoutSampling)
{
    struct Case
    {
        int command;
        std::vector<Status> statuses;
    };
    // The dimming checks report 32 first and fail before reaching 25. The sample without a valve
    // is not open-ended here, so it needs a flush time like the others.
    const Case cases[] = {
        {Controller::COMMAND_CALIBRATE, {{91, 25}, {91, 17}}},
        {Controller::COMMAND_SAMPLE_REFERENCE, {{87, 25}, {87, 17}}},
        {Controller::COMMAND_SAMPLE_NO_VALVE, {{89, 25}, {89, 17}}},
        {Controller::COMMAND_DIMMING_AIR, {{93, 32}, {93, 17}}},
        {Controller::COMMAND_DIMMING_REFERENCE, {{109, 32}, {109, 17}}},
    };
    // Not a number, no end, more samples than can be counted, or less than
    // one sample: as unset.
    for (double flushTime : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300, 0.001})
    {
        boss.SetDevSpecDouble(0, HWS_GXCalFlushTime, flushTime);
        for (const Case& test : cases)
        {
            // An unchanged start count shows that the procedure was refused before any
            // acquisition, not broken off during one.
            const int starts = Sim().startCount;
            ASSERT_TRUE(RunCommand(test.command, test.statuses.back().first)) << test.command;
            EXPECT_EQ(window.Statuses(), test.statuses) << test.command << " " << flushTime;
            EXPECT_EQ(Sim().startCount, starts) << test.command;
        }
    }
}

TEST_F(QVXGXCalTestControllerTest, TheDimmingCheckReportsItsStepsAndLeavesTheSourceUndimmed)
{
    Controller::GX_CHECK_SETUP setup;
    setup.o2Percent = ROOM_O2;
    setup.dimmingVolts = 2.5;
    controller.CopyCheckSetup(&setup, nullptr);
    struct Case
    {
        int command;
        int code;
        int outcome;
    };
    // The analyzer has the air valve but no elevated-CO2 valve.
    const Case cases[] = {{Controller::COMMAND_DIMMING_AIR, 93, 16},
                          {Controller::COMMAND_DIMMING_ELEVATED_CO2, 94, 17},
                          {Controller::COMMAND_DIMMING_REFERENCE, 109, 16}};
    for (const Case& test : cases)
    {
        Sim().outputWrites.clear();
        // The window still holds the values of earlier cases, so a case is judged by whether the
        // total grows.
        const size_t valuesBefore = window.Of(Controller::MSG_VALUE).size();
        ASSERT_TRUE(RunCommand(test.command, test.code));
        EXPECT_EQ(window.Statuses(),
                  (std::vector<Status>{{test.code, 32}, {test.code, 25}, {test.code, test.outcome}}));
        const auto writes = Sim().outputWrites;
        // Two writes at least, so that the first, which dims, and the last, which ends the
        // dimming, are different ones. This holds for the failing check too.
        ASSERT_GE(writes.size(), 2u);
        EXPECT_DOUBLE_EQ(writes.front().second, 2.5) << test.command;
        EXPECT_DOUBLE_EQ(writes.back().second, 0.0) << test.command;
        // The two sides must agree: a check that fails posts no values, and one that succeeds
        // posts some.
        EXPECT_EQ(window.Of(Controller::MSG_VALUE).size() == valuesBefore, test.outcome == 17)
            << test.command;
    }
    QVXGXCalValues values;
    controller.GetCheckValues(values);
    // 2.1 V belongs to the 21 % reference gas of the last check; the air check would have left
    // 2.093 V.
    EXPECT_NEAR(values.o2Volts, 2.1, 1e-12);
}

TEST_F(QVXGXCalTestControllerTest, VerificationNeedsTheCO2CalibrationVoltsAndPrefersANewerCalibration)
{
    // Zero stands for a CO2 calibration voltage that was never stored, and verification must fail
    // without starting to sample.
    boss.SetDevSpecDouble(0, HWS_CO2HiCalV, 0.0);
    const int starts = Sim().startCount;
    ASSERT_TRUE(RunCommand(Controller::COMMAND_VERIFY, Controller::STATUS_VERIFICATION));
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{92, 25}, {92, 17}}));
    EXPECT_EQ(Sim().startCount, starts);

    boss.SetDevSpecDouble(0, HWS_CO2HiCalV, 1.5);
    boss.SetDevSpecDouble(0, HWS_CO2HiRefDimV, 3.0);
    boss.SetDevSpecDouble(0, HWS_O2HiPhaseDelay, 0.6);
    boss.SetDevSpecDateTime(0, HWS_CO2SetupDate, QVXOleDateTime(2026, 6, 1, 0, 0, 0));
    Controller::GX_LATEST_CALIBRATION latest;
    latest.o2PhaseDelay = 0.8;
    // The controller is given the address, not a copy: the loop below changes the time in this
    // same object without handing it over again.
    controller.SetLatestCalibration(&latest);
    struct Case
    {
        QVXOleDateTime calibrationTime;
        double phaseDelay;
    };
    // A calibration later than the stored set-up date supplies its own phase delay, 0.8. An
    // earlier one, or one without a time, leaves the device's stored 0.6 in use.
    const Case cases[] = {{QVXOleDateTime(2026, 12, 1, 0, 0, 0), 0.8},
                          {QVXOleDateTime(2026, 1, 1, 0, 0, 0), 0.6},
                          {QVXOleDateTime(), 0.6}};
    for (const Case& test : cases)
    {
        latest.calibrationTime = test.calibrationTime;
        Sim().switchWrites.clear();
        Sim().outputWrites.clear();
        ASSERT_TRUE(RunCommand(Controller::COMMAND_VERIFY, Controller::STATUS_VERIFICATION));
        EXPECT_EQ(window.Statuses(), (std::vector<Status>{{92, 25}, {92, 16}}));
        GX_CAL_CHECK_RESULTS results;
        controller.GetCalCheckValues(results);
        EXPECT_EQ(results.o2.phaseDelay, test.phaseDelay);
        EXPECT_EQ(results.pumpOnPressure, CELL_PRESSURE);
        // Pump off, then on; the source dimmed for the last acquisition only.
        std::vector<bool> pump;
        for (const auto& [output, on] : Sim().switchWrites)
            if (output == PUMP)
                pump.push_back(on);
        ASSERT_FALSE(pump.empty());
        EXPECT_TRUE(pump.back());
        // One switch-on in all, and it is the last pump write, so every switch-off came before it.
        EXPECT_EQ(std::count(pump.begin(), pump.end(), true), 1);
        const auto writes = Sim().outputWrites;
        ASSERT_FALSE(writes.empty());
        EXPECT_DOUBLE_EQ(writes.back().second, 0.0);
    }
}

TEST_F(QVXGXCalTestControllerTest, AStopDuringAProcedureFailsItAndTidiesUp)
{
    Controller::GX_CAL_SAMPLE_SETUP setup;
    // Open-ended, so the sample cannot finish by itself before the stop arrives.
    setup.openEnded = true;
    setup.o2Gain = setup.co2Gain = 1.0;
    controller.CopySampleSetup(&setup, nullptr);
    ASSERT_TRUE(controller.StartThread());
    // Posted directly, because RunCommand() waits for a final report that comes here only through
    // the stop.
    controller.PostThreadCommand(Controller::COMMAND_SAMPLE_AIR, 0);
    // A posted value proves that sampling is under way, so the stop falls inside the procedure and
    // not before it.
    ASSERT_TRUE(window.WaitFor([&] { return !window.Of(Controller::MSG_VALUE).empty(); }));
    ASSERT_TRUE(controller.StopThread());
    // Read straight after StopThread(), so the failure must have been reported by the time that
    // call returns.
    EXPECT_EQ(window.Statuses(), (std::vector<Status>{{90, 25}, {90, 17}}));
    EXPECT_FALSE(boss.IsSampling());
    EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
}

TEST_F(QVXGXCalTestControllerTest, EverySingleGasSampleStartsWithTheSourceUndimmed)
{
    Controller::GX_CAL_SAMPLE_SETUP setup;
    setup.o2Gain = setup.co2Gain = 1.0;
    controller.CopySampleSetup(&setup, nullptr);
    const std::pair<int, int> commands[] = {{Controller::COMMAND_SAMPLE_REFERENCE, 87},
                                            {Controller::COMMAND_SAMPLE_CALIBRATION, 88},
                                            {Controller::COMMAND_SAMPLE_NO_VALVE, 89},
                                            {Controller::COMMAND_SAMPLE_AIR, 90}};
    for (const auto& [command, code] : commands)
    {
        // Leaves the source dimmed on purpose; the log is cleared afterwards so that it holds the
        // controller's own writes alone.
        boss.SetOutputVolts(DAC_CO2BulbDimV, 2.5);
        Sim().outputWrites.clear();
        const int starts = Sim().startCount;
        ASSERT_TRUE(RunCommand(command, code));
        EXPECT_EQ(window.Statuses(), (std::vector<Status>{{code, 25}, {code, 16}})) << command;
        // Exactly one write is allowed, of 0 V: the sample removes the dimming and never dims the
        // source itself.
        EXPECT_EQ(Sim().outputWrites, (std::vector<std::pair<int, double>>{{0, 0.0}})) << command;
        EXPECT_EQ(Sim().startCount, starts + 1) << command;
    }
}

TEST_F(QVXGXCalTestControllerTest, AnAcquisitionRefusedBeforeItsFirstSampleClosesItsValve)
{
    struct Case
    {
        // At 4 frames a second a quarter second holds a single frame, against 25 at the usual
        // rate.
        int nativeRate;
        bool failStart;
    };
    // Too slow a rate for a quarter second, or sampling that does not start.
    for (const Case& test : {Case{4, false}, Case{100, true}})
    {
        QVXSimConfig config = GasBoxConfig();
        config.nativeRate = test.nativeRate;
        config.failStart = test.failStart;
        // These cases need a simulator configured before the device connects, so each builds its
        // own scope, boss, window and controller, in that order, instead of using the fixture's.
        QVXSimIOManScope scope({SIM_IOMAN}, config);
        QVXVKTRBoss cart(MakeTestDevice);
        ASSERT_TRUE(cart.ConnectDevice(cart.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1))));
        cart.SetDevSpecDouble(0, HWS_GXCalFlushTime, 0.5);
        WaitingWindow screen;
        Controller refused(&cart, &screen);
        refused.SetPause([](int) {});
        ASSERT_TRUE(RunToFinalStatus(refused, screen, Controller::COMMAND_SAMPLE_REFERENCE, 87));
        EXPECT_EQ(screen.Statuses(), (std::vector<Status>{{87, 25}, {87, 17}})) << test.nativeRate;
        QVXSimIOMan& sim = *scope.made.at(0);
        // The valve must have been opened at some point; otherwise finding it closed below would
        // prove nothing.
        EXPECT_NE(
            std::find(sim.switchWrites.begin(), sim.switchWrites.end(), std::make_pair(int(REF_VALVE), true)),
            sim.switchWrites.end());
        EXPECT_FALSE(sim.GetSwitchOutput(REF_VALVE)) << test.nativeRate;
        EXPECT_EQ(cart.GetActiveChannelTotal(), 0) << test.nativeRate;
        EXPECT_FALSE(cart.IsSampling());
        ASSERT_TRUE(refused.StopThread());
    }
}

TEST_F(QVXGXCalTestControllerTest, LiveValuesBeyondAnIntegerAreHeldAtItsEndAndNoNumberIsZero)
{
    const QVXChanModel none;
    Controller::GX_CAL_SAMPLE_SETUP setup;
    setup.openEnded = true;
    // About 2 V times 1e300 is far beyond 32 bits, and a gain that is not a number makes the CO2
    // percentage not a number either.
    setup.o2Gain = 1e300;
    setup.co2Gain = std::nan("");
    // The set-up holds the address of the model, which therefore has to outlive the sample.
    setup.o2Model = setup.co2Model = &none;
    controller.CopySampleSetup(&setup, nullptr);
    std::atomic<int> frames{0};
    onFrame = [&](int)
    {
        // Frame 60 comes after two full quarters, enough for at least one complete group of five
        // values.
        if (++frames == 60)
            controller.PostThreadCommand(Controller::COMMAND_ACCEPT, 0);
    };
    ASSERT_TRUE(RunCommand(Controller::COMMAND_SAMPLE_NO_VALVE, Controller::STATUS_SAMPLE_NO_VALVE));
    const auto values = window.Of(Controller::MSG_VALUE);
    ASSERT_GE(values.size(), 5u);
    for (size_t index = 0; index + 5 <= values.size(); index += 5)
    {
        // In each group of five, position 1 is the O2 percentage, held at 2147483647, and position
        // 3 the CO2 percentage, sent as 0. The pressure at position 4 shows that its neighbours'
        // bad values do not spread.
        EXPECT_EQ(values[index + 1].second, intptr_t(std::numeric_limits<int32_t>::max())) << index;
        EXPECT_EQ(values[index + 3].second, 0) << index;
        EXPECT_EQ(values[index + 4].second, intptr_t(CELL_PRESSURE * 1000.0)) << index;
    }
}

TEST_F(QVXGXCalTestControllerTest, AProcedureKeepsTheSetUpItStartedWithAndTheDumpSwitchHolds)
{
    // The screen hands over a new set-up while a sample runs: the sample
    // goes on with the one it started with.
    Controller::GX_CAL_SAMPLE_SETUP setup;
    setup.openEnded = true;
    setup.o2Gain = 10.0;
    setup.co2Gain = 1.0;
    controller.CopySampleSetup(&setup, nullptr);
    std::atomic<int> frames{0};
    onFrame = [&](int)
    {
        // Kept in a local so that both comparisons below see the same count.
        const int frame = ++frames;
        // The change falls in the third quarter and the acceptance after the fourth, so values are
        // posted both before and after the new set-up arrives.
        if (frame == 60)
        {
            Controller::GX_CAL_SAMPLE_SETUP other = setup;
            other.o2Gain = 20.0;
            controller.CopySampleSetup(&other, nullptr);
        }
        if (frame == 120)
            controller.PostThreadCommand(Controller::COMMAND_ACCEPT, 0);
    };
    ASSERT_TRUE(RunCommand(Controller::COMMAND_SAMPLE_NO_VALVE, Controller::STATUS_SAMPLE_NO_VALVE));
    const auto values = window.Of(Controller::MSG_VALUE);
    ASSERT_GE(values.size(), 20u);
    // The wide margin of 2000 takes in the vapour correction but not the new gain: 2093 mV gives
    // about 20930 with a gain of 10 and about 41860 with 20.
    for (size_t index = 0; index + 5 <= values.size(); index += 5)
        EXPECT_NEAR(double(values[index + 1].second), 10.0 * double(values[index].second), 2000.0) << index;
    Controller::GX_CAL_SAMPLE_SETUP handed;
    controller.CopySampleSetup(nullptr, &handed);
    // The new set-up was stored, although the running sample did not use it.
    EXPECT_EQ(handed.o2Gain, 20.0);

    // The dump switched on after the thread started is taken by the next
    // calibration.
    onFrame = nullptr;
    controller.SetDebugDump(true);
    SetGases(21.0, 0.0, 12.0, 5.0);
    ASSERT_TRUE(RunCommand(Controller::COMMAND_CALIBRATE, Controller::STATUS_CALIBRATION));
    EXPECT_EQ(window.Count({91, 16}), 1);
    const std::string dump = controller.GetLastDumpPath();
    ASSERT_FALSE(dump.empty());
    // rfind() with position 0 returns 0 only if the path begins with the test's own home folder,
    // so the dump was written there.
    EXPECT_EQ(dump.rfind(settings.Home(), 0), 0u);
}
