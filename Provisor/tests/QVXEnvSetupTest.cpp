/*
 * Runs the environmental set-up step against a simulated I/O board with fixed sensor voltages.
 * Page 0 takes the room conditions, page 1 measures with live readings, and page 2 judges the
 * offsets and the gain, which can then be stored and reported. The controller posts its messages
 * to a waiting window, and the tests pass them on to the step by hand, so a test has to wait for a
 * message before it acts on it. The registry and the boss are shared between the fixture and the
 * step.
 */
#include "QVXEnvSetup.h"

#include "QVXCalLog.h"
#include "QVXEnvSetupPnl.h"
#include "QVXEarlierRunSettings.h"
#include "QVXEnvTestController.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXSimIOMan.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXProvisorStepTest.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKEdit.h"
#include "QVXVTKSlider.h"
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Status = controllertests::WaitingWindow::Status;

// The room the reference instruments read, and what the unit's sensors
// give in it: the temperature 0.5 mV and the barometer 1 mV above the
// nominal 10 mV per degree and per mmHg, the humidity sensor 1.24 V above
// its offset.
constexpr double ROOM_C = 22.0;
constexpr double ROOM_MMHG = 760.0;
constexpr double ROOM_RH = 40.0;
constexpr double HUMIDITY_OFFSET_V = 0.8;
// 22 / 100 + 0.0005 = 0.2205 V. The extra 0.0005 V is the offset the set-up has to find.
constexpr double TEMP_VOLTS = ROOM_C / 100.0 + 0.0005;
constexpr double BARO_VOLTS = ROOM_MMHG / 100.0 + 0.001;
constexpr double HUMIDITY_VOLTS = HUMIDITY_OFFSET_V + 1.24;

// The slot numbers given here are the ones the generator in SetUp tells the sensors apart by.
QVXSimConfig EnvironmentSensors()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_TempV, 0}, {CHAN_BaroPrV, 1}, {CHAN_HumidityV, 2}};
    config.autoFrames = 1;
    return config;
}

class QVXEnvSetupTest : public QVXProvisorStepTest
{
protected:
    QVXEnvSetupTest() : QVXProvisorStepTest("QVXProvisorEnvIOMan", EnvironmentSensors()) {}
    void SetUp() override
    {
        QVXProvisorStepTest::SetUp();
        // The base SetUp has to come first, since at(0) throws while no simulated board exists.
        // The voltages are in place before the step starts.
        sims.made.at(0)->SetGenerator(
            [](int, int slot) { return slot == 0   ? TEMP_VOLTS
                                       : slot == 1 ? BARO_VOLTS
                                                   : HUMIDITY_VOLTS; });
        step.Start(0, &registry, &boss, &window);
    }
    // Also runs when an ASSERT ends a test early, so a measurement still under way is stopped
    // before the step is destroyed.
    void TearDown() override { step.StopController(); }

    bool Enter(int page) { return EnterPage(step, page); }

    QVXEnvSetup step;
};
} // namespace

TEST_F(QVXEnvSetupTest, TheRoomEnteredAndTheSensorsReadGiveOffsetsAndAGainThatPass)
{
    // Written before page 0 is entered, because entering the page fills its fields from the unit.
    boss.SetDevSpecDouble(0, HWS_EnvRHumOffsetV, HUMIDITY_OFFSET_V);
    ASSERT_TRUE(Enter(0));
    EXPECT_EQ(panel, step.Panel());
    EXPECT_EQ(text, "Enter the current environmental conditions.");
    // The settings' last room, and the unit's stored humidity offset.
    EXPECT_EQ(step.Panel()->TemperatureEdit()->text().toStdString(), "23.00");
    EXPECT_DOUBLE_EQ(step.Panel()->EnteredHumidityOffset(), HUMIDITY_OFFSET_V);
    step.Panel()->TemperatureEdit()->SetEditFPVal(ROOM_C, 2);
    step.Panel()->PressureEdit()->SetEditFPVal(ROOM_MMHG, 1);
    step.Panel()->HumidityEdit()->SetEditFPVal(ROOM_RH, 2);
    // With false the page is left by Next and its entries are taken over; with true, as on Cancel,
    // they are not confirmed.
    ASSERT_TRUE(step.LeavePage(0, false));
    EXPECT_DOUBLE_EQ(registry.targBarommHg, ROOM_MMHG);

    ASSERT_TRUE(Enter(1));
    EXPECT_EQ(text, "Adjust the barometric pressure sensor output.");
    // Six values are two rounds of the three sensors, so the first two entries are the temperature
    // and the pressure.
    ASSERT_TRUE(window.WaitFor([&] { return window.Of(QVXEnvTestController::MSG_LIVE_VALUE).size() >= 6; }));
    const auto live = window.Of(QVXEnvTestController::MSG_LIVE_VALUE);
    // Degrees C and mmHg in thousandths, cut.
    EXPECT_EQ(live[0].first, 0u);
    // 0.2205 V x 100 x 1000 = 22050. The tolerance of 1 allows for a cut that lands just below.
    EXPECT_NEAR(double(live[0].second), 22050.0, 1.0);
    EXPECT_EQ(live[1].first, 1u);
    EXPECT_NEAR(double(live[1].second), 760100.0, 1.0);
    step.OnControllerMsg262(live[1].first, live[1].second);
    step.Panel()->resize(500, 400);
    QVXSaveScreen(*step.Panel(), "ProvisorEnvironmentSliders");

    // Next while measuring: the page stays until the measurement is done.
    EXPECT_FALSE(step.LeavePage(1, false));
    // The refused LeavePage has asked the measurement to end; this status tells that it has.
    // Passing it to OnDeviceError stops the controller and answers ACTION_NEXT, after which the
    // same LeavePage succeeds.
    ASSERT_TRUE(window.WaitForStatus({QVXEnvTestController::STATUS_ENVIRONMENT, 16}));
    std::string message;
    EXPECT_EQ(step.OnDeviceError(QVXEnvTestController::STATUS_ENVIRONMENT, 16, message),
              QVXSetup::ACTION_NEXT);
    EXPECT_FALSE(step.IsControllerRunning());
    EXPECT_TRUE(step.LeavePage(1, false));

    ASSERT_TRUE(Enter(2));
    EXPECT_TRUE(step.IsComplete());
    EXPECT_FALSE(step.HasFailed());
    EXPECT_EQ(colour, QVXSetup::PASSED_GREEN);
    // Offset is the voltage read less the nominal one: 0.2205 - 0.22 = 0.0005 V here, and 7.601 -
    // 7.6 = 0.001 V for the barometer.
    EXPECT_NEAR(step.Results()[0].offset, 0.0005, 1e-6);
    EXPECT_NEAR(step.Results()[1].offset, 0.001, 1e-6);
    const double factor = QVXEnvTestController::HumidityTempFactor(ROOM_C);
    // The sensor reads 2.04 V, 1.24 V above its offset, so the gain is 40 / 1.24 = 32.26 times the
    // temperature factor.
    EXPECT_NEAR(step.Results()[2].gain, factor * ROOM_RH / (HUMIDITY_VOLTS - HUMIDITY_OFFSET_V), 1e-6);
    QVXSaveScreen(*step.Panel(), "ProvisorEnvironmentResults");

    step.StoreToDevice();
    QVXCalLog report;
    step.ReportResults(report);
    // The heading and four values. The humidity offset in row 3 has no limits, so its minimum is
    // empty.
    ASSERT_EQ(report.Rows().size(), 5u);
    EXPECT_EQ(report.Rows()[1].value, "0.001");
    EXPECT_EQ(report.Rows()[3].min, "");
    EXPECT_FALSE(report.Rows()[4].failed);
}

