/*
 * Checks free helper functions by table: rounding, number texts with a locale's separator,
 * check-letter IDs, base-36 digits, file names, the PDF output preset and two environment
 * formulas. Bad decimal places show up as captured messages, while a refused PDF preset shows up
 * as a false result and an absent driver key. The locale is shared by the whole process, so a test
 * that installs one takes it away again before it ends. The PDF tests write a folder to the
 * machine settings, call the helper and read the outcome from the user settings, beginning with
 * fresh settings so that no key is left over from another test.
 */
#include "QVXGlobalHelpers.h"

#include "QVXCapturedReports.h"
#include "QVXFixedLocale.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace
{
const char* const GENERAL_KEY = "SOFTWARE\\Velorant\\Stravo\\General";
const char* const DRIVER_KEY = "Software\\Corvane PDF";

struct DoubleRoundingCase
{
    double value;
    int decimals;
    double expected;
};

// Ties move away from zero: 2.5 becomes 3 and -2.5 becomes -3. The last row guards the scaling
// step: 1e300 times 10^20 would overflow to infinity, and 10^400 is itself infinite, so
// multiplying 0.0 by it would give NaN. Both values must come back unchanged.
const DoubleRoundingCase doubleRoundingCases[] = {
    {2.346, 2, 2.35},   {1.25, 1, 1.3},  {2.345, 2, 2.35}, // nearest double lies above 2.345
    {-2.5, 0, -3.0},    {2.5, 0, 3.0},   {2.344, 2, 2.34}, {-2.346, 2, -2.35},
    {-2.344, 2, -2.34}, {0.0, 3, 0.0},   {7.0, 0, 7.0},    {123456.789, 1, 123456.8},
    {1e300, 20, 1e300}, {0.0, 400, 0.0}, // more places than a double has
};

// Installs a locale whose decimal separator is a comma for the length of one test. TearDown runs
// even when a check has failed, so the comma does not leak into later tests.
class QVXGlobalHelpersWithComma : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXFixedLocale::Settings settings;
        settings.decimalSeparator = ",";
        QVXSetLocale(std::make_shared<QVXFixedLocale>(settings));
    }
    void TearDown() override { QVXSetLocale(nullptr); }
};

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed assertion
// therefore ends only this helper, and the calling test carries on.
void StorePDFOutputPath(const std::string& path)
{
    QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), GENERAL_KEY);
    ASSERT_TRUE(key.SetValue("strPDFOutputPath", QVXSettingsValue::String(path)));
}

// Answers with a marker text when the value is absent or is not a string, so a failed comparison
// shows which of the two happened. An expected "1" thus also proves that the value was stored as
// text and not as a number.
std::string DriverText(const std::string& name)
{
    QVXSettingsValue value;
    if (!QVXSettingsKey::Open(QVXUserSettings(), DRIVER_KEY).QueryValue(name, value))
        return "<missing>";
    return value.type == QVX_REG_SZ ? value.text : "<not a string>";
}

// Looks for the key itself and not for its values, so a refused call fails the check even if it
// merely created an empty key.
bool DriverKeyExists()
{
    return QVXUserSettings()->KeyExists(DRIVER_KEY);
}
} // namespace

TEST(QVXGlobalHelpers, RoundingGoesHalfAwayFromZero)
{
    for (const DoubleRoundingCase& test : doubleRoundingCases)
    {
        SCOPED_TRACE(testing::Message() << test.value << " to " << test.decimals);
        double value = test.value;
        // The rounding exists in two forms, one changing its argument and one returning the
        // result. Both run through the same table so that they cannot drift apart.
        RoundToDecimals(value, test.decimals);
        EXPECT_DOUBLE_EQ(value, test.expected);
        EXPECT_DOUBLE_EQ(RoundedToDecimals(test.value, test.decimals), test.expected);
    }
}

TEST(QVXGlobalHelpers, NegativeDecimalsAreReportedAndLeaveTheValue)
{
    // Must be alive before the calls, since it collects what they report. The values are then
    // compared exactly, as a refused rounding may not touch a single bit.
    QVXCapturedReports reports;
    double value = 2.346;
    RoundToDecimals(value, -1);
    float single = 2.346f;
    RoundFloatToDecimals(single, -3);
    EXPECT_EQ(value, 2.346);
    EXPECT_EQ(single, 2.346f);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid decimal places: -1.", "Invalid decimal places: -3."}));
}

