/*
 * Checks a settings store whose entries are texts with an id, a segment, a name, a default and
 * flags, and which moves them to and from a packed blob, text lines and the registry. The first
 * tests cover adding, finding and the typed accessors, which are views on the stored text; the
 * later ones take whole sets through the three media. Expected blobs come from a second,
 * independent packer in this file, so an error in the writer cannot hide in a round trip. Captured
 * reports and fresh registry settings are set up at the top of a test or loop pass, ahead of the
 * calls whose effects they observe.
 */
#include "QVXVKTRSettings.h"

#include "QVXCapturedReports.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace
{
const char* const bossKeyPath = "SOFTWARE\\Velorant\\VKTRBoss";
// The path of the boss key plus the section name. Tests hand over the boss key and look here for
// the result, so this must stay in step with the name given to SetSectionName.
const char* const sectionKeyPath = "SOFTWARE\\Velorant\\VKTRBoss\\LogSettings";

// The log section's first two entries.
class TwoEntrySettings : public QVXVKTRSettings
{
public:
    TwoEntrySettings()
    {
        // The section name becomes the subkey below the key passed to StoreRegistry and
        // LoadRegistry.
        SetSectionName("LogSettings");
        AddEntry(0, "MaxEntries", "0");
        AddEntry(1, "Filename", "C:/VKTRLog.txt");
    }
};

// Its blob: the raw form 00 "0" 00 "0" 00 "1" 00 "C:/VKTRLog.txt" 00 (22
// bytes) packed 7 bits per byte, worked out by hand bit by bit.
const std::vector<uint8_t> twoEntryBlob = {0x00, 0x18, 0x00, 0x06, 0x88, 0x01, 0x86, 0xBA, 0x97, 0x75,
                                           0x49, 0x95, 0x32, 0xDF, 0x67, 0x17, 0x1D, 0x4F, 0x07, 0x00};

// Packs raw bytes one bit at a time, for blobs the writer would never make.
std::vector<uint8_t> PackBits(const std::vector<uint8_t>& raw)
{
    // Rounds 7 bits per raw byte up to whole bytes: 22 raw bytes are 154 bits, and (154 + 7) / 8
    // gives 20, the length of twoEntryBlob. The bytes start at 0 because the loop only sets bits.
    std::vector<uint8_t> packed((7 * raw.size() + 7) / 8, 0);
    size_t bit = 0;
    // Bits go in lowest first, and bit 7 is not looked at, so it is lost. For example '0' is 0x30,
    // with bits 4 and 5 set; as the second raw byte it starts at bit 7, so it sets bits 11 and 12,
    // which makes the second packed byte 0x18, as in twoEntryBlob.
    for (uint8_t byte : raw)
        for (int k = 0; k < 7; ++k, ++bit)
            if (byte & (1 << k))
                packed[bit / 8] |= uint8_t(1 << (bit % 8));
    return packed;
}

// Copies by the string's own length, so zeros inside the text are kept as separators.
std::vector<uint8_t> Raw(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

QVXSettingsKey BossKey()
{
    return QVXSettingsKey::Create(QVXMachineSettings(), bossKeyPath);
}

// The result of the query is dropped; the tests compare with the full String value they expect
// instead of asking whether the value was found.
QVXSettingsValue StoredValue(const std::string& name)
{
    QVXSettingsValue value;
    QVXMachineSettings()->QueryValue(sectionKeyPath, name, value);
    return value;
}
} // namespace

// Ids run from 0 to 65535, and both ids and names are unique. Blanks are taken out of a name
// before it is stored or compared with the others, but not out of a name that is looked up.
TEST(QVXVKTRSettingsTest, AddingRefusesBadIdsNamesAndRepeats)
{
    QVXVKTRSettings settings;
    // Stored as "MaxEntries", so the lookup with the blank in it finds nothing.
    EXPECT_TRUE(settings.AddEntry(0, "Max Entries", "0"));
    EXPECT_EQ(settings.FindEntryByName("MaxEntries"), 0);
    EXPECT_EQ(settings.FindEntryByName("Max Entries"), -1);

    EXPECT_FALSE(settings.AddEntry(70000, "Big"));
    EXPECT_FALSE(settings.AddEntry(-1, "Negative"));
    EXPECT_FALSE(settings.AddEntry(1, ""));
    // Nothing is left of this name once its blanks are gone, so it is refused like the empty one.
    EXPECT_FALSE(settings.AddEntry(1, "   "));
    EXPECT_FALSE(settings.AddEntry(0, "Other"));
    EXPECT_FALSE(settings.AddEntry(1, "MaxEntries"));
    // A name that only differs by its blanks would make two entries of one name.
    EXPECT_FALSE(settings.AddEntry(1, "MaxEn tries"));
    EXPECT_TRUE(settings.AddEntry(65535, "Last"));

    // The Find methods give a position in the list, not an id. Position 1 also shows that the
    // refused entries above left nothing behind.
    EXPECT_EQ(settings.FindEntryById(65535), 1);
    EXPECT_EQ(settings.FindEntryById(-1), -1);
    EXPECT_EQ(settings.FindEntryByName("maxentries"), -1);
    EXPECT_EQ(settings.FindEntryByName(""), -1);
    // GetIdByName gives the id itself, with -1 for a name that is not there.
    EXPECT_EQ(settings.GetIdByName("Last"), 65535);
    EXPECT_EQ(settings.GetIdByName("Missing"), -1);
    EXPECT_EQ(settings.GetString(0), "0");
    EXPECT_EQ(settings.GetDefault(0), "0");
    EXPECT_EQ(settings.GetString(65535), "");
}

TEST(QVXVKTRSettingsTest, ANegativeSegmentIsReportedButAdded)
{
    QVXCapturedReports reports;
    QVXVKTRSettings settings;
    EXPECT_TRUE(settings.AddEntry(4, -2, "Odd", "x"));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Negative segment values are not allowed!"});
    // The setter returns the segment the entry had before, here the reported -2, which shows that
    // it was stored unchanged. An unknown id gives -1.
    EXPECT_EQ(settings.SetEntrySegment(4, 3), -2);
    EXPECT_EQ(settings.SetEntrySegment(5, 3), -1);
}

TEST(QVXVKTRSettingsTest, FlagsAreSetAndClearedByMask)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, 1, "A", "");
    settings.AddEntry(1, 1, "B", "");
    settings.AddEntry(2, 2, "C", "");
    // With false as the last argument the masked bits are set, with true they are cleared. The
    // result tells whether any masked bit was set before the call: none was, so this gives false
    // although it sets 0x12.
    EXPECT_FALSE(settings.SetEntryFlags(0, 0x12, false));
    EXPECT_TRUE(settings.SetEntryFlags(0, 0x02, true));
    // Only 0x10 is still set after the call above, and one bit of the mask is enough for true. The
    // same call again finds both bits clear and gives false.
    EXPECT_TRUE(settings.SetEntryFlags(0, 0x12, true));
    EXPECT_FALSE(settings.SetEntryFlags(0, 0x12, true));
    EXPECT_FALSE(settings.SetEntryFlags(9, 0x01, false));

    // Reaches A and B, the entries of segment 1, so the text keeps only C of segment 2. An empty
    // value still gets the blank after its name.
    settings.SetSegmentFlags(1, QVXVKTRSettings::NOT_IN_TEXT, false);
    std::vector<std::string> lines;
    settings.WriteText(lines);
    EXPECT_EQ(lines, std::vector<std::string>{"C \n"});
}

