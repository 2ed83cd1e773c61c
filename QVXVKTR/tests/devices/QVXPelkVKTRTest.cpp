/*
 * Tests the type 36 fixture, which has eight low range flow inputs, each with its own chain from
 * raw volts to volume. One transducer's chain is activated and its links are followed, the
 * constants are compared across all eight, and a zeroing runs on generated frames. The tests share
 * a small fixture that holds the simulator and the device together. The first test uses the
 * factory instead, to check which class each type yields.
 */
#include "QVXPelkVKTR.h"

#include "QVXKTRVKTR.h"
#include "QVXSimIOMan.h"
#include "QVXVKTRFactory.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

namespace
{
QVXSimConfig FixtureConfig()
{
    QVXSimConfig config;
    config.inputCount = 8;
    config.channelSlots = {{CHAN_LoFlowV, 0}};
    // The ids of the second to eighth inputs follow one another, so k = 1 gives CHAN_LoFlow2V and
    // k = 7 the seventh id from there. The first input's id is set separately above.
    for (int k = 1; k < 8; ++k)
        config.channelSlots[CHAN_LoFlow2V + k - 1] = k;
    config.autoFrames = 1;
    return config;
}

struct Fixture
{
    // The order of the members matters: the device creates its manager while it is constructed, so
    // the simulator scope must come first. It is also destroyed last, after the device.
    QVXSimIOManScope sims{{"QVXDKTRIOMan"}, FixtureConfig()};
    QVXPelkVKTR device{HARDWARE_TYPE(36), HARDWARE_COM_PORT(0), 0};

    Fixture()
    {
        // The settings are laid out before any chain is wired or zeroed, since both use the stored
        // calibrations.
        device.InitChanCalSettings();
        device.InitIOSwitchSettings();
    }
    QVXSimIOMan& Sim() { return *sims.made.at(0); }
};
} // namespace

