/*
 * Checks how the tester's settings reach the settings store and come back, one operating mode at a
 * time. The number given to Load picks the segment that is read, and Store writes back what the
 * object then holds, apart from the transducer records. Most tests put raw values in place or look
 * at them through the two helpers, so that a mistake made alike in reading and writing still
 * shows. Each test works on fresh settings, and the round trips read with a second object, since
 * the first would only show its own memory.
 */
#include "KTRTesterRegistry.h"

#include "QVXEarlierRunSettings.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// An empty subKey gives the tester's own key with no trailing backslash; "O2Test" gives
// SoftWare\Velorant\KTRTester\O2Test.
QVXSettingsKey TesterKey(const std::string& subKey)
{
    return QVXSettingsKey::Create(QVXMachineSettings(),
                                  "SoftWare\\Velorant\\KTRTester" + (subKey.empty() ? "" : "\\" + subKey));
}

// A missing value fails the test under its name but doesn't stop it: the caller then compares a
// default-built value.
QVXSettingsValue ValueOf(const QVXSettingsKey& key, const std::string& name)
{
    QVXSettingsValue value;
    EXPECT_TRUE(key.QueryValue(name, value)) << name;
    return value;
}

using Bytes = std::vector<uint8_t>;
} // namespace

TEST(KTRTesterRegistryTest, FirstStartInOxygenModeWritesItsDefaults)
{
    QVXFreshSettings fresh;
    KTRTesterRegistry settings;
    // There is no Store here: Load alone must have written the defaults read below.
    settings.Load(2);
    const QVXSettingsKey key = TesterKey("O2Test");
    EXPECT_EQ(ValueOf(key, "SoakO2Pct").dword, 80000u);
    EXPECT_EQ(ValueOf(key, "RefO2Pct").dword, 21000u);
    EXPECT_EQ(ValueOf(key, "CalO2Pct").dword, 12000u);
    EXPECT_EQ(ValueOf(key, "SoakSeconds").dword, 30u);
    EXPECT_EQ(ValueOf(key, "RespFlushSeconds").dword, 0u);
    EXPECT_EQ(ValueOf(key, "CoolDownSeconds").dword, 30u);
    EXPECT_EQ(ValueOf(key, "LogFolder").text, QVXDataHome() + "O2Testing");
    // The stored names count from 1, SerialNum1 to SerialNum8. An unused position must be present
    // as empty text, because ValueOf fails on a value that isn't there.
    for (int position = 1; position <= 8; ++position)
        EXPECT_EQ(ValueOf(key, "SerialNum" + std::to_string(position)).text, "");
    EXPECT_EQ(settings.O2TestSettings.SerialNumbers.size(), 8u);
}

TEST(KTRTesterRegistryTest, StoringThreeOxygenSerialsEmptiesTheOtherPositions)
{
    QVXFreshSettings fresh;
    {
        KTRTesterRegistry settings;
        settings.Load(2);
        // All eight positions are filled first. A Store that wrote only the three later serials
        // would leave D to H behind, and the second object would read them back.
        settings.O2TestSettings.SerialNumbers = {"A", "B", "C", "D", "E", "F", "G", "H"};
        ASSERT_EQ(settings.Store(), 1);
        settings.O2TestSettings.SerialNumbers = {"X1", "X2", "X3"};
        ASSERT_EQ(settings.Store(), 1);
    }
    KTRTesterRegistry reread;
    reread.Load(2);
    EXPECT_EQ(reread.O2TestSettings.SerialNumbers,
              (std::vector<std::string>{"X1", "X2", "X3", "", "", "", "", ""}));
}