TEST(QVXVKTRSettingsTest, StringValuesLoseLineFeedsAndAreCutAtTheLimit)
{
    QVXCapturedReports reports;
    QVXVKTRSettings settings;
    settings.AddEntry(0, "Text");
    // Only line feeds are taken out; the carriage return stays. A line feed inside a value would
    // break the form of one text line per entry.
    settings.SetString(0, "one\ntwo\r\n");
    EXPECT_EQ(settings.GetString(0), "onetwo\r");
    settings.SetString(7, "unknown");
    EXPECT_TRUE(reports.Messages().empty());

    // A value of exactly 65535 bytes fits, with no cut and no report.
    settings.SetString(0, std::string(65535, 'x'));
    EXPECT_EQ(settings.GetString(0).size(), 65535u);
    EXPECT_TRUE(reports.Messages().empty());

    settings.SetString(0, std::string(65536, 'x') + "\n");
    EXPECT_EQ(settings.GetString(0), std::string(65535, 'x'));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"QVXVKTRSettings string value trimmed!"});

    // The cut never leaves half a character behind.
    settings.SetString(0, std::string(65534, 'x') + "\xC3\xA9");
    // The text is 65534 + 2 = 65536 bytes. A cut at 65535 would keep C3 without its A9, so the
    // whole character goes and 65534 bytes stay.
    EXPECT_EQ(settings.GetString(0), std::string(65534, 'x'));
}

