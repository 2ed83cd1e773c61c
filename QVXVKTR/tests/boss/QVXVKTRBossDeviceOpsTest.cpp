/*
 * Tests the boss calls that address one device by index, using two devices on simulated I/O
 * managers. The fixture attaches and connects both, so indexes 0 and 1 are valid in each test.
 * Effects are read back through the boss, from the devices' reset counters or from the captured
 * reports.
 */
#include "QVXVKTRBoss.h"

#include "QVXSimIOMan.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// The devices ask for their manager under this name and the fixture's scope registers it, so both
// must use the same text.
const char* const SIM_NAME = "QVXDeviceOpsIOMan";

class OpsVKTR : public QVXVKTR
{
public:
    OpsVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index)
    {
        CreateIOMan(SIM_NAME);
    }
    ~OpsVKTR() override { DeleteIOMan(); }
    // Each device class has its own idle state.
    void ResetSwitches() override { ++resets; }
    int resets = 0;
};

std::unique_ptr<QVXVKTR> MakeOpsDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    return std::make_unique<OpsVKTR>(type, port, index);
}

QVXSimConfig OpsConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_Flow, 0}, {CHAN_Watts, 1}};
    config.dacOutputs = {{DAC_BikesWatts, 0}};
    return config;
}

class QVXVKTRBossDeviceOpsTest : public ::testing::Test
{
protected:
    QVXVKTRBossDeviceOpsTest()
    {
        for (int index = 0; index < 2; ++index)
            boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(index + 1)));
    }

    // The order matters: boss is declared last and so destroyed first, and its devices delete
    // their managers while the simulator scope still exists.
    QVXFreshSettings settings;
    QVXSimIOManScope sims{{SIM_NAME}, OpsConfig()};
    QVXVKTRBoss boss{MakeOpsDevice};
};
} // namespace

TEST_F(QVXVKTRBossDeviceOpsTest, BadOrEmptyIndexesAnswerNothingAndAreNotReported)
{
    QVXCapturedReports reports;
    EXPECT_TRUE(boss.DeviceHasChannel(1, CHAN_Watts));
    EXPECT_FALSE(boss.DeviceHasChannel(1, CHAN_HR));
    EXPECT_FALSE(boss.DeviceHasChannel(1, 0));
    for (int index : {-1, 2, 7})
    {
        EXPECT_FALSE(boss.DeviceHasChannel(index, CHAN_Watts)) << index;
        EXPECT_EQ(boss.GetChannelValueOnDevice(index, CHAN_Watts), 0.0) << index;
        // The outputs start at 1 to show that a bad index sets them to 0 rather than leaving them
        // alone.
        double minimum = 1.0;
        double maximum = 1.0;
        int bits = 1;
        boss.GetOutputRange(index, DAC_BikesWatts, minimum, maximum, bits);
        EXPECT_EQ(minimum, 0.0);
        EXPECT_EQ(maximum, 0.0);
        EXPECT_EQ(bits, 0);
        boss.ResetSwitchesOnDevice(index);
    }
    // HR is in no slot of the config, and a missing channel reads 0.0 without a report, just as a
    // bad index does.
    EXPECT_EQ(boss.GetChannelValueOnDevice(1, CHAN_HR), 0.0);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(QVXVKTRBossDeviceOpsTest, RangesResetsAndPostOffsetsActOnTheirDevice)
{
    // Slot 0 is where the config puts DAC_BikesWatts, and made.at(1) is the manager of the second
    // device.
    sims.made.at(1)->ConfigureAnalogOutput(0, 0.0, 500.0);
    double minimum = 0.0;
    double maximum = 0.0;
    int bits = 0;
    boss.GetOutputRange(1, DAC_BikesWatts, minimum, maximum, bits);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 500.0);
    EXPECT_EQ(bits, 12);

    boss.ResetSwitchesOnDevice(1);
    // The casts hold because MakeOpsDevice builds OpsVKTR objects and nothing else.
    EXPECT_EQ(static_cast<OpsVKTR*>(boss.GetDevice(0))->resets, 0);
    EXPECT_EQ(static_cast<OpsVKTR*>(boss.GetDevice(1))->resets, 1);

    {
        QVXCapturedReports reports;
        boss.SetChannelPostOffset(CHAN_Flow, -2.0);
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Channel Flow must first be activated!"});
    }
    ASSERT_TRUE(boss.ActivateChannel(CHAN_Flow));
    boss.SetChannelPostOffset(CHAN_Flow, -2.0);
    EXPECT_EQ(boss.GetChannelPostOffset(CHAN_Flow, 5.0), -2.0);
    boss.DeactivateAllChannels();
}