TEST(QVXGlobalHelpers, RoundingKeepsValuesWithoutDigitsToRound)
{
    const double infinity = std::numeric_limits<double>::infinity();
    double value = infinity;
    RoundToDecimals(value, 2);
    EXPECT_EQ(value, infinity);
    value = std::nan("");
    RoundToDecimals(value, 2);
    // NaN compares unequal to everything, itself included, so an equality check could not pass
    // here.
    EXPECT_TRUE(std::isnan(value));
    // Far more places than any double carries: returns at once, unchanged.
    value = 1.5;
    RoundToDecimals(value, INT_MAX);
    EXPECT_EQ(value, 1.5);
}

TEST(QVXGlobalHelpers, RoundToIntGoesHalfAwayFromZero)
{
    // Values outside the int range stop at its ends: 1e12 gives INT_MAX. Note -0.5, which becomes
    // -1 here but 0 in RoundFloatToInt.
    const struct
    {
        double value;
        int expected;
    } cases[] = {{-0.5, -1}, {0.49, 0},   {0.5, 1},        {2.5, 3},
                 {-1.4, -1}, {-2.51, -3}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& test : cases)
        EXPECT_EQ(RoundToInt(test.value), test.expected) << test.value;
}

TEST(QVXGlobalHelpers, FloatRoundingUsesSinglePrecision)
{
    // 1.25f and 2.5f are exact in binary, so they are true ties and show the direction: 1.3 and 3.
    // The comparison allows for float precision only.
    const struct
    {
        float value;
        int decimals;
        float expected;
    } cases[] = {
        {2.346f, 2, 2.35f}, {1.25f, 1, 1.3f}, {-2.5f, 0, -3.0f}, {2.5f, 0, 3.0f}, {-0.126f, 2, -0.13f}};
    for (const auto& test : cases)
    {
        float value = test.value;
        RoundFloatToDecimals(value, test.decimals);
        EXPECT_FLOAT_EQ(value, test.expected) << test.value << " to " << test.decimals;
    }
}

TEST(QVXGlobalHelpers, RoundFloatToIntAddsHalfThenTruncatesTowardZero)
{
    // Half is added whatever the sign, then the fraction is dropped: -1.7 + 0.5 = -1.2 gives -1,
    // and -0.5 + 0.5 gives 0. Negative values therefore do not mirror positive ones. NaN gives 0,
    // and values beyond int stop at its ends.
    const struct
    {
        float value;
        int expected;
    } cases[] = {{0.0f, 0},  {1.4f, 1},        {-1.7f, -1},       {2.5f, 3},         {-0.5f, 0},
                 {0.49f, 0}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::nanf(""), 0}};
    for (const auto& test : cases)
        EXPECT_EQ(RoundFloatToInt(test.value), test.expected) << test.value;
}