TEST(QVXVKTRSettingsTest, BoolTexts)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, "Flag");
    // Empty, blank and zero texts read as false, with or without leading blanks. A number other
    // than 0 reads as true, and so does a word such as "yes".
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"0", false}, {"", false}, {" 0", false}, {"00", false}, {"   ", false},
                 {"1", true},  {"2", true}, {"yes", true}, {" 1", true},  {"-1", true}};
    for (const auto& test : cases)
    {
        settings.SetString(0, test.text);
        EXPECT_EQ(settings.GetBool(0), test.value) << '"' << test.text << '"';
    }
    settings.SetBool(0, true);
    EXPECT_EQ(settings.GetString(0), "1");
    settings.SetBool(0, false);
    EXPECT_EQ(settings.GetString(0), "0");
    EXPECT_FALSE(settings.GetBool(5));
}

TEST(QVXVKTRSettingsTest, IntTexts)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, "Number");
    settings.SetInt(0, -42);
    EXPECT_EQ(settings.GetString(0), "-42");
    settings.SetInt(0, INT32_MIN);
    EXPECT_EQ(settings.GetInt(0), INT32_MIN);

    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // a whole number, so "3.9" gives 3. Numbers out of range stop at the nearest limit instead of
    // wrapping round.
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0},
                 {"  17", 17},
                 {" -17x", -17},
                 {"abc", 0},
                 {"3.9", 3},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN},
                 {"-2147483648", INT32_MIN}};
    for (const auto& test : cases)
    {
        settings.SetString(0, test.text);
        EXPECT_EQ(settings.GetInt(0), test.value) << '"' << test.text << '"';
    }
    EXPECT_EQ(settings.GetInt(9), 0);
}

TEST(QVXVKTRSettingsTest, DoubleTexts)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, "Number");
    // Doubles are written without an exponent and with at least one decimal, so 1e-20 comes out as
    // "0.0". The largest double is written as a name, with its sign, in place of its digits.
    const struct
    {
        double value;
        const char* text;
    } written[] = {{740.0, "740.0"},       {0.2094, "0.2094"}, {23.0, "23.0"},   {0.001, "0.001"},
                   {-740.5, "-740.5"},     {0.0, "0.0"},       {-0.25, "-0.25"}, {DBL_MAX, "DBL_MAX"},
                   {-DBL_MAX, "-DBL_MAX"}, {1e-20, "0.0"},     {0.1, "0.1"}};
    for (const auto& test : written)
    {
        settings.SetDouble(0, test.value);
        EXPECT_EQ(settings.GetString(0), test.text);
    }

    // The name of the largest double may follow blanks and a sign, but a blank after it spoils the
    // match; the text is then read as a number, finds no digits and gives 0.0.
    const struct
    {
        const char* text;
        double value;
    } read[] = {{" -DBL_MAX", -DBL_MAX}, {"DBL_MAX", DBL_MAX}, {"", 0.0},    {"   ", 0.0},
                {"  2.5abc", 2.5},       {"-0.25", -0.25},     {"abc", 0.0}, {"1e3", 1000.0},
                {"DBL_MAX ", 0.0}};
    for (const auto& test : read)
    {
        settings.SetString(0, test.text);
        EXPECT_EQ(settings.GetDouble(0), test.value) << '"' << test.text << '"';
    }
}

