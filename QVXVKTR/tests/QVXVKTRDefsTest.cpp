/*
 * Checks the lookups that turn raw ids into text and folded type numbers: channels, switches,
 * outputs, hardware types, serial ranges and ports. Plain integers are cast to the enum types, so
 * ids outside the tables, negative ones included, can be fed in as well. The tests share no state
 * and may run in any order. Two of them also count distinct texts in a set, which catches rows
 * that were given the same text by mistake.
 */
#include "QVXVKTRDefs.h"

#include <gtest/gtest.h>

#include <set>

TEST(QVXVKTRDefsTest, ChannelNamesComeFromTheTableOrTheirNumber)
{
    // An id of 0x4000 plus an offset is named InChan with at least two digits: 7 gives InChan07,
    // while 123 keeps its three. Other ids without a row fall back to Chan and the signed decimal
    // number, so -1 gives Chan-1 and 0x8001 gives Chan32769.
    const struct
    {
        int32_t id;
        const char* name;
    } cases[] = {
        {1, "Time"},
        {2, "Volume"},
        {3, "Flow"},
        {7, "N2%"},
        {33, "SPO2%"},
        {101, "MIPMEP"},
        {140, "SysBPmmHg"},
        {150, "O2CellPr"},
        {214, "LoFlow8ZeroV"},
        {222, "Flow2V"},
        {242, "Volume8"},
        {0x4000 + 7, "InChan07"},
        {0x4000, "InChan00"},
        {0x4000 + 123, "InChan123"},
        {95, "Chan95"},
        {300, "Chan300"},
        {0, "Chan0"},
        {-1, "Chan-1"},
        {0x8000 + 1, "Chan32769"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GetChannelName(CHANNEL_ID(test.id)), test.name) << test.id;
}

TEST(QVXVKTRDefsTest, ExactlyTheIdsOutsideTheGapsHaveNames)
{
    // The unnamed ids number 1 + 9 + 42 + 7 = 59, which leaves 242 - 59 = 183 names for the size
    // check below. The set drops repeats, so that check also fails when two ids share a name.
    auto inGap = [](int id)
    { return id == 95 || (id >= 141 && id <= 149) || (id >= 152 && id <= 193) || (id >= 215 && id <= 221); };
    std::set<std::string> names;
    for (int id = 1; id <= 242; ++id)
    {
        std::string name = GetChannelName(CHANNEL_ID(id));
        bool numbered = name == "Chan" + std::to_string(id);
        EXPECT_EQ(numbered, inGap(id)) << id;
        if (!numbered)
            names.insert(name);
    }
    EXPECT_EQ(names.size(), 183u);
    EXPECT_EQ(CHAN_Flow, 3);
    EXPECT_EQ(CHAN_N2Pct, 7);
    EXPECT_EQ(CHAN_Volume8, 242);
}

TEST(QVXVKTRDefsTest, SwitchAndOutputNames)
{
    EXPECT_EQ(GetSwitchName(IOSW_DLCOGasSelect), "DLCOGasSelect");
    EXPECT_EQ(GetSwitchName(IOSW_ZeroFlow), "ZeroFlow");
    EXPECT_EQ(GetSwitchName(IO_SWITCH_ID(22)), "ZeroFlow");
    EXPECT_EQ(GetSwitchName(IOSW_MeasBP), "MeasBP");
    EXPECT_EQ(GetSwitchName(IO_SWITCH_ID(40)), "IOSwitch40");
    EXPECT_EQ(GetSwitchName(IO_SWITCH_ID(-1)), "IOSwitch-1");

    EXPECT_EQ(GetOutputName(DAC_BikesWatts), "BikesWatts");
    EXPECT_EQ(GetOutputName(OUTPUT_CHANNEL_ID(7)), "OscRSignal%");
    // Output 7 has a name and 8 already falls back to its number. Here 0x8000 marks a numbered
    // output, 0x8000 + 12 giving OutChan12, although the channel lookup takes the same bit as part
    // of a plain number.
    EXPECT_EQ(GetOutputName(OUTPUT_CHANNEL_ID(8)), "DAC8");
    EXPECT_EQ(GetOutputName(OUTPUT_CHANNEL_ID(0x8000 + 12)), "OutChan12");
    EXPECT_EQ(GetOutputName(OUTPUT_CHANNEL_ID(-3)), "DAC-3");
}

TEST(QVXVKTRDefsTest, NormalizingFoldsAliasesAndWithFamilyTheFamilies)
{
    // Type 57 folds to 21 either way, 61 stays 61 until the family flag takes it to 40, and types
    // without a rule, such as 200 and 0, come back unchanged.
    const struct
    {
        int32_t type;
        int32_t model;
        int32_t family;
    } cases[] = {
        {61, 61, 40}, {57, 21, 21}, {17, 9, 9},   {19, 11, 11},    {43, 21, 21}, {53, 23, 23},
        {55, 24, 24}, {20, 20, 30}, {32, 32, 30}, {49, 49, 30},    {65, 65, 30}, {41, 41, 40},
        {60, 60, 40}, {5, 5, 5},    {31, 31, 31}, {200, 200, 200}, {0, 0, 0},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(NormalizeHwType(HARDWARE_TYPE(test.type), false), test.model) << test.type;
        EXPECT_EQ(NormalizeHwType(HARDWARE_TYPE(test.type), true), test.family) << test.type;
    }
}

TEST(QVXVKTRDefsTest, HardwareTypeNames)
{
    auto name = [](int type, bool family) { return GetHwTypeName(HARDWARE_TYPE(type), family); };
    EXPECT_EQ(name(17, false), name(9, false));
    EXPECT_EQ(name(200, false), "???");
    EXPECT_EQ(name(31, true), "???");
    EXPECT_EQ(name(0, false), "");
    EXPECT_EQ(name(14, false), "Portable");
    EXPECT_EQ(name(25, false), "Nonin 7500/9700");
    EXPECT_EQ(name(29, false), "Brix");
    EXPECT_EQ(name(47, false), "Lode Ergometer");
    EXPECT_EQ(name(48, false), "TrackMaster");
    EXPECT_EQ(name(50, false), "Perception II");
    EXPECT_EQ(name(54, false), "ANT HR");
    EXPECT_EQ(name(56, false), "SunTech Tango+");
    EXPECT_EQ(name(63, false), "H/P/Cosmos");
    EXPECT_EQ(name(64, false), "ErgoLine Bike");

    // Later builds share the rows of earlier models.
    EXPECT_EQ(name(43, false), name(21, false));
    // Normalizing leaves 60 and 65 as they are, so the sharing here comes from the name lookup
    // itself.
    EXPECT_EQ(name(60, false), name(40, false));
    EXPECT_EQ(name(62, false), name(42, false));
    EXPECT_EQ(name(65, false), name(32, false));

    // The three family rows have a family text besides the model text, and
    // every member of a family shows it.
    for (int row : {21, 30, 40})
        EXPECT_NE(name(row, true), name(row, false)) << row;
    for (int member : {43, 26, 57})
        EXPECT_EQ(name(member, true), name(21, true));
    for (int member : {20, 32, 49, 65})
        EXPECT_EQ(name(member, true), name(30, true));
    for (int member : {41, 42, 60, 61, 62})
        EXPECT_EQ(name(member, true), name(40, true));
}

TEST(QVXVKTRDefsTest, EveryRowHasItsOwnText)
{
    std::vector<int> rows;
    for (int type = 1; type <= 16; ++type)
        rows.push_back(type);
    for (int type : {20, 21, 22, 23, 24, 25, 29, 30, 32, 54, 56, 63, 64})
        rows.push_back(type);
    for (int type = 36; type <= 50; ++type)
        if (type < 43 || type > 45)
            rows.push_back(type);
    std::set<std::string> texts;
    for (int type : rows)
    {
        std::string text = GetHwTypeName(HARDWARE_TYPE(type), false);
        EXPECT_FALSE(text.empty() || text == "???") << type;
        texts.insert(text);
    }
    for (int type : {21, 30, 40})
        texts.insert(GetHwTypeName(HARDWARE_TYPE(type), true));
    // 16 + 13 + 12 = 41 rows plus three family texts must give 44 different strings. Aliases such
    // as 17 and 43 are left out of the rows, since they repeat a text and would make the set come
    // out short.
    EXPECT_EQ(texts.size(), rows.size() + 3);
    for (int type : {31, 66, 255})
        EXPECT_EQ(GetHwTypeName(HARDWARE_TYPE(type), false), "???") << type;
}

TEST(QVXVKTRDefsTest, SerialNumberRanges)
{
    // The flag matters as well as the type: type 5 answers 001-299 with it and >=300 without.
    // Types 1 and 25 have no range here and answer an empty string.
    const struct
    {
        int32_t type;
        bool serial;
        const char* range;
    } cases[] = {
        {5, true, "001-299"},  {5, false, ">=300"}, {10, true, "001-005"}, {18, true, ">=006"},
        {23, true, "001-003"}, {26, true, "004"},   {35, true, "005"},     {41, true, "001"},
        {44, true, ">=010"},   {52, true, "006"},   {59, true, "007"},     {61, true, ">=002"},
        {1, true, ""},         {25, false, ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GetSerialNumberRange(HARDWARE_TYPE(test.type), test.serial), test.range) << test.type;
}

TEST(QVXVKTRDefsTest, PortNamesAndValidTypes)
{
    EXPECT_EQ(GetComPortName(HARDWARE_COM_PORT(0)), "USB");
    EXPECT_EQ(GetComPortName(HARDWARE_COM_PORT(4)), "COM4");

    EXPECT_FALSE(IsValidHwType(HARDWARE_TYPE(0)));
    EXPECT_FALSE(IsValidHwType(HARDWARE_TYPE(256)));
    EXPECT_FALSE(IsValidHwType(HARDWARE_TYPE(-1)));
    EXPECT_TRUE(IsValidHwType(HARDWARE_TYPE(1)));
    EXPECT_TRUE(IsValidHwType(HARDWARE_TYPE(255)));
}
