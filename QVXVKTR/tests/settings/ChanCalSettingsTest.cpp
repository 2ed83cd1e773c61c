/*
 * Checks settings sections whose entries depend on what a device has: channels, analog outputs or
 * switches. Entry ids come in blocks of 25, where item n starts at 25 * (n + 1) and id 0 is the
 * device index. Given capabilities, a section holds entries for the items present; given null, for
 * all of them. This must be done before values are set or loaded.
 */
#include "ChanCalSettings.h"

#include "DACSettings.h"
#include "FirmwareInfo.h"
#include "IOSwitchSettings.h"
#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
// Tries every id from 0 to 65535, so the result is in ascending order and its last element is the
// highest id in use.
std::vector<int32_t> EntryIds(const QVXVKTRSettings& section)
{
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 65535; ++id)
        if (section.FindEntryById(id) >= 0)
            ids.push_back(id);
    return ids;
}
} // namespace

TEST(ChanCalSettingsTest, EveryChannelHasThreeEntriesWithoutCapabilities)
{
    ChanCalSettings cal;
    cal.Init(nullptr);
    std::vector<int32_t> ids = EntryIds(cal);
    // 256 channels with three entries each, plus the device index, make 769. The last channel,
    // 255, starts at 25 * 256 = 6400, and its third entry is at offset 3, hence 6403. Offset 2 is
    // left out, so 77 is missing for channel 2.
    EXPECT_EQ(ids.size(), 769u);
    EXPECT_EQ(ids.back(), 6403);
    for (int32_t id : {75, 76, 78})
        EXPECT_GE(cal.FindEntryById(id), 0) << id;
    EXPECT_LT(cal.FindEntryById(77), 0);
    EXPECT_EQ(cal.GetIdByName("0002Gains"), 76);

    std::vector<double> gains;
    cal.SetGains(2, {2.0, 0.5});
    cal.GetGains(2, gains);
    EXPECT_EQ(gains, (std::vector<double>{2.0, 0.5}));
    // An empty list doesn't read back as empty: the gains become a single 1.0, which leaves a
    // value unchanged.
    cal.SetGains(2, {});
    cal.GetGains(2, gains);
    EXPECT_EQ(gains, std::vector<double>{1.0});
}

TEST(ChanCalSettingsTest, OnlyTheDeviceIndexAndChangedValuesTravel)
{
    QVXIOCapabilities caps;
    caps.SetChannel(5, true);
    ChanCalSettings cal;
    cal.Init(&caps);
    cal.SetDevIdx(2);
    cal.SetOffset(5, 0.5);
    std::vector<std::string> lines;
    cal.WriteText(lines);
    // The delay of channel 5 was never changed, so it isn't written; after loading it still has
    // its initial 0.0.
    EXPECT_EQ(lines, (std::vector<std::string>{"DevIdx 2\n", "0005Offset 0.5\n"}));
    std::vector<uint8_t> blob;
    ASSERT_TRUE(cal.WriteBlob(blob));
    ChanCalSettings loaded;
    loaded.Init(&caps);
    ASSERT_TRUE(loaded.ReadBlob(blob));
    EXPECT_EQ(loaded.GetDevIdx(), 2);
    EXPECT_EQ(loaded.GetOffset(5), 0.5);
    EXPECT_EQ(loaded.GetDelay(5), 0.0);
}

TEST(ChanCalSettingsTest, DACEntriesFollowTheOutputsTheDeviceHas)
{
    QVXIOCapabilities caps;
    caps.SetOutput(1, true);
    caps.SetOutput(2, true);
    DACSettings dac;
    dac.Init(&caps);
    // Output 1 starts at 50 and output 2 at 75, with two entries each. Output 0, which would start
    // at 25, is absent.
    EXPECT_EQ(EntryIds(dac), (std::vector<int32_t>{0, 50, 51, 75, 76}));
    dac.SetSettleTime(2, 1.5);
    EXPECT_EQ(dac.GetSettleTime(2), 1.5);
    EXPECT_EQ(dac.GetIdByName("0001Volts"), 50);
    dac.Init(nullptr);
    EXPECT_EQ(EntryIds(dac).size(), 17u);
}

TEST(ChanCalSettingsTest, AFreshFirmwareRecordNamesItsDevice)
{
    FirmwareInfo info;
    info.Init(3);
    EXPECT_EQ(info.GetDevIdx(), 3);
    EXPECT_EQ(info.GetBoardID(), 0);
    EXPECT_EQ(info.GetFirmwareVersion(), 0.0);
    EXPECT_EQ(info.GetFirmwareBuild(), 0);
    EXPECT_EQ(info.GetFirmwareType(), "");
    EXPECT_EQ(info.GetFirmwareRev(), "");
    EXPECT_EQ(info.GetIdByName("FirmwareVersion"), 2);
    EXPECT_EQ(info.GetIdByName("FirmwareRev"), 5);
}

TEST(ChanCalSettingsTest, SwitchEntriesFollowTheSwitchesTheDeviceHas)
{
    IOSwitchSettings switches;
    switches.SetDefaults(nullptr);
    // 40 switches with four entries each, plus the device index, make 161.
    EXPECT_EQ(EntryIds(switches).size(), 161u);
    EXPECT_EQ(switches.GetIdByName("0002State"), 75);
    EXPECT_EQ(switches.GetIdByName("0002MaxOfftimes"), 78);
    EXPECT_FALSE(switches.GetState(2));
    EXPECT_FALSE(switches.GetSwitchTime(2));

    QVXIOCapabilities caps;
    caps.SetSwitchOutput(0, true);
    caps.SetSwitchOutput(24, true);
    switches.SetDefaults(&caps);
    // A second call replaces the earlier entries. Switch 24 starts at 25 * 25 = 625 and uses four
    // ids in a row.
    EXPECT_EQ(EntryIds(switches), (std::vector<int32_t>{0, 25, 26, 27, 28, 625, 626, 627, 628}));
}

TEST(ChanCalSettingsTest, ShiftingMovesValidSwitchTimesOnly)
{
    IOSwitchSettings switches;
    switches.SetDefaults(nullptr);
    auto ten = QVXTestWallClock::FromLocal(2026, 12, 13, 10, 0, 0);
    switches.SetSwitchTime(3, ten);
    switches.ShiftSwitchTimes(std::chrono::hours(1));
    EXPECT_EQ(switches.GetSwitchTime(3), QVXTestWallClock::FromLocal(2026, 12, 13, 11, 0, 0));
    // A switch without a time stays without one; the shift doesn't turn it into a real time.
    EXPECT_FALSE(switches.GetSwitchTime(4));
}