TEST(QVXPelkVKTRTest, TheFactoryMakesTheFixtureAndTheAnalyzer)
{
    QVXSimIOManScope sims({"QVXDKTRIOMan", "QVXKTRIOMan"}, FixtureConfig());
    // The created device is a temporary that lives to the end of the statement, long enough for
    // the cast. A device of another class would give a null pointer.
    EXPECT_NE(dynamic_cast<QVXPelkVKTR*>(QVXCreateVKTR(HARDWARE_TYPE(36), HARDWARE_COM_PORT(0), 0).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QVXKTRVKTR*>(QVXCreateVKTR(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QVXKTRVKTR*>(QVXCreateVKTR(HARDWARE_TYPE(1), HARDWARE_COM_PORT(1), 0).get()),
              nullptr);
}

TEST(QVXPelkVKTRTest, VolumeActivatesItsChainOnceAndWiresEachLink)
{
    Fixture fixture;
    QVXPelkVKTR& device = fixture.device;
    EXPECT_TRUE(device.HasSwitch(IOSW_ZeroFlow));
    ASSERT_TRUE(device.ActivateChannel(CHAN_Volume8));
    // From the end back to the input: volume, flow, flow volts, channel 221, zeroed volts, raw
    // volts. The casts give the list one element type, as 221 is a plain number.
    for (int id : {int(CHAN_Volume8), int(CHAN_Flow8), int(CHAN_Flow8V), 221, int(CHAN_LoFlow8ZeroV),
                   int(CHAN_LoFlow8V)})
        EXPECT_TRUE(device.GetChannel(id)->IsActive()) << id;
    // Only the chain asked for comes up; the neighbouring transducer stays off.
    EXPECT_FALSE(device.GetChannel(CHAN_Volume7)->IsActive());
    EXPECT_EQ(device.GetChannel(CHAN_Volume8)->GetSource(), device.GetChannel(CHAN_Flow8));
    EXPECT_EQ(device.GetChannel(CHAN_Flow8)->GetSource(), device.GetChannel(CHAN_Flow8V));
    EXPECT_EQ(device.GetChannel(CHAN_Flow8)->GetModel().GetSize(), 1025);
    EXPECT_EQ(device.GetChannel(CHAN_Flow8)->GetGains(), std::vector<double>{1.88});
    EXPECT_EQ(device.GetChannel(221)->GetSource(), device.GetChannel(CHAN_LoFlow8ZeroV));
    EXPECT_EQ(device.GetChannel(CHAN_LoFlow8ZeroV)->GetSource(), device.GetChannel(CHAN_LoFlow8V));
    // A second activation leaves the active chain alone.
    device.GetChannel(CHAN_Volume8)->SetPostOffset(-0.5);
    QVXCapturedReports reports;
    ASSERT_TRUE(device.ActivateChannel(CHAN_Volume8));
    EXPECT_EQ(device.GetChannel(CHAN_Volume8)->GetPostOffsets(), std::vector<double>{-0.5});
    EXPECT_TRUE(reports.Messages().empty());
    // Transducers are numbered 0 to 7, so 8 is the first invalid index. It is refused with a
    // message.
    EXPECT_FALSE(device.WireZero(8));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid flow transducer index: 8."});
}

TEST(QVXPelkVKTRTest, TransducerKindSetsZeroAndSquareRootConstants)
{
    Fixture fixture;
    QVXPelkVKTR& device = fixture.device;
    // The transducer kind and the stored gain must be set before the activation, which is when the
    // channels take their constants.
    device.SetDevSpecInt(HWS_FlowXDucerType, 2);
    device.GetChanCalSettings().SetGains(CHAN_LoFlow2ZeroV, {0.75});
    for (int k = 0; k < 8; ++k)
        ASSERT_TRUE(device.ActivateChannel(QVXPelkVKTR::ChannelIdOf(k, QVXPelkVKTR::SQRT)));
    EXPECT_EQ(device.GetChannel(CHAN_LoFlowZeroV)->GetGains(), std::vector<double>{1.2121212121212122});
    // A stored gain goes before the kind's own constant: the second transducer keeps 0.75 while
    // the first gets 1.2121.
    EXPECT_EQ(device.GetChannel(CHAN_LoFlow2ZeroV)->GetGains(), std::vector<double>{0.75});
    for (int k = 0; k < 8; ++k)
    {
        auto* sqrt =
            static_cast<QVXSqrtChannel*>(device.GetChannel(QVXPelkVKTR::ChannelIdOf(k, QVXPelkVKTR::SQRT)));
        EXPECT_EQ(sqrt->GetGains(), std::vector<double>{1.2828});
        EXPECT_EQ(sqrt->GetThreshold(), 0.003);
    }
}

TEST(QVXPelkVKTRTest, ZeroSkipsAQuarterSecondAndAveragesThreeSeconds)
{
    Fixture fixture;
    QVXPelkVKTR& device = fixture.device;
    QVXSimIOMan& sim = fixture.Sim();
    // The first 25 frames are far off; what follows averages to 0.1 x slot.
    sim.SetGenerator([](int frame, int slot)
                     { return frame < 25 ? 9.0 : 0.1 * slot + (frame % 2 ? 0.01 : -0.01); });
    ASSERT_TRUE(device.ActivateChannel(CHAN_Flow));
    // Turning the switch off takes no readings, so the frame count stays at 0.
    ASSERT_TRUE(device.SetSwitch(IOSW_ZeroFlow, false));
    EXPECT_EQ(sim.GetFrameNumber(), 0);
    ASSERT_TRUE(device.SetSwitch(IOSW_ZeroFlow, true));
    // 25 skipped frames and 300 averaged ones, which is 0.25 and 3 seconds at 100 frames per
    // second. A single skipped frame too few would let a 9.0 into the average and shift it by
    // about 0.03.
    EXPECT_EQ(sim.GetFrameNumber(), 325);
    for (int k = 0; k < 8; ++k)
    {
        int zeroId = QVXPelkVKTR::ChannelIdOf(k, QVXPelkVKTR::ZERO);
        // The alternating 0.01 cancels out over 300 frames. Although only the first flow was
        // active, all eight offsets are measured.
        EXPECT_NEAR(device.GetChanCalSettings().GetOffset(zeroId), 0.1 * k, 1e-12) << k;
        EXPECT_EQ(device.GetChannel(zeroId)->GetOffsets().size(), 1u);
    }
    EXPECT_TRUE(device.GetChannel(CHAN_Flow)->IsActive());
    // The inputs that were switched on just for the zeroing are released again, and only the
    // earlier channels stay active.
    EXPECT_FALSE(device.GetChannel(CHAN_LoFlow2V)->IsActive());
    EXPECT_EQ(device.GetSampleFrequency(), 100);
}
