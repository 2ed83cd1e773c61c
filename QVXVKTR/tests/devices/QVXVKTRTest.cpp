/*
 * Covers what the devices have in common: channel ids, calibrations, on and off times, stored
 * switch times, output volts, the update of dependent channels and the registry name. A bare
 * device on a simulated manager serves for these. The later tests run a blood pressure monitor, a
 * treadmill and an oxygen fixture on simulators of their own. Time is moved with a test clock, and
 * errors are checked through the captured messages.
 */
#include "QVXVKTR.h"

#include "QVXBPVKTR.h"
#include "QVXSimIOMan.h"
#include "QVXTMillVKTR.h"
#include "QVXVornVKTR.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// Adds only what the base leaves to its subclasses: creating and deleting the manager. Where no
// simulator scope is open for the name, the device has no manager, which one test relies on.
// SetTableChannel is made public so that a test can plant its own channels.
class SimDevice : public QVXVKTR
{
public:
    SimDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index)
    {
        CreateIOMan("QVXTestIOMan");
    }
    ~SimDevice() override { DeleteIOMan(); }
    using QVXVKTR::SetTableChannel;
};

QVXSimConfig DeviceConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_Flow, 0}};
    config.switchOutputs = {{IOSW_GXVacuum, 0}, {IOSW_ZeroFlow, 1}};
    config.dacOutputs = {{DAC_LoFlowOffsetV, 0}};
    config.knowsPowerOnTime = true;
    return config;
}
} // namespace

TEST(QVXVKTRTest, RawIdsNameRawSlotsAndBadIdsAreReported)
{
    QVXSimIOManScope sims({"QVXTestIOMan"}, DeviceConfig());
    SimDevice device(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1), 0);
    QVXCapturedReports reports;
    // A raw id is the flag plus a slot number. The reported 16448 is 16384 + 64, so the flag is
    // 16384 and slot 64 is already out of range.
    EXPECT_NE(device.GetChannel(RAW_INPUT_CHANNEL_FLAG | 5), nullptr);
    EXPECT_EQ(device.GetChannel(RAW_INPUT_CHANNEL_FLAG | 64), nullptr);
    EXPECT_EQ(device.GetChannel(-1), nullptr);
    // This negative number has the flag bit set and slot bits of 0. It must be refused for its
    // sign, or it would pass as raw slot 0.
    EXPECT_EQ(device.GetChannel(INT32_MIN | RAW_INPUT_CHANNEL_FLAG), nullptr);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid channel ID: 16448.", "Invalid channel ID: -1.",
                                        "Invalid channel ID: -2147467264."}));

    // The variables start with values other than the defaults, so the test sees that all three are
    // overwritten: no offset, no gains and a delay of 1.
    double offset = 7.0, delay = 0.0;
    std::vector<double> gains = {3.0};
    device.GetChannelCal(RAW_INPUT_CHANNEL_FLAG | 5, offset, gains, delay);
    EXPECT_EQ(offset, 0.0);
    EXPECT_TRUE(gains.empty());
    EXPECT_EQ(delay, 1.0);
    device.GetChannelCal(CHAN_Volume, offset, gains, delay);
    EXPECT_EQ(delay, 1.0);
}