TEST(QVXVKTRSettingsTest, ListTexts)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, "List");

    // The empty piece between the two commas is passed over, not read as 0, so three numbers come
    // out of four pieces.
    settings.SetString(0, "1.5, 2,,3");
    // Starts with a value in it to show that the getter replaces the contents and does not append.
    std::vector<double> doubles = {9.0};
    settings.GetDoubleArray(0, doubles);
    EXPECT_EQ(doubles, (std::vector<double>{1.5, 2.0, 3.0}));

    // Decimals are cut towards zero: -2.7 gives -2, where rounding down would give -3.
    settings.SetString(0, "-2.7,2.7");
    std::vector<int32_t> ints = {9};
    settings.GetIntArray(0, ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{-2, 2}));

    // In a list 0.5 counts as false, as if cut to the whole number 0 first, while -1 counts as
    // true.
    settings.SetString(0, "0,2,0.5,-1");
    std::vector<bool> flags;
    settings.GetBoolArray(0, flags);
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, true}));

    settings.SetDoubleArray(0, {1.5, -2.0, 740.0});
    EXPECT_EQ(settings.GetString(0), "1.5,-2.0,740.0");
    settings.SetIntArray(0, {1, -2, 30});
    EXPECT_EQ(settings.GetString(0), "1,-2,30");
    settings.SetBoolArray(0, {true, false});
    EXPECT_EQ(settings.GetString(0), "1,0");
    settings.SetDoubleArray(0, {});
    EXPECT_EQ(settings.GetString(0), "");

    // An unknown id empties the caller's array.
    settings.GetDoubleArray(4, doubles);
    EXPECT_TRUE(doubles.empty());
}

TEST(QVXVKTRSettingsTest, DateTimeTexts)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, "When");
    // Month, day and hour are written without a leading zero, minutes and seconds with one. Hour 0
    // becomes 12 AM and hour 12 becomes 12 PM. The impossible 30 February and a
    // default-constructed time are written as empty text.
    const struct
    {
        QVXOleDateTime value;
        const char* text;
    } written[] = {{QVXOleDateTime(2013, 7, 23, 16, 53, 54), "7/23/2013 4:53:54 PM"},
                   {QVXOleDateTime(2013, 7, 23, 0, 5, 0), "7/23/2013 12:05:00 AM"},
                   {QVXOleDateTime(2013, 12, 1, 12, 0, 9), "12/1/2013 12:00:09 PM"},
                   {QVXOleDateTime(2013, 2, 30, 1, 0, 0), ""},
                   {QVXOleDateTime(), ""}};
    for (const auto& test : written)
    {
        settings.SetDateTime(0, test.value);
        EXPECT_EQ(settings.GetString(0), test.text);
    }

    // With a designator, 12 AM is hour 0, 12 PM stays 12 and other PM hours gain 12, so 4 PM is
    // 16.
    const struct
    {
        const char* text;
        QVXOleDateTime value;
    } read[] = {{"7/23/2013 12:05:00 AM", QVXOleDateTime(2013, 7, 23, 0, 5, 0)},
                {"7/23/2013 16:05:00", QVXOleDateTime(2013, 7, 23, 16, 5, 0)},
                {"7/23/2013 4:53:54 PM", QVXOleDateTime(2013, 7, 23, 16, 53, 54)},
                {"7/23/2013 12:30:00 PM", QVXOleDateTime(2013, 7, 23, 12, 30, 0)},
                // Without a designator the hour is a 24-hour hour: 12 is noon.
                {"7/23/2013 12:05:00", QVXOleDateTime(2013, 7, 23, 12, 5, 0)}};
    for (const auto& test : read)
    {
        settings.SetString(0, test.text);
        EXPECT_EQ(settings.GetDateTime(0), test.value) << test.text;
        // What is read is written and read back the same.
        settings.SetDateTime(0, settings.GetDateTime(0));
        EXPECT_EQ(settings.GetDateTime(0), test.value) << test.text;
    }
    // Parts that are missing, out of range or contradictory, such as hour 16 with PM, make the
    // whole time invalid. The very large numbers must not wrap round into an hour or year that
    // looks valid.
    for (const char* text : {"", "7/23/2013", "7/23/2013 4:53", "7//2013 4:53:54 PM", "2/30/2013 1:00:00 AM",
                             "7/23/2013 16:05:00 PM", "garbage", "1/2/2013 99999999999:00:00 PM",
                             "1/2/2013 -1:00:00", "1/2/99999999999 1:00:00"})
    {
        settings.SetString(0, text);
        EXPECT_EQ(settings.GetDateTime(0).GetStatus(), QVXOleDateTime::Status::Invalid) << text;
    }
}