TEST(KTRTesterRegistryTest, InputChannelListsAcceptOnlyExactLengths)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool accepted;
        std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS> entries;
    };
    // The bytes are a version, a count, then the entries, each with its channel high byte first.
    // Version 2 has two colours per entry, so one entry takes 2 + 8 = 10 bytes, and 0x00 0x24 is
    // channel 36. Version 1 has one colour, used for both, so one entry takes 2 + 6 = 8 bytes, and
    // 0x01 0x02 is 258.
    const Case cases[] = {
        {"version 2 entry",
         {2, 1, 0x00, 0x24, 0xFF, 0, 0, 0, 0, 0xFF},
         true,
         {{36, KTRRgb(255, 0, 0), KTRRgb(0, 0, 255)}}},
        {"version 1 entry",
         {1, 1, 0x01, 0x02, 0x00, 0x00, 0xFF, 0x00},
         true,
         {{258, KTRRgb(0, 255, 0), KTRRgb(0, 255, 0)}}},
        {"nine bytes, count 1", {2, 1, 0, 0x24, 0xFF, 0, 0, 0, 0}, false, {}},
        {"count larger than the bytes", {2, 200, 0, 0x24, 0xFF, 0, 0, 0, 0, 0xFF}, false, {}},
        {"unknown version", {3, 1, 0, 0x24, 0xFF, 0, 0, 0, 0, 0xFF}, false, {}},
        {"header cut short", {2}, false, {}},
        {"empty", {}, false, {}},
    };
    for (const Case& test : cases)
    {
        // The list starts with an entry of its own, so a refused value must empty it and an
        // accepted one must replace it, not add to it.
        std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS> list{{99, 1, 2}};
        EXPECT_EQ(KTRTesterRegistry::ParseInputChanSettings(test.bytes, list), test.accepted) << test.name;
        EXPECT_EQ(list, test.entries) << test.name;
    }
}

TEST(KTRTesterRegistryTest, DamagedInputChannelValueGivesTheDefaultPens)
{
    QVXFreshSettings fresh;
    // This value is one byte short of the ten its count needs, while the next is whole. Each list
    // stands alone: the damaged one falls back to four default pens, the other keeps its single
    // stored entry.
    RegWriteBinary(TesterKey(""), "InputChanSettings", Bytes{2, 1, 0, 0x24, 0xFF, 0, 0, 0, 0});
    RegWriteBinary(TesterKey(""), "Input2ChanSettings", Bytes{2, 1, 0, 0x24, 0xFF, 0, 0, 0, 0, 0xFF});
    KTRTesterRegistry settings;
    settings.Load(0);
    ASSERT_EQ(settings.InputChanSettings.size(), 4u);
    EXPECT_EQ(settings.InputChanSettings[0].channel, 0);
    EXPECT_EQ(settings.InputChanSettings[0].screenColor, KTRRgb(240, 128, 128));
    EXPECT_EQ(settings.InputChanSettings[3].printColor, KTRRgb(0, 255, 255));
    ASSERT_EQ(settings.Input2ChanSettings.size(), 1u);
    EXPECT_EQ(settings.Input2ChanSettings[0].channel, 36);
}

TEST(KTRTesterRegistryTest, BreathChannelListFollowsItsVersionRules)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<int32_t> channels;
    };
    // Two bytes per channel follow the version and count, so two channels need 2 + 4 = 6 bytes. A
    // version 1 value of another length gives an empty list, but a count of zero or another
    // version gives eight zeros.
    const Case cases[] = {
        {"two channels", {1, 2, 0, 68, 0, 12}, {68, 12}},
        {"version 1 of the wrong length", {1, 2, 0, 68, 0}, {}},
        {"version 1 without entries", {1, 0}, std::vector<int32_t>(8, 0)},
        {"another version", {7, 1, 0, 68}, std::vector<int32_t>(8, 0)},
    };
    for (const Case& test : cases)
    {
        // Made anew in each round, so that no case reads what an earlier one stored.
        QVXFreshSettings fresh;
        RegWriteBinary(TesterKey(""), "BxBChanSettings", test.bytes);
        KTRTesterRegistry settings;
        settings.Load(0);
        EXPECT_EQ(settings.BxBChanSettings, test.channels) << test.name;
    }
}