TEST(QVXVKTRTest, WarmUpAndOffTimeStagesFollowTheOnTime)
{
    std::vector<QVXVKTR::Stage> stages;
    // Four numbers make three stages. The first, 600, applies when the on time is unknown (-1).
    // Then 300 applies below 120 seconds and 60 from 120 seconds on, so 119 gives 300 and 120
    // gives 60.
    QVXVKTR::BuildStages({600, 300, 120, 60}, stages);
    ASSERT_EQ(stages.size(), 3u);
    struct Case
    {
        int64_t onSeconds;
        int expected;
    } cases[] = {{100, 300}, {150, 60}, {-1, 600}, {0, 300}, {119, 300}, {120, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(QVXVKTR::SelectStage(stages, c.onSeconds), c.expected) << c.onSeconds;
    // A single number applies whatever the on time is, and an empty list gives 0.
    QVXVKTR::BuildStages({1800}, stages);
    EXPECT_EQ(QVXVKTR::SelectStage(stages, 5000), 1800);
    QVXVKTR::BuildStages({}, stages);
    EXPECT_EQ(QVXVKTR::SelectStage(stages, 5000), 0);
}

TEST(QVXVKTRTest, ReadyAfterTheMinimumRuntimeAndNeverDueWithoutAnOffTime)
{
    QVXFreshSettings settings;
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 1, 8, 0, 0));
    QVXSetWallClock(clock);
    {
        QVXSimIOManScope sims({"QVXTestIOMan"}, DeviceConfig());
        SimDevice device(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1), 0);
        ASSERT_TRUE(device.Connect());
        device.InitIOSwitchSettings();
        device.GetIOSwitchSettings().SetMinRuntimes(IOSW_GXVacuum, {1800});
        QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\VKTRBoss");
        // The runtime is stored and loaded again before it is used, so the check below also covers
        // its way through the registry.
        ASSERT_TRUE(device.StoreRegistry(key));
        ASSERT_TRUE(device.LoadRegistry(key));
        ASSERT_TRUE(device.SetSwitch(IOSW_GXVacuum, true));
        // One second short of the minimum is not ready, and exactly 1800 seconds is: the limit is
        // inclusive.
        clock->Advance(std::chrono::seconds(1799));
        int secondsOn = 0, minimum = 0;
        EXPECT_FALSE(device.IsIOReady(IOSW_GXVacuum, secondsOn, minimum));
        EXPECT_EQ(secondsOn, 1799);
        EXPECT_EQ(minimum, 1800);
        clock->Advance(std::chrono::seconds(1));
        EXPECT_TRUE(device.IsIOReady(IOSW_GXVacuum, secondsOn, minimum));

        int secondsOff = 0, maximum = 0;
        clock->Advance(std::chrono::hours(5));
        // No maximum off time is set for the zero switch. A maximum of 0 means no limit, so even
        // after five hours it is not due.
        EXPECT_FALSE(device.IsIODue(IOSW_ZeroFlow, secondsOff, maximum));
        EXPECT_EQ(maximum, 0);
        QVXCapturedReports reports;
        EXPECT_FALSE(device.IsIOReady(40, secondsOn, minimum));
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid IO ready: 40."});
    }
    QVXSetWallClock(nullptr);
}

TEST(QVXVKTRTest, SwitchTimesAreStoredWithTheirOffsetAndOldTextIsLocal)
{
    auto time = std::chrono::system_clock::from_time_t(1790000000);
    std::string text = IOSwitchSettings::FormatSwitchTime(time);
    // The text has 19 characters for date and time and 6 for the offset, such as +01:00. It holds
    // whole seconds, which is enough for the instant to come back exactly.
    EXPECT_EQ(text.size(), 25u);
    EXPECT_EQ(IOSwitchSettings::ParseSwitchTime(text), time);
    // 11:00 at one hour ahead is the same instant as 10:00 UTC, so the offset must be taken into
    // account.
    EXPECT_EQ(IOSwitchSettings::ParseSwitchTime("2026-12-13T11:00:00+01:00"),
              IOSwitchSettings::ParseSwitchTime("2026-12-13T10:00:00Z"));
    EXPECT_FALSE(IOSwitchSettings::ParseSwitchTime("12/13/2026 11:00:00 AM"));
    IOSwitchSettings switches;
    QVXIOCapabilities capabilities;
    // The switch has to be among the capabilities before the defaults are set from them.
    capabilities.SetSwitch(3, true);
    switches.SetDefaults(&capabilities);
    // The index works out as 25 + 75 + 1 = 101, an entry of switch 3. The strict parser above
    // refuses this older form, but loading accepts it as local time with the month first: 1 March,
    // 8:00.
    switches.SetString(25 + 25 * 3 + 1, "3/1/2026 8:00:00 AM");
    EXPECT_EQ(switches.GetSwitchTime(3), QVXTestWallClock::FromLocal(2026, 3, 1, 8, 0, 0));
}