TEST(QVXVKTRSettingsTest, TheBlobIsPackedSevenBitsPerByte)
{
    TwoEntrySettings settings;
    // Holds three bytes beforehand to show that the writer replaces the blob and does not append
    // to it.
    std::vector<uint8_t> blob = {1, 2, 3};
    EXPECT_TRUE(settings.WriteBlob(blob));
    EXPECT_EQ(blob, twoEntryBlob);

    TwoEntrySettings other;
    // Both values are moved off their defaults first; otherwise a reader that did nothing would
    // pass.
    other.SetString(0, "12");
    other.SetString(1, "elsewhere");
    EXPECT_TRUE(other.ReadBlob(twoEntryBlob));
    EXPECT_EQ(other.GetString(0), "0");
    EXPECT_EQ(other.GetString(1), "C:/VKTRLog.txt");
}

TEST(QVXVKTRSettingsTest, EveryBlobLengthReadsBackWhatWasWritten)
{
    // Values of every length reach every bit phase of the packing, with and
    // without a padding value at the end.
    for (size_t length = 0; length <= 17; ++length)
    {
        QVXVKTRSettings written;
        written.AddEntry(0x2a, "Value", std::string(length, 'v'));
        written.AddEntry(3, "Empty");
        std::vector<uint8_t> blob;
        // The raw form has 8 + length bytes, so the loop covers 8 to 25. Seven spare bits, enough
        // to unpack as one more 0, are left when that count is 7 above a multiple of 8: 15 and 23
        // bytes, at lengths 7 and 15.
        written.WriteBlob(blob);

        QVXVKTRSettings read;
        read.AddEntry(0x2a, "Value", "before");
        // An empty value in a blob is a value too: it must overwrite "before", not leave it
        // standing.
        read.AddEntry(3, "Empty", "before");
        EXPECT_TRUE(read.ReadBlob(blob)) << length;
        EXPECT_EQ(read.GetString(0x2a), std::string(length, 'v'));
        EXPECT_EQ(read.GetString(3), "");
    }
}

// Seven raw bytes are 49 bits in 7 packed bytes of 56, and the 7 zero bits left over unpack as an
// eighth value, 0. The reader must not take that for an entry with an empty id and no value.
TEST(QVXVKTRSettingsTest, SevenRawBytesPackIntoSevenAndTheReaderPassesOverThePadding)
{
    QVXVKTRSettings settings;
    settings.AddEntry(1, "Name", "abc");
    std::vector<uint8_t> blob;
    settings.WriteBlob(blob);
    EXPECT_EQ(blob, PackBits({0, '1', 0, 'a', 'b', 'c', 0}));
    EXPECT_EQ(blob.size(), 7u);

    settings.SetString(1, "other");
    EXPECT_TRUE(settings.ReadBlob(blob));
    EXPECT_EQ(settings.GetString(1), "abc");
}

TEST(QVXVKTRSettingsTest, AnEmptyBlobChangesNothingAndAnotherVersionIsRefused)
{
    QVXCapturedReports reports;
    TwoEntrySettings settings;
    settings.SetString(0, "5");
    // An empty blob counts as success, with nothing to apply and nothing to report.
    EXPECT_TRUE(settings.ReadBlob({}));
    EXPECT_EQ(settings.GetString(0), "5");
    EXPECT_TRUE(reports.Messages().empty());

    // The first raw value is the version, here 1 where the writer puts 0. It is refused before the
    // entry behind it can set id 0 to "7".
    EXPECT_FALSE(settings.ReadBlob(PackBits({1, '0', 0, '7', 0})));
    EXPECT_EQ(settings.GetString(0), "5");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid QVXVKTRSettings blob version!"});
}