TEST_F(QVXGlobalHelpersWithComma, NumbersTakeTheUsersSeparator)
{
    // The first argument is the number of decimals. The last one asks for a plus sign on positive
    // values; a minus sign is written in any case, and with no decimals the separator is dropped
    // as well.
    EXPECT_EQ(FormatLocaleDecimal(2, 3.14159, true), "+3,14");
    EXPECT_EQ(FormatLocaleDecimal(2, 3.14159, false), "3,14");
    EXPECT_EQ(FormatLocaleDecimal(1, -0.5, true), "-0,5");
    EXPECT_EQ(FormatLocaleDecimal(0, 12.0, false), "12");
    EXPECT_EQ(FormatLocaleDouble(1.5), "1,500000");

    // The process's own numeric locale stays as it was.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST_F(QVXGlobalHelpersWithComma, SeparatorConvertsBothWays)
{
    // With false, points become the locale's separator; with true, the way is reversed. Each
    // occurrence is converted, and the semicolon between the numbers stays.
    std::string text = "1.5;22.25";
    ConvertDecimalSeparator(text, false);
    EXPECT_EQ(text, "1,5;22,25");
    ConvertDecimalSeparator(text, true);
    EXPECT_EQ(text, "1.5;22.25");
}

TEST(QVXGlobalHelpers, SeparatorOfSeveralBytesStaysWhole)
{
    QVXFixedLocale::Settings settings;
    // This character takes two bytes in UTF-8, so code that swaps one char for another would leave
    // half of it behind.
    settings.decimalSeparator = "\u066B"; // Arabic decimal separator
    QVXSetLocale(std::make_shared<QVXFixedLocale>(settings));
    std::string text = "1.5";
    ConvertDecimalSeparator(text, false);
    EXPECT_EQ(text, "1\u066B5");
    ConvertDecimalSeparator(text, true);
    EXPECT_EQ(text, "1.5");
    EXPECT_EQ(FormatLocaleDecimal(1, 2.5, false), "2\u066B5");
    // Done by hand because this test has no fixture. The checks above are EXPECTs, which continue
    // after a failure, so this line is still reached.
    QVXSetLocale(nullptr);
}

TEST(QVXGlobalHelpers, ComputerNameIsTheHostNameCutTo15Characters)
{
    // The array starts zeroed and its last byte is withheld from gethostname, so the text is
    // terminated even if the name had to be cut.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string name = "old";
    GetComputerNameString(name);
    EXPECT_EQ(name, std::string(host).substr(0, 15));
}

TEST(QVXGlobalHelpers, CheckLetterIDs)
{
    const struct
    {
        const char* id;
        bool valid;
    } cases[] = {
        {"B1111111", true},   {"b1111111", true},  {"B1111112", false},
        {"C1234567", false}, // 28: letter 2 is wrong
        {"I1234567", true},   {"i1234567", true},  {"I123456", false},
        {"I12345678", false}, {"K0000000", false}, {"A0000000", true},
        {"J0000009", true},   {"@0000000", false}, {"I123456X", false},
        {"I 234567", false},  {"", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(IsValidCheckLetterID(test.id), test.valid) << test.id;
}

TEST(QVXGlobalHelpers, Base36DigitsAreLowerCaseModulo36)
{
    // Negative values wrap upwards into 0 to 35: -37 + 72 = 35 gives "z". INT_MIN leaves a
    // remainder of -20, and -20 + 36 = 16 gives "g"; it is listed because its absolute value does
    // not fit in an int.
    const struct
    {
        int value;
        const char* expected;
    } cases[] = {{0, "0"},  {9, "9"},  {10, "a"},  {35, "z"},     {36, "0"},
                 {71, "z"}, {-1, "z"}, {-37, "z"}, {INT_MIN, "g"}};
    for (const auto& test : cases)
        EXPECT_EQ(Base36Digit(test.value), test.expected) << test.value;
}

TEST(QVXGlobalHelpers, TempFileNamesHaveTheirFormAndDoNotRepeat)
{
    const std::regex form("[0-9a-z]{12}\\.dtx");
    const int threadCount = 4;
    const int namesPerThread = 500;
    // Sized before the threads start, so the outer vector never moves. Each thread appends only to
    // its own inner vector, which is why no lock is needed.
    std::vector<std::vector<std::string>> names(threadCount);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread)
        threads.emplace_back(
            [&names, thread]
            {
                for (int index = 0; index < namesPerThread; ++index)
                    names[thread].push_back(MakeTempFileName());
            });
    // The lists may be read only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::string> distinct;
    for (const auto& list : names)
        for (const std::string& name : list)
        {
            EXPECT_TRUE(std::regex_match(name, form)) << name;
            distinct.insert(name);
        }
    EXPECT_EQ(distinct.size(), size_t(threadCount * namesPerThread));
}

TEST(QVXGlobalHelpers, FileNamePartsLoseSeparatorsControlsAndDotDot)
{
    // A pair of dots, a slash, a backslash and a control character each become one underscore, so
    // "../" gives "__". Pairs are taken from the left: "..." gives "_.". A lone "." gives an empty
    // name. Bytes of UTF-8 letters stay. The control-character literal is split because \x would
    // otherwise swallow the following b or c as a hex digit.
    const struct
    {
        const char* part;
        const char* expected;
    } cases[] = {
        {"Smith, John", "Smith, John"},
        {"M\xC3\xBCller", "M\xC3\xBCller"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"../../etc/x", "____etc_x"},
        {"..\\..\\x", "____x"},
        {"a\x01"
         "b\x7F"
         "c\n",
         "a_b_c_"},
        {"...", "_."},
        {"....", "__"},
        {"..", "_"},
        {"x.y", "x.y"},
        {".hidden", ".hidden"},
        {".", ""},
        {"", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SanitizeFileNamePart(test.part), test.expected) << test.part;
}

TEST(QVXGlobalHelpers, PDFOutputFileLandsInTheStoredFolder)
{
    QVXFreshSettings settings;
    QVXTestFolder reports;
    // Path() ends with a slash; removing it gives the second spelling of the same folder.
    std::string folderWithoutSlash = reports.Path().substr(0, reports.Path().size() - 1);

    const struct
    {
        std::string storedPath;
        const char* name;
        const char* fileName;
    } cases[] = {
        {reports.Path(), "Smith", "Smith.pdf"},
        {folderWithoutSlash, "Smith", "Smith.pdf"}, // the slash is supplied
        {reports.Path(), "../../etc/x", "____etc_x.pdf"},
        {reports.Path(), "a/b", "a_b.pdf"},
        {folderWithoutSlash, "..\\x", "__x.pdf"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        StorePDFOutputPath(test.storedPath);
        ASSERT_TRUE(SetPDFOutputFile(test.name));
        std::string outputFile = DriverText("OutputFile");
        EXPECT_EQ(outputFile, reports.Path() + test.fileName);
        // The parent must be the stored folder itself, so a name such as "../../etc/x" neither
        // climbs out of it nor reaches a subfolder.
        EXPECT_EQ(std::filesystem::path(outputFile).parent_path().string(), folderWithoutSlash);
        EXPECT_EQ(DriverText("BypassSaveAs"), "1");
    }
}

TEST(QVXGlobalHelpers, PDFOutputFileRefusedWritesNothing)
{
    QVXFreshSettings settings;
    QVXTestFolder reports;
    // A plain file, used below as a stored path that exists but is not a folder.
    QVXWriteWholeFile(reports.File("plain"), "not a folder");

    // The machine key is missing altogether.
    EXPECT_FALSE(SetPDFOutputFile("Smith"));
    EXPECT_FALSE(DriverKeyExists());

    // The key exists without the value.
    ASSERT_TRUE(QVXSettingsKey::Create(QVXMachineSettings(), GENERAL_KEY).IsValid());
    EXPECT_FALSE(SetPDFOutputFile("Smith"));
    EXPECT_FALSE(DriverKeyExists());

    // Two kinds of refusal: the stored path is no existing folder, or the name has nothing left
    // after cleaning, as with ".". The driver key is checked after each case, so the first case
    // that writes is the one that fails.
    const struct
    {
        std::string storedPath;
        const char* name;
    } cases[] = {
        {reports.Path() + "missing/", "Smith"},
        {reports.Path() + "missing", "Smith"},
        {reports.File("plain"), "Smith"},
        {"", "Smith"},
        {reports.Path(), "."},
        {reports.Path(), ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.storedPath + " | " + test.name);
        StorePDFOutputPath(test.storedPath);
        EXPECT_FALSE(SetPDFOutputFile(test.name));
        EXPECT_FALSE(DriverKeyExists());
    }
}

TEST(QVXGlobalHelpers, ResetPDFOutputFileClearsThePreset)
{
    QVXFreshSettings settings;
    QVXTestFolder reports;
    StorePDFOutputPath(reports.Path());
    ASSERT_TRUE(SetPDFOutputFile("Smith"));

    ResetPDFOutputFile();
    // The values are emptied and set to "0", not deleted; a deleted value would read as
    // "<missing>" here.
    EXPECT_EQ(DriverText("OutputFile"), "");
    EXPECT_EQ(DriverText("BypassSaveAs"), "0");
}

TEST(QVXGlobalHelpers, EnvironmentFormulas)
{
    // The humidity is a percentage that scales the saturated pressure linearly: 50 gives half of
    // 47.07, and 0 gives no pressure at any temperature.
    EXPECT_DOUBLE_EQ(WaterVaporPressure(37.0, 100.0), 47.07);
    EXPECT_DOUBLE_EQ(WaterVaporPressure(37.0, 50.0), 47.07 * 0.5);
    // Saturated water vapour at 20 degrees: 17.54 mmHg in the steam tables.
    EXPECT_NEAR(WaterVaporPressure(20.0, 100.0), 17.54, 0.05);
    EXPECT_DOUBLE_EQ(WaterVaporPressure(25.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(CelsiusToKelvin(0.0), 273.15);
    EXPECT_DOUBLE_EQ(CelsiusToKelvin(-273.15), 0.0);
    EXPECT_DOUBLE_EQ(CelsiusToKelvin(37.0), 310.15);
}