TEST(QVXVKTRTest, AnOutputIsDrivenOncePerValue)
{
    QVXSimIOManScope sims({"QVXTestIOMan"}, DeviceConfig());
    SimDevice device(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1), 0);
    sims.made.at(0)->ConfigureAnalogOutput(0, -5.0, 5.0);
    device.Connect();
    device.InitDACSettings();
    device.SetOutputVolts(DAC_LoFlowOffsetV, 1.25);
    // The same value again must not reach the hardware, so the log holds one write.
    device.SetOutputVolts(DAC_LoFlowOffsetV, 1.25);
    EXPECT_EQ(sims.made.at(0)->outputWrites, (std::vector<std::pair<int, double>>{{0, 1.25}}));
    // 9.0 V lies above the configured range, and the device reports the limit of 5.0 V instead.
    device.SetOutputVolts(DAC_LoFlowOffsetV, 9.0);
    EXPECT_EQ(device.GetOutputVolts(DAC_LoFlowOffsetV), 5.0);
}

TEST(QVXVKTRTest, CircularSourcesStopAfterTheirPassLimit)
{
    QVXSimIOManScope sims({"QVXTestIOMan"}, DeviceConfig());
    SimDevice device(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1), 0);
    device.Connect();
    // Each channel waits for the other one, so neither can be updated first. The update must give
    // up and return false instead of looping forever.
    QVXChannel first, second;
    first.SetSource(&second);
    second.SetSource(&first);
    first.SetActive(true);
    second.SetActive(true);
    device.SetTableChannel(CHAN_Volume, &first);
    device.SetTableChannel(CHAN_VolUncorr, &second);
    EXPECT_FALSE(device.UpdateChannels());
    EXPECT_FALSE(first.IsUpdated());
    EXPECT_FALSE(second.IsUpdated());
    // The channels are locals that are destroyed before the device, which was declared earlier.
    // Clearing the table keeps the device from holding pointers to them.
    device.SetTableChannel(CHAN_Volume, nullptr);
    device.SetTableChannel(CHAN_VolUncorr, nullptr);
}

TEST(QVXVKTRTest, RegistryKeyIsNamedBySerialNumberOrPort)
{
    QVXSimIOManScope sims({"QVXTestIOMan"}, DeviceConfig());
    SimDevice device(HARDWARE_TYPE(36), HARDWARE_COM_PORT(3), 0);
    // Without a serial number the port, 3, tells units of one type apart. Once a serial number is
    // set, it takes the port's place.
    EXPECT_EQ(device.GetRegistryKeyName(), "VKTR36_3");
    device.SetDevSpecString(HWS_HwSerialNum, "S");
    EXPECT_EQ(device.GetRegistryKeyName(), "VKTR36_S");
}

TEST(QVXVKTRTest, WithoutAManagerEveryOperationReportsAndStaysNeutral)
{
    // No simulator scope is open, so the device has no manager. Both calls must return false, with
    // one message each.
    SimDevice device(HARDWARE_TYPE(5), HARDWARE_COM_PORT(1), 0);
    QVXCapturedReports reports;
    EXPECT_FALSE(device.Connect());
    EXPECT_FALSE(device.StartSamplingChecked({}, 0.0));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"No IO manager!", "No IO manager!"}));
}

TEST(QVXInstrumentVKTRTest, BloodPressureInTheOtherUnitComesThroughADerivedChannel)
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_SysBPmmHg, 0}, {CHAN_DiaBPmmHg, 1}, {CHAN_HR, 2}};
    QVXSimIOManScope sims({"QVXTangoBPIOMan"}, config);
    QVXBPVKTR monitor(HARDWARE_TYPE(56), HARDWARE_COM_PORT(2), 0);
    ASSERT_TRUE(monitor.Connect());
    sims.made.at(0)->SetGenerator([](int, int slot) { return slot == 0 ? 120.0 : 80.0; });
    // The unit measures mmHg only. Activating the kPa channel must also activate the mmHg channel
    // it is calculated from.
    ASSERT_TRUE(monitor.ActivateChannel(CHAN_SysBPKPa));
    EXPECT_TRUE(monitor.IsChannelActive(CHAN_SysBPmmHg));
    ASSERT_TRUE(monitor.StartSamplingHere());
    sims.made.at(0)->Generate(1);
    ASSERT_EQ(monitor.WaitForDataReady(0, 0), 1);
    ASSERT_TRUE(monitor.UpdateChannels());
    // 120 mmHg x 0.13332239 is about 16.0 kPa, while the mmHg channel keeps its 120.
    EXPECT_DOUBLE_EQ(monitor.GetChannel(CHAN_SysBPKPa)->GetValue(), 120.0 * 0.13332239);
    EXPECT_DOUBLE_EQ(monitor.GetChannel(CHAN_SysBPmmHg)->GetValue(), 120.0);
    monitor.StopSampling();
    QVXCapturedReports reports;
    EXPECT_FALSE(monitor.ActivateChannel(CHAN_Flow));
}