TEST(QVXVKTRSettingsTest, ACutOrForgedBlobIsRefusedAndChangesNothing)
{
    // 15 bytes are 120 bits, or 17 whole values: the version, entry 0, the id "1" and the ten
    // characters "C:/VKTRLog", with no 0 to end them.
    std::vector<uint8_t> cut(twoEntryBlob.begin(), twoEntryBlob.begin() + 15);
    // The first three blobs hold a complete entry 0 ahead of the broken part. That entry must not
    // be applied either, so the reader has to check the whole blob before it changes a value.
    const struct
    {
        const char* what;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"cut inside the file name", cut},
        {"id without its value", PackBits({0, '0', 0, '7', 0, '1', '2', 0})},
        {"value without its end", PackBits({0, '0', 0, '7', 0, '1', 0, 'x', 'y'})},
        {"only a version and a bare id", std::vector<uint8_t>{0x00, 0x18}},
    };
    for (const auto& test : cases)
    {
        // Made anew for each case, so that the check below sees exactly one report per refused
        // blob.
        QVXCapturedReports reports;
        TwoEntrySettings settings;
        settings.SetString(0, "5");
        settings.SetString(1, "kept");
        EXPECT_FALSE(settings.ReadBlob(test.blob)) << test.what;
        EXPECT_EQ(settings.GetString(0), "5") << test.what;
        EXPECT_EQ(settings.GetString(1), "kept") << test.what;
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid QVXVKTRSettings blob!"}) << test.what;
    }
}

TEST(QVXVKTRSettingsTest, AnIdThatCannotBeReadIsPassedOverAndTheRestRead)
{
    // Only the unreadable id itself is passed over, not a value with it. After "zz" the next text,
    // "1", is taken as an id again and "x" as its value; pairing "zz" with "1" would leave "x" as
    // an id without a value and get the blob refused.
    const struct
    {
        const char* what;
        std::vector<uint8_t> blob;
        const char* first;
    } cases[] = {
        {"id that is not hexadecimal", PackBits({0, '0', 0, '7', 0, 'z', 'z', 0, '1', 0, 'x', 0}), "7"},
        {"id with a sign", PackBits({0, '-', '1', 0, '1', 0, 'x', 0}), "5"},
        {"empty id before more data", PackBits({0, '0', 0, '7', 0, 0, '1', 0, 'x', 0}), "7"},
    };
    for (const auto& test : cases)
    {
        QVXCapturedReports reports;
        TwoEntrySettings settings;
        settings.SetString(0, "5");
        EXPECT_TRUE(settings.ReadBlob(test.blob)) << test.what;
        EXPECT_EQ(settings.GetString(0), test.first) << test.what;
        EXPECT_EQ(settings.GetString(1), "x") << test.what;
        // Unlike a broken structure, an unreadable id is passed over without a report.
        EXPECT_TRUE(reports.Messages().empty()) << test.what;
    }
}

TEST(QVXVKTRSettingsTest, BlobEntriesOfUnknownIdsAreSkipped)
{
    TwoEntrySettings settings;
    // Id 7 is readable but has no entry here, so its text is dropped and reading goes on with id
    // 1. The blob does not name id 0, which therefore keeps its value.
    EXPECT_TRUE(settings.ReadBlob(PackBits({0, '7', 0, 'x', 0, '1', 0, 'C', ':', '/', 'y', 0})));
    EXPECT_EQ(settings.GetString(0), "0");
    EXPECT_EQ(settings.GetString(1), "C:/y");
}

TEST(QVXVKTRSettingsTest, BytesAboveSevenBitsAreReportedAndLoseTheirTopBit)
{
    QVXCapturedReports reports;
    QVXVKTRSettings settings;
    settings.AddEntry(10, "Name", "\xC3\xA9");
    std::vector<uint8_t> blob;
    EXPECT_TRUE(settings.WriteBlob(blob));
    // The id 10 is written in hexadecimal as "a". C3 and A9 lose their top bit and become 43 and
    // 29. The write still succeeds, and two such bytes give one report.
    EXPECT_EQ(blob, PackBits({0, 'a', 0, 0x43, 0x29, 0}));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Data is not 7-bit!"});
}

