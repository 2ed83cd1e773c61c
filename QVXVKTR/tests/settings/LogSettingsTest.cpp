/*
 * Checks which channels, switches and outputs are chosen for logging. The lists are kept as texts,
 * a star or ids separated by commas, and flags are derived from them whenever the section is read
 * from text, blob or registry. The flags hold only while there is room for entries and a file
 * name; otherwise nothing is logged, whatever the lists say.
 */
#include "LogSettings.h"

#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// Ids of the entries, for the tests that set or read a value directly by its id.
enum
{
    MAX_ENTRIES = 0,
    FILENAME = 1,
    CHAN_ENABLES = 2,
    SWITCH_ENABLES = 3,
    DAC_ENABLES = 4,
};

// Probes from -1 to 300, beyond both ends of the valid range 0 to 255, so an id wrongly accepted
// outside it would show up.
std::vector<int> LoggedChannels(const LogSettings& settings)
{
    std::vector<int> ids;
    for (int id = -1; id <= 300; ++id)
        if (settings.IsChannelLogged(CHANNEL_ID(id)))
            ids.push_back(id);
    return ids;
}

// Reads the lines through ReadText, so that the derived flags follow.
void Apply(LogSettings& settings, const std::vector<std::string>& lines)
{
    ASSERT_TRUE(settings.ReadText(lines));
}
} // namespace

TEST(LogSettingsTest, DefaultsLogNothing)
{
    LogSettings settings;
    EXPECT_EQ(settings.GetMaxEntries(), 0);
    EXPECT_EQ(settings.GetFilename(), "C:/VKTRLog.txt");
    std::vector<std::string> lines;
    settings.WriteText(lines);
    // An empty list is still written, as its name and a space.
    EXPECT_EQ(lines, (std::vector<std::string>{"MaxEntries 0\n", "Filename C:/VKTRLog.txt\n",
                                               "ChanEnables \n", "SwitchEnables \n", "DACEnables \n"}));
    EXPECT_TRUE(LoggedChannels(settings).empty());
}

TEST(LogSettingsTest, AStarEnablesEveryIdOfItsList)
{
    LogSettings settings;
    Apply(settings, {"MaxEntries 100", "ChanEnables  *", "SwitchEnables *", "DACEnables *"});
    // A star stands for every valid id: 256 channels, 40 switches and 8 outputs. The first id past
    // each range is refused, as is -1.
    EXPECT_EQ(LoggedChannels(settings).size(), 256u);
    EXPECT_TRUE(settings.IsChannelLogged(CHANNEL_ID(255)));
    EXPECT_FALSE(settings.IsChannelLogged(CHANNEL_ID(256)));
    EXPECT_TRUE(settings.IsSwitchLogged(IO_SWITCH_ID(39)));
    EXPECT_FALSE(settings.IsSwitchLogged(IO_SWITCH_ID(40)));
    EXPECT_TRUE(settings.IsOutputLogged(OUTPUT_CHANNEL_ID(7)));
    EXPECT_FALSE(settings.IsOutputLogged(OUTPUT_CHANNEL_ID(8)));
    EXPECT_FALSE(settings.IsOutputLogged(OUTPUT_CHANNEL_ID(-1)));
}

TEST(LogSettingsTest, AListEnablesTheIdsInRangeOnly)
{
    LogSettings settings;
    // Blanks after a comma are accepted. Ids out of range, 300 for channels and 40 and -1 for
    // switches, are dropped without making the read fail.
    Apply(settings, {"MaxEntries 100", "ChanEnables 3, 7, 300", "SwitchEnables 22,40,-1", "DACEnables 7"});
    EXPECT_EQ(LoggedChannels(settings), (std::vector<int>{3, 7}));
    EXPECT_TRUE(settings.IsSwitchLogged(IOSW_ZeroFlow));
    EXPECT_FALSE(settings.IsSwitchLogged(IO_SWITCH_ID(21)));
    EXPECT_TRUE(settings.IsOutputLogged(DAC_OscRSignalPct));
    EXPECT_FALSE(settings.IsOutputLogged(DAC_BikesWatts));

    // A later read replaces the flags.
    Apply(settings, {"ChanEnables 9"});
    // The new list replaces 3 and 7 instead of adding to them. The 100 entries from the first read
    // are kept, or channel 9 wouldn't be logged either.
    EXPECT_EQ(LoggedChannels(settings), std::vector<int>{9});
}

TEST(LogSettingsTest, NoCapacityOrNoFileLogsNothing)
{
    LogSettings settings;
    Apply(settings, {"MaxEntries 0", "ChanEnables *", "SwitchEnables *", "DACEnables *"});
    EXPECT_TRUE(LoggedChannels(settings).empty());
    EXPECT_FALSE(settings.IsSwitchLogged(IO_SWITCH_ID(0)));
    EXPECT_FALSE(settings.IsOutputLogged(OUTPUT_CHANNEL_ID(0)));

    // A read changes just the entries it names, so the stars from above are still stored; the
    // missing file name alone stops the logging.
    Apply(settings, {"MaxEntries 10", "Filename "});
    EXPECT_EQ(settings.GetFilename(), "");
    EXPECT_TRUE(LoggedChannels(settings).empty());

    Apply(settings, {"Filename C:/VKTRLog.txt"});
    // Giving the file name back is enough: the flags are derived again from the star that was
    // kept.
    EXPECT_EQ(LoggedChannels(settings).size(), 256u);

    settings.SetDefaults();
    EXPECT_TRUE(LoggedChannels(settings).empty());
    EXPECT_EQ(settings.GetString(CHAN_ENABLES), "");
}

TEST(LogSettingsTest, BlobAndRegistryReadsRecomputeTheFlags)
{
    QVXFreshSettings fresh;
    QVXSettingsKey bossKey = QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\VKTRBoss");

    LogSettings written;
    written.SetInt(MAX_ENTRIES, 500);
    written.SetString(CHAN_ENABLES, "2,3");
    std::vector<uint8_t> blob;
    written.WriteBlob(blob);
    ASSERT_TRUE(written.StoreRegistry(bossKey));

    LogSettings fromBlob;
    ASSERT_TRUE(fromBlob.ReadBlob(blob));
    // The receiving section never had its lists set directly, so these flags must have been
    // derived during the read.
    EXPECT_EQ(LoggedChannels(fromBlob), (std::vector<int>{2, 3}));

    LogSettings fromRegistry;
    ASSERT_TRUE(fromRegistry.LoadRegistry(bossKey));
    EXPECT_EQ(fromRegistry.GetMaxEntries(), 500);
    EXPECT_EQ(LoggedChannels(fromRegistry), (std::vector<int>{2, 3}));
    QVXSettingsValue stored;
    QVXMachineSettings()->QueryValue("SOFTWARE\\Velorant\\VKTRBoss\\LogSettings", "ChanEnables", stored);
    EXPECT_EQ(stored, QVXSettingsValue::String("2,3"));
}