TEST(QVXInstrumentVKTRTest, TreadmillOffersMphAndResetsGradeBeforeBeltAndSpeedLast)
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_SpeedKPH, 0}, {CHAN_Grade, 1}};
    config.switchOutputs = {{IOSW_TMillBelt, 0}};
    config.dacOutputs = {{DAC_TMillSpeed, 0}, {DAC_TMillGrade, 1}};
    QVXSimIOManScope sims({"QVXTrackMasterIOMan"}, config);
    QVXTMillVKTR treadmill(HARDWARE_TYPE(48), HARDWARE_COM_PORT(4), 0);
    QVXSimIOMan& sim = *sims.made.at(0);
    // The speed output starts at 0.5, not 0, so the lowest value a reset can give it is 0.5.
    sim.ConfigureAnalogOutput(0, 0.5, 10.0);
    sim.ConfigureAnalogOutput(1, 0.0, 10.0);
    ASSERT_TRUE(treadmill.Connect());
    treadmill.InitDACSettings();
    EXPECT_TRUE(treadmill.HasInputChannel(CHAN_SpeedMPH));
    sim.SetGenerator([](int, int) { return 10.0; });
    ASSERT_TRUE(treadmill.ActivateChannel(CHAN_SpeedMPH));
    ASSERT_TRUE(treadmill.StartSamplingHere());
    sim.Generate(1);
    treadmill.WaitForDataReady(0, 0);
    treadmill.UpdateChannels();
    // The unit reports km/h only, and the reading of 10 becomes about 6.21 mph.
    EXPECT_DOUBLE_EQ(treadmill.GetChannel(CHAN_SpeedMPH)->GetValue(), 10.0 * 0.62137119224);
    treadmill.StopSampling();

    treadmill.SetOutputVolts(DAC_TMillGrade, 3.0);
    treadmill.SetSwitch(IOSW_TMillBelt, true);
    // The logs are emptied so that they show only what the reset itself writes.
    sim.outputWrites.clear();
    sim.switchWrites.clear();
    treadmill.ResetSwitches();
    // The grade, output 1, goes to 0.0 before the speed, output 0, goes to the low end of its
    // range.
    EXPECT_EQ(sim.outputWrites, (std::vector<std::pair<int, double>>{{1, 0.0}, {0, 0.5}}));
    EXPECT_EQ(sim.switchWrites, (std::vector<std::pair<int, bool>>{{0, false}}));
}

TEST(QVXInstrumentVKTRTest, OxygenFixtureTakesRawInputs)
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_O2V, 0}};
    QVXSimIOManScope sims({"QVXDKTRIOMan"}, config);
    QVXVornVKTR fixture(HARDWARE_TYPE(39), HARDWARE_COM_PORT(0), 0);
    // Raw input 3 is not among the configured channels. The flag with the slot number is enough to
    // activate it, and the manager must then show that input as active.
    EXPECT_TRUE(fixture.ActivateChannel(RAW_INPUT_CHANNEL_FLAG | 3));
    EXPECT_TRUE(sims.made.at(0)->IsInputActive(3));
    // The time channel needs no input, so it is available on a unit with a single gas input as
    // well.
    EXPECT_TRUE(fixture.ActivateChannel(CHAN_Time));
}