// The room and the units confirmed on the first page are the technician's,
// also where they equal the program's defaults; Cancel confirms nothing.
TEST_F(QVXEnvSetupTest, ConditionsConfirmedAtTheirDefaultsStayChoicesThroughRestarts)
{
    const std::pair<std::string, const char*> values[] = {
        {"SoftWare\\Velorant\\Provisor", "TargTempDegC"}, {"SoftWare\\Velorant\\Provisor", "TargBarommHg"},
        {"SoftWare\\Velorant\\Provisor", "TargRHumPct"},  {"SoftWare\\Velorant\\Common", "Temperature Unit"},
        {"SoftWare\\Velorant\\Common", "Pressure Unit"},
    };
    ASSERT_TRUE(Enter(0));
    // Left by Cancel: the Store that follows must not mark the values as chosen.
    step.LeavePage(0, true);
    registry.Store();
    for (const auto& [key, name] : values)
        EXPECT_FALSE(QVXIsRecordedAsChoice(key, name)) << name;

    ASSERT_TRUE(Enter(0));
    ASSERT_TRUE(step.LeavePage(0, false));
    registry.Store();
    // A second registry that loads and stores stands for a restart of the program; the marks must
    // survive the defaults being written back.
    QVXProvisorRegistry restarted;
    restarted.Load();
    restarted.Store();
    for (const auto& [key, name] : values)
        EXPECT_TRUE(QVXIsRecordedAsChoice(key, name)) << name;
}

TEST_F(QVXEnvSetupTest, AUnitWithoutAnEnvironmentalSetUpReportsNothing)
{
    // No measurement has run and the unit holds no set-up, so not even a heading is written.
    QVXCalLog report;
    step.ReportResults(report);
    EXPECT_TRUE(report.Rows().empty());
}

TEST_F(QVXEnvSetupTest, AHumidityOffsetHasNoLimitsAndAGainOutsideItsLimitsFails)
{
    ASSERT_TRUE(Enter(0));
    step.Panel()->TemperatureEdit()->SetEditFPVal(ROOM_C, 2);
    step.Panel()->PressureEdit()->SetEditFPVal(ROOM_MMHG, 1);
    // A humidity far off what the sensor reads: the gain leaves its limits.
    step.Panel()->HumidityEdit()->SetEditFPVal(90.0, 2);
    // With this offset the sensor stands 2.04 + 9 = 11.04 V above it, and 90 / 11.04 gives a gain
    // near 8.2 before the temperature factor, against 32.26 in the test above.
    step.Panel()->HumidityOffsetEdit()->SetEditFPVal(-9.0, 2);
    ASSERT_TRUE(step.LeavePage(0, false));
    ASSERT_TRUE(Enter(1));
    ASSERT_TRUE(window.WaitFor([&] { return window.Of(QVXEnvTestController::MSG_LIVE_VALUE).size() >= 3; }));
    EXPECT_FALSE(step.LeavePage(1, false));
    ASSERT_TRUE(window.WaitForStatus({QVXEnvTestController::STATUS_ENVIRONMENT, 16}));
    std::string message;
    // The step has to be told of the end before page 2 can judge the results.
    step.OnDeviceError(QVXEnvTestController::STATUS_ENVIRONMENT, 16, message);
    ASSERT_TRUE(Enter(2));
    EXPECT_TRUE(step.HasFailed());
    EXPECT_EQ(colour, QVXSetup::FAILED_RED);
    EXPECT_EQ(text, "Setup FAILED and cannot be saved to the device!");
    // The offset typed is kept as entered; the failure comes from the gain.
    EXPECT_DOUBLE_EQ(step.Results()[2].offset, -9.0);
}