TEST(KTRTesterRegistryTest, GeneralSettingsRoundTripThroughTheStore)
{
    QVXFreshSettings fresh;
    {
        KTRTesterRegistry settings;
        settings.Load(0);
        EXPECT_EQ(settings.nSampleRate, 50);
        EXPECT_EQ(settings.MaxSampleMinutes, 60);
        EXPECT_EQ(settings.YSBPos, -1);
        settings.nSampleRate = 200;
        settings.Y2AxisMax = 12.5;
        settings.InputChanSettings[1] = {36, KTRRgb(1, 2, 3), KTRRgb(4, 5, 6)};
        // The zero in the middle must survive, and the list must come back with three entries, not
        // filled up to eight.
        settings.BxBChanSettings = {68, 0, 12};
        ASSERT_EQ(settings.Store(), 1);
    }
    KTRTesterRegistry reread;
    reread.Load(0);
    EXPECT_EQ(reread.nSampleRate, 200);
    EXPECT_DOUBLE_EQ(reread.Y2AxisMax, 12.5);
    EXPECT_EQ(reread.InputChanSettings[1],
              (KTRTesterRegistry::INPUT_CHAN_SETTINGS{36, KTRRgb(1, 2, 3), KTRRgb(4, 5, 6)}));
    EXPECT_EQ(reread.BxBChanSettings, (std::vector<int32_t>{68, 0, 12}));
}

TEST(KTRTesterRegistryTest, TransducerRecordsAreReadButNeverOverwritten)
{
    QVXFreshSettings fresh;
    // Only this one value is stored beforehand, so the other fields of the same record must come
    // from the defaults.
    RegWriteInt(TesterKey("Pelkest\\Honeywell"), "TestMinutes", 7);
    KTRTesterRegistry settings;
    settings.Load(1);
    EXPECT_EQ(settings.PelkSettingsFor(1).TestMinutes, 7);
    EXPECT_EQ(settings.PelkSettingsFor(1).ZeroFlowMinutes, 10);
    EXPECT_DOUBLE_EQ(settings.PelkSettingsFor(2).MaxVoltNoise, 0.005);
    EXPECT_EQ(settings.PelkSettingsFor(99).WarmupMinutes, 10); // unknown type: the 0.5 inch Dresser
    // The change stays in memory: Store still reports 1, yet the stored value must remain 7.
    settings.PelkSettingsFor(1).TestMinutes = 99;
    ASSERT_EQ(settings.Store(), 1);
    EXPECT_EQ(ValueOf(TesterKey("Pelkest\\Honeywell"), "TestMinutes").dword, 7u);
}

namespace
{
const std::string testerKey = "SoftWare\\Velorant\\KTRTester";
} // namespace

// Each of the tester's segments (the general one, the O2 test's and the
// leak test's records) as its mode reads and writes them: only a value
// someone chose keeps winning over a later default.
TEST(KTRTesterRegistryDefaultsTest, WrittenBackDefaultsFollowTheProgramAndChoicesStay)
{
    // Where the tests above show the default, the value here differs from it, such as 100 against
    // 50 for nSampleRate and 45 against 30 for SoakSeconds; an equal one couldn't be told from a
    // default.
    const struct
    {
        int mode;
        std::vector<QVXWrittenBackCase> cases;
    } segments[] = {
        {0,
         {{testerKey, "nSampleRate", QVXSettingsValue::DWord(100)},
          {testerKey, "BreathDetectMode", QVXSettingsValue::DWord(2)},
          {testerKey, "YAxisMax", QVXSettingsValue::DWord(5000)}}},
        {2,
         {{testerKey + "\\O2Test", "SoakSeconds", QVXSettingsValue::DWord(45)},
          {testerKey + "\\O2Test", "CalO2Pct", QVXSettingsValue::DWord(15000)}}},
        {1, {{testerKey + "\\Pelkest\\Honeywell", "WarmupMinutes", QVXSettingsValue::DWord(8)}}},
    };
    for (const auto& segment : segments)
    {
        SCOPED_TRACE(segment.mode);
        // The function passed in stands for one start of the program: load the segment's mode,
        // then store it again.
        QVXExpectDefaultsFollowAndChoicesStay<QVXFreshSettings>(segment.cases,
                                                                [&segment]
                                                                {
                                                                    KTRTesterRegistry settings;
                                                                    settings.Load(segment.mode);
                                                                    settings.Store();
                                                                });
    }
}
