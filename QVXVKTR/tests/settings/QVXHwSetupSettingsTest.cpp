/*
 * Checks a hardware setup section that has no entries until they are added. Adding them gives
 * every entry an empty value in a fixed order, which the text dump follows, and adding them again
 * clears what was set. Values are reached by id through typed calls.
 */
#include "QVXHwSetupSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Without a space in the line, find returns npos and the whole line is taken as the name.
std::string NameOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}
} // namespace

TEST(QVXHwSetupSettingsTest, AddEntriesGivesEveryEntryEmptyInDumpOrder)
{
    QVXHwSetupSettings setup;
    std::vector<std::string> lines;
    setup.WriteText(lines);
    EXPECT_TRUE(lines.empty());

    setup.SetSectionName("DevSpecSettings");
    setup.AddEntries();
    setup.WriteText(lines);
    ASSERT_EQ(lines.size(), size_t(QVXHwSetupSettings::ENTRY_COUNT));
    for (const std::string& line : lines)
        EXPECT_EQ(line.substr(line.find(' ')), " \n") << line; // every value empty
    EXPECT_EQ(NameOf(lines.front()), "DevIdx");
    EXPECT_EQ(NameOf(lines.back()), "PlethCalPumpVol");
    auto position = [&](const std::string& name)
    {
        for (size_t index = 0; index < lines.size(); ++index)
            if (NameOf(lines[index]) == name)
                return int(index);
        return -1;
    };
    EXPECT_LT(position("BikeAvgPeriod"), position("GXGasCalCalO2Pct"));
    // These two names differ in the case of "Over", and each must be found exactly as spelled.
    EXPECT_EQ(setup.GetIdByName("LoFlowVXOverStart"), HWS_LoFlowVXOverStart);
    EXPECT_EQ(setup.GetIdByName("LoFlowVXoverEnd"), HWS_LoFlowVXoverEnd);

    setup.SetDouble(HWS_O2HiGain, 1.5);
    setup.AddEntries();
    EXPECT_EQ(setup.GetString(HWS_O2HiGain), "");
}

TEST(QVXHwSetupSettingsTest, TypedEntriesKeepTheirValuesAndUnknownIdsStayUnknown)
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    setup.SetDouble(HWS_FSTInspFastStrokeVol, 3.0);
    setup.SetBool(HWS_HumanMode, true);
    setup.SetIntArray(HWS_FSTTargFlows, {1, 2, 3});
    setup.SetString(HWS_PairedDevID, "4711");
    EXPECT_EQ(setup.GetDouble(HWS_FSTInspFastStrokeVol), 3.0);
    EXPECT_TRUE(setup.GetBool(HWS_HumanMode));
    std::vector<int32_t> flows;
    setup.GetIntArray(HWS_FSTTargFlows, flows);
    EXPECT_EQ(flows, (std::vector<int32_t>{1, 2, 3}));
    // Set as a text and read as a number: the value is converted when it is read.
    EXPECT_EQ(setup.GetInt(HWS_PairedDevID), 4711);

    // The result is the entry's position in the section, not its id; -1 means there is none.
    EXPECT_EQ(setup.FindEntryById(2004), 19);
    EXPECT_EQ(setup.FindEntryById(2014), -1);
    // Setting an unknown id adds no entry, so reading it gives an empty text or 0.0.
    setup.SetDouble(2014, 1.0);
    EXPECT_EQ(setup.GetString(2014), "");
    EXPECT_EQ(setup.GetDouble(2014), 0.0);
}