TEST(QVXVKTRSettingsTest, AByteThatWouldLoseEveryBitCannotEndItsTextEarly)
{
    // "À" is C3 80: keeping only the low seven bits of 80 would leave a 0
    // that ends the value early and shifts every later entry.
    QVXCapturedReports reports;
    QVXVKTRSettings written;
    written.AddEntry(1, "Name", "\xC3\x80x");
    written.AddEntry(2, "Next", "5");
    std::vector<uint8_t> blob;
    EXPECT_TRUE(written.WriteBlob(blob));
    EXPECT_EQ(blob, PackBits({0, '1', 0, 0x43, '?', 'x', 0, '2', 0, '5', 0}));

    QVXVKTRSettings read;
    read.AddEntry(1, "Name", "");
    read.AddEntry(2, "Next", "");
    EXPECT_TRUE(read.ReadBlob(blob));
    // The replacement is not undone on reading: the value comes back as "C?x", but the entry after
    // it is still in its place.
    EXPECT_EQ(read.GetString(1), "C?x");
    EXPECT_EQ(read.GetString(2), "5");
}

TEST(QVXVKTRSettingsTest, WritesTakeOneSegmentOrAllAndHonourTheFlags)
{
    QVXVKTRSettings settings;
    settings.AddEntry(0, 0, "A", "1");
    settings.AddEntry(0x1F, 1, "B", "2");
    settings.AddEntry(2, 1, "C", "3");
    // One mask can carry several flags. C stays out of the blob and the text below, although it
    // belongs to the segment asked for.
    settings.SetEntryFlags(2, QVXVKTRSettings::NOT_IN_BLOB | QVXVKTRSettings::NOT_IN_TEXT, false);

    std::vector<uint8_t> blob;
    settings.WriteBlob(1, blob);
    // Ids are written in lower-case hexadecimal without a prefix, so 0x1F becomes "1f".
    EXPECT_EQ(blob, PackBits({0, '1', 'f', 0, '2', 0}));
    settings.WriteBlob(blob);
    EXPECT_EQ(blob, PackBits({0, '0', 0, '1', 0, '1', 'f', 0, '2', 0}));

    // The old line must be gone afterwards: the text writer replaces the list too.
    std::vector<std::string> lines = {"old"};
    settings.WriteText(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"A 1\n", "B 2\n"}));
    settings.WriteText(0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"A 1\n"}));
}

TEST(QVXVKTRSettingsTest, TextLinesReadBackByName)
{
    TwoEntrySettings settings;
    settings.SetString(0, "250");
    std::vector<std::string> lines;
    settings.WriteText(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"MaxEntries 250\n", "Filename C:/VKTRLog.txt\n"}));

    TwoEntrySettings other;
    EXPECT_TRUE(other.ReadText(lines));
    EXPECT_EQ(other.GetString(0), "250");
    EXPECT_EQ(other.GetString(1), "C:/VKTRLog.txt");

    // The name ends at the first blank and the rest is the value as it stands, so two blanks
    // before 12 leave one in the value. A line with an unknown name is skipped and the result is
    // still true.
    EXPECT_TRUE(other.ReadText({"Filename C:/x.txt", "Unknown 7", "MaxEntries  12 "}));
    EXPECT_EQ(other.GetString(1), "C:/x.txt");
    EXPECT_EQ(other.GetString(0), " 12 ");

    // A line without a blank has no value and ends the reading with false. Unlike a refused blob,
    // the lines before it stay applied; those after it are not reached.
    EXPECT_FALSE(other.ReadText({"MaxEntries 3", "Filename", "Filename C:/late.txt"}));
    EXPECT_EQ(other.GetString(0), "3");
    EXPECT_EQ(other.GetString(1), "C:/x.txt");
    // The leading blank makes the name empty, which counts as a malformed line and not as an
    // unknown name.
    EXPECT_FALSE(other.ReadText({" MaxEntries 4"}));
    EXPECT_EQ(other.GetString(0), "3");
}

TEST(QVXVKTRSettingsTest, WriteChangedOnlyLeavesDefaultsOutOfEveryMedium)
{
    // Comes before the first store, because the lists of value names below are compared whole and
    // must not hold anything from another test.
    QVXFreshSettings fresh;
    TwoEntrySettings settings;
    settings.SetString(1, "C:/other.txt");
    ASSERT_TRUE(settings.StoreRegistry(BossKey()));
    EXPECT_EQ(StoredValue("MaxEntries"), QVXSettingsValue::String("0"));

    settings.SetWriteChangedOnly(true);
    // Storing again does more than leave out MaxEntries, which stands at its default: it also
    // removes the value that the first store wrote.
    ASSERT_TRUE(settings.StoreRegistry(BossKey()));
    EXPECT_EQ(QVXMachineSettings()->ValueNames(sectionKeyPath), std::vector<std::string>{"Filename"});
    EXPECT_EQ(StoredValue("Filename"), QVXSettingsValue::String("C:/other.txt"));

    std::vector<uint8_t> blob;
    settings.WriteBlob(blob);
    // The length must be given, since the text starts with a 0 and would otherwise end there. An
    // octal escape takes at most three digits, so the first four after the backslash are a 0 and
    // the character '1'; with the 12 characters of the path and its two zeros that makes 16.
    EXPECT_EQ(blob, PackBits(Raw(std::string("\0001\0C:/other.txt\0", 16))));
    std::vector<std::string> lines;
    settings.WriteText(lines);
    EXPECT_EQ(lines, std::vector<std::string>{"Filename C:/other.txt\n"});
}

TEST(QVXVKTRSettingsTest, TheRegistryKeepsOneStringPerEntry)
{
    QVXFreshSettings fresh;
    QVXVKTRSettings settings;
    settings.SetSectionName("LogSettings");
    settings.AddEntry(0, 0, "MaxEntries", "0");
    settings.AddEntry(1, 1, "Filename", "C:/VKTRLog.txt");
    settings.AddEntry(2, 1, "Hidden", "h");
    settings.SetEntryFlags(2, QVXVKTRSettings::NOT_IN_REGISTRY, false);
    ASSERT_TRUE(settings.StoreRegistry(BossKey()));
    EXPECT_EQ(QVXMachineSettings()->ValueNames(sectionKeyPath),
              (std::vector<std::string>{"MaxEntries", "Filename"}));
    EXPECT_EQ(StoredValue("Filename"), QVXSettingsValue::String("C:/VKTRLog.txt"));

    // A store of one segment deletes the values of the others.
    ASSERT_TRUE(settings.StoreRegistry(1, BossKey()));
    EXPECT_EQ(QVXMachineSettings()->ValueNames(sectionKeyPath), std::vector<std::string>{"Filename"});

    auto hive = QVXMachineSettings();
    hive->SetValue(sectionKeyPath, "MaxEntries", QVXSettingsValue::String("64"));
    // A value that is not a string is not converted; the entry keeps what it had.
    hive->SetValue(sectionKeyPath, "Filename", QVXSettingsValue::DWord(3));
    hive->SetValue(sectionKeyPath, "Hidden", QVXSettingsValue::String("from registry"));
    // No entry has this name, so loading must pass over it.
    hive->SetValue(sectionKeyPath, "Stranger", QVXSettingsValue::String("x"));

    QVXVKTRSettings loaded;
    loaded.SetSectionName("LogSettings");
    loaded.AddEntry(0, "MaxEntries", "0");
    loaded.AddEntry(1, "Filename", "kept");
    // Added here without the flag that kept it out of the registry above, so this object does load
    // the value.
    loaded.AddEntry(2, "Hidden", "h");
    loaded.AddEntry(3, "Absent", "a");
    ASSERT_TRUE(loaded.LoadRegistry(BossKey()));
    EXPECT_EQ(loaded.GetString(0), "64");
    EXPECT_EQ(loaded.GetString(1), "kept");
    EXPECT_EQ(loaded.GetString(2), "from registry");
    // An entry with no value in the registry keeps its default, and loading still succeeds.
    EXPECT_EQ(loaded.GetString(3), "a");
}

TEST(QVXVKTRSettingsTest, AKeyThatCannotBeOpenedGivesFalse)
{
    QVXFreshSettings fresh;
    TwoEntrySettings settings;
    // A default-constructed key refers to no place in the registry. Loading and storing both
    // return false, and the values in memory stay as they were.
    QVXSettingsKey nowhere;
    EXPECT_FALSE(settings.LoadRegistry(nowhere));
    EXPECT_FALSE(settings.StoreRegistry(nowhere));
    EXPECT_EQ(settings.GetString(1), "C:/VKTRLog.txt");
}
