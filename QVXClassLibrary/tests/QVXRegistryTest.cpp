/*
 * Exercises QVXRegistry and the free RegRead and RegWrite helpers against the machine-wide
 * settings. Put seeds a raw typed value and Get reads one back, so a test can compare what lies in
 * the settings with what the object holds in memory. The registry is opened, then loaded, then
 * stored: Load fills the fields and writes many missing defaults back, while Store needs an
 * earlier Load. The later tests cover how a default that was merely written back is told apart
 * from a value somebody chose. Clock and locale are process-wide, so the tests that replace them
 * set them before Load and reset them afterwards.
 */
#include "QVXRegistry.h"

#include "QVXCapturedMessages.h"
#include "QVXEarlierRunSettings.h"
#include "QVXFixedLocale.h"
#include "QVXPaths.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
// Full paths of the two keys, as Put and Get need them. MarkChosen on the registry takes the short
// name "Common" instead.
const char* const commonKey = "SoftWare\\Velorant\\Common";
const char* const hisKey = "SoftWare\\Velorant\\HIS";

// ASSERT_TRUE returns only from this helper, so a failed write is recorded as a failure but the
// calling test still runs on.
void Put(const char* key, const std::string& name, const QVXSettingsValue& value)
{
    ASSERT_TRUE(QVXMachineSettings()->SetValue(key, name, value));
}

// The result of QueryValue is ignored on purpose of the callers: for a missing value they see the
// type QVX_REG_NONE and test for that.
QVXSettingsValue Get(const char* key, const std::string& name)
{
    QVXSettingsValue value;
    QVXMachineSettings()->QueryValue(key, name, value);
    return value;
}

// Gives the RegRead and RegWrite helpers a key of their own, so they can be tested without a
// QVXRegistry.
QVXSettingsKey CommonKey()
{
    return QVXSettingsKey::Create(QVXMachineSettings(), commonKey);
}

// GoogleTest builds a new fixture for each test, so both members are constructed again before
// every TEST_F body and destroyed after it.
class QVXRegistryTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
};
} // namespace

// Nothing is seeded and Store is not called, so whatever is found under the keys afterwards was
// written by Load itself.
TEST_F(QVXRegistryTest, AFirstLoadCreatesTheKeysAndEveryWrittenBackDefault)
{
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    registry.Close();

    // The vectors are compared element by element, so the order of the names counts as well as
    // their presence. The list has 41 entries, and the count of 43 after a Store in a later test
    // builds on that.
    const std::vector<std::string> common = {"nLimitCalculations",
                                             "nReportsMRUCount",
                                             "bSharedDatabaseValid",
                                             "Height Unit",
                                             "Weight Unit",
                                             "nHeightDecimals",
                                             "nWeightDecimals",
                                             "nBMIDecimals",
                                             "SI Unit",
                                             "Temperature Unit",
                                             "Pressure Unit",
                                             "Speed Unit",
                                             "QT Predicted Author",
                                             "strLocalServerName",
                                             "strSharedServerName",
                                             "strLocalServerPath",
                                             "strSharedServerPath",
                                             "strLocalServerInstanceName",
                                             "strSharedServerInstanceName",
                                             "nLocalServerType",
                                             "nSharedServerType",
                                             "nHardwareType",
                                             "nHardwareComPort",
                                             "nATMethod",
                                             "bAvgExternalDevices",
                                             "bShowReportSwitchboard",
                                             "bEnableLastLogin",
                                             "nCommandTimeout",
                                             "nWaitForSlowConnection",
                                             "nKinoraAvg",
                                             "nExConAvgMethod",
                                             "nExConAvgXValue",
                                             "nExConAvgYValue",
                                             "bExConUseEstimatedVdVt",
                                             "nTestRecordMode",
                                             "bIgnoreAssertErrors",
                                             "nAssesmentWarning",
                                             "nAuthenticationMode",
                                             "strAName",
                                             "strAValue",
                                             "strAssertLogFileName"};
    EXPECT_EQ(QVXMachineSettings()->ValueNames(commonKey), common);

    // Two general names, six for each of the four targets and one extra for Kelvra make 27. The
    // export directories are absent: Load gives those fields a default without writing it back.
    std::vector<std::string> his = {"nDefaultDecimalPlaces", "nDefaultUnit"};
    for (std::string target : {"DBTools", "Kelvra", "Tessaly", "Stravo"})
    {
        // The extra name comes ahead of Kelvra's own six, so it has to be added before the two
        // inner loops.
        if (target == "Kelvra")
            his.push_back("bEnableAutoHIS");
        // The target goes in after the type letter: "bIncludeLoopData" with "Kelvra" becomes
        // "bKelvraIncludeLoopData". The loop variable is a copy because insert changes it in
        // place.
        for (std::string name : {"bIncludeLoopData", "bIncludeEvents", "bIncludeBxBData"})
            his.push_back(name.insert(1, target));
        for (std::string name : {"nAveragingMethod", "nAverageXValue", "nAverageYValue"})
            his.push_back(name.insert(1, target));
    }
    EXPECT_EQ(QVXMachineSettings()->ValueNames(hisKey), his);

    // Samples of the written values, chosen across both keys. The same setting can differ by
    // target: bStravoIncludeBxBData starts at 1 and bKelvraIncludeBxBData at 0.
    EXPECT_EQ(Get(commonKey, "strAssertLogFileName"), QVXSettingsValue::String("QVXAssertError.log"));
    EXPECT_EQ(Get(commonKey, "nCommandTimeout"), QVXSettingsValue::DWord(60));
    EXPECT_EQ(Get(commonKey, "strLocalServerName"), QVXSettingsValue::String("(local)"));
    EXPECT_EQ(Get(hisKey, "bStravoIncludeBxBData"), QVXSettingsValue::DWord(1));
    EXPECT_EQ(Get(hisKey, "bKelvraIncludeBxBData"), QVXSettingsValue::DWord(0));
    EXPECT_EQ(Get(hisKey, "nTessalyAveragingMethod"), QVXSettingsValue::DWord(2));
    // No credential is built in.
    EXPECT_EQ(Get(commonKey, "strAName"), QVXSettingsValue::String(""));
    EXPECT_EQ(Get(commonKey, "strAValue"), QVXSettingsValue::String(""));

    // From here on the fields in memory are checked; they keep their values after Close.
    EXPECT_EQ(registry.ExecutablePath, QVXExecutableFolder());
    EXPECT_EQ(registry.GetConfigurationFolder(), QVXExecutableFolder() + "cfg/");
    EXPECT_EQ(registry.DBTools.strExportDirectory, QVXDataHome());
    EXPECT_EQ(registry.Kelvra.strExportDirectory, QVXDataHome());
    EXPECT_EQ(registry.strLocalServerPath, QVXDataHome());
    EXPECT_EQ(registry.strSharedServerPath, "/");
    EXPECT_EQ(registry.HeightUnit, 1);
    EXPECT_EQ(registry.WeightUnit, 2);
    EXPECT_EQ(registry.nHardwareComPort, 1);
    EXPECT_TRUE(m_messages.Boxes().empty());
}

// Each row stores a raw number and names the field it must arrive in. Temperature 0 and 1 load as
// 2 and 3 while 4 is taken unchanged, speed 0 and 1 load as 4 and 5, and hardware type 31 loads as
// 32.
TEST_F(QVXRegistryTest, StoredValuesAreAdjustedAsTheyAreRead)
{
    // The pointer to member lets one loop check different int fields of the registry.
    struct Case
    {
        const char* name;
        uint32_t stored;
        int QVXRegistry::*member;
        int loaded;
    } cases[] = {
        {"nReportsMRUCount", 25, &QVXRegistry::nReportsMRUCount, 10},
        {"nReportsMRUCount", 7, &QVXRegistry::nReportsMRUCount, 7},
        {"Temperature Unit", 0, &QVXRegistry::TemperatureUnit, 2},
        {"Temperature Unit", 1, &QVXRegistry::TemperatureUnit, 3},
        {"Temperature Unit", 4, &QVXRegistry::TemperatureUnit, 4},
        {"Speed Unit", 0, &QVXRegistry::SpeedUnit, 4},
        {"Speed Unit", 1, &QVXRegistry::SpeedUnit, 5},
        {"nHardwareType", 31, &QVXRegistry::nHardwareType, 32},
        {"nHardwareType", 30, &QVXRegistry::nHardwareType, 30},
    };
    // The settings are shared by all rows, so Put overwrites what the row before left, and a new
    // registry per row keeps fields from carrying over.
    for (const Case& c : cases)
    {
        // Failures in a loop all report the same line; the trace adds the setting's name. Rows for
        // one setting share that name and are told apart by the values printed.
        SCOPED_TRACE(c.name);
        Put(commonKey, c.name, QVXSettingsValue::DWord(c.stored));
        QVXRegistry registry;
        registry.Open();
        registry.Load();
        EXPECT_EQ(registry.*c.member, c.loaded);
        // Reading never rewrites a stored value.
        EXPECT_EQ(Get(commonKey, c.name), QVXSettingsValue::DWord(c.stored));
    }
}

// Follows two adjusted values through a full cycle. Temperature 1 loads as 3 and is stored as 3,
// whereas a report count of 25 loads as 10 but stays 25 in the settings because Store does not
// write it.
TEST_F(QVXRegistryTest, StoreWritesTheAdjustedValuesBack)
{
    Put(commonKey, "Temperature Unit", QVXSettingsValue::DWord(1));
    Put(commonKey, "nReportsMRUCount", QVXSettingsValue::DWord(25));
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    registry.nLimitCalculations = 3;
    registry.DBTools.strExportDirectory = "/srv/export/";
    registry.Stravo.nAverageXValue = 30;
    // Store returns 1 for success and 0 for a refusal, the reverse of the RegWrite helpers, which
    // return 0 for success.
    EXPECT_EQ(registry.Store(), 1);
    EXPECT_EQ(Get(commonKey, "Temperature Unit"), QVXSettingsValue::DWord(3));
    EXPECT_EQ(Get(commonKey, "nLimitCalculations"), QVXSettingsValue::DWord(3));
    // Load leaves this name out when the value is missing, but Store writes it.
    EXPECT_EQ(Get(hisKey, "strDBToolsExportDirectory"), QVXSettingsValue::String("/srv/export/"));
    EXPECT_EQ(Get(hisKey, "nStravoAverageXValue"), QVXSettingsValue::DWord(30));
    // Not a stored value: stays as it was.
    EXPECT_EQ(Get(commonKey, "nReportsMRUCount"), QVXSettingsValue::DWord(25));
    // The 41 names a first load creates already include the two seeded here.
    EXPECT_EQ(QVXMachineSettings()->ValueNames(commonKey).size(), 43u); // + the two stamps
}

// Covers both refusals: the first for want of a Load, the second because a unit is 0 in memory.
TEST_F(QVXRegistryTest, StoreRefusesWithoutALoadOrWithAZeroUnit)
{
    QVXRegistry registry;
    registry.Open();
    // Being open is not enough. This refusal is silent, since the message list further down holds
    // only the text of the second one.
    EXPECT_EQ(registry.Store(), 0);
    EXPECT_EQ(Get(commonKey, "bEnableLastLogin").type, QVX_REG_NONE);

    registry.Load();
    registry.WeightUnit = 0;
    // A marker: were the values written before the units are checked, this 9 would reach the
    // settings.
    registry.nLimitCalculations = 9;
    EXPECT_EQ(registry.Store(), 0);
    EXPECT_EQ(
        m_messages.BoxTexts(),
        std::vector<std::string>{"Common - Weight and/or height unit is zero indicating corrupt memory.  "
                                 "Store registry terminated."});
    // Still the default that Load wrote, so the refused Store left it alone.
    EXPECT_EQ(Get(commonKey, "nLimitCalculations"), QVXSettingsValue::DWord(1));
}

// Close ends access to the keys but keeps the loaded fields and the flag, so after reopening,
// Store works without a second Load and writes the changed field.
TEST_F(QVXRegistryTest, TheLoadedFlagOutlivesClose)
{
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    registry.Close();
    EXPECT_TRUE(registry.IsLoaded());
    EXPECT_FALSE(registry.IsOpened());
    registry.Open();
    registry.nATMethod = 2;
    EXPECT_EQ(registry.Store(), 1);
    EXPECT_EQ(Get(commonKey, "nATMethod"), QVXSettingsValue::DWord(2));
}

// One stamp is stored and the other missing, so a single Load shows both ways a stamp gets its
// value.
TEST_F(QVXRegistryTest, SynchronisationStampsAreWrittenAsIsoAndReadBack)
{
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2013, 7, 23, 14, 5, 9));
    // Has to be in place before Load, because a missing stamp takes its time from the wall clock
    // there.
    QVXSetWallClock(clock);
    Put(commonKey, "PatientDemographicsLastSynchronized", QVXSettingsValue::String("2001-12-31T23:59:58"));
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    // With the test clock gone before Store, the 14:05:09 written below can only be the time kept
    // in the field since Load.
    QVXSetWallClock(nullptr);

    // Missing: the current time, not written until Store.
    EXPECT_EQ(registry.ResourceTablesLastSynchronized.year, 2013);
    EXPECT_EQ(registry.ResourceTablesLastSynchronized.second, 9);
    EXPECT_EQ(Get(commonKey, "ResourceTablesLastSynchronized").type, QVX_REG_NONE);
    EXPECT_EQ(registry.PatientDemographicsLastSynchronized.year, 2001);
    EXPECT_EQ(registry.PatientDemographicsLastSynchronized.minute, 59);

    // The missing stamp now appears in ISO form, and the one that was read goes back with its text
    // unchanged.
    registry.Store();
    EXPECT_EQ(Get(commonKey, "ResourceTablesLastSynchronized"),
              QVXSettingsValue::String("2013-07-23T14:05:09"));
    EXPECT_EQ(Get(commonKey, "PatientDemographicsLastSynchronized"),
              QVXSettingsValue::String("2001-12-31T23:59:58"));
}

// Text that is not in ISO form is read with the current locale, so the locale must be fixed before
// Load. "11:30:00 PM" becomes hour 23, and Store then replaces the old text with the ISO form.
TEST_F(QVXRegistryTest, StampsInTheOlderLocaleTextAreStillRead)
{
    QVXSetLocale(std::make_shared<QVXFixedLocale>());
    Put(commonKey, "ResourceTablesLastSynchronized", QVXSettingsValue::String("12/31/1999 11:30:00 PM"));
    // Readable in neither form, so this stamp falls back to the test clock's year 2013.
    Put(commonKey, "PatientDemographicsLastSynchronized", QVXSettingsValue::String("not a date"));
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2013, 7, 23, 14, 5, 9));
    QVXSetWallClock(clock);
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    QVXSetWallClock(nullptr);
    QVXSetLocale(nullptr);
    // Refers to the registry's own field, so the checks must come before anything reloads it.
    const DATE_TIME& old = registry.ResourceTablesLastSynchronized;
    EXPECT_EQ(old.year, 1999);
    EXPECT_EQ(old.month, 12);
    EXPECT_EQ(old.day, 31);
    EXPECT_EQ(old.hour, 23);
    EXPECT_EQ(old.minute, 30);
    EXPECT_EQ(registry.PatientDemographicsLastSynchronized.year, 2013);
    registry.Store();
    EXPECT_EQ(Get(commonKey, "ResourceTablesLastSynchronized"),
              QVXSettingsValue::String("1999-12-31T23:30:00"));
}

// The stamps have the ISO shape but a negative hour, minute or second, or a day the month lacks:
// February 2013 has 28 days. Each must be rejected as a whole, not partly taken or rolled over
// into March.
TEST_F(QVXRegistryTest, ImpossibleStampsAreUnreadable)
{
    QVXSetLocale(std::make_shared<QVXFixedLocale>());
    // Year 2020 and hour 3 occur in none of the stamps, so finding them proves the fallback was
    // used.
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2020, 1, 2, 3, 4, 5));
    QVXSetWallClock(clock);
    for (const char* stamp : {"2013-07-23T-1:05:09", "2013-07-23T14:-5:09", "2013-07-23T14:05:-9",
                              "2013-02-31T14:05:09", "2013-02-29T14:05:09"})
    {
        SCOPED_TRACE(stamp);
        Put(commonKey, "ResourceTablesLastSynchronized", QVXSettingsValue::String(stamp));
        QVXRegistry registry;
        registry.Open();
        registry.Load();
        // Unreadable: the current time.
        EXPECT_EQ(registry.ResourceTablesLastSynchronized.year, 2020);
        EXPECT_EQ(registry.ResourceTablesLastSynchronized.hour, 3);
    }
    // EXPECT failures do not leave the test, so these resets are reached even when a row fails.
    QVXSetWallClock(nullptr);
    QVXSetLocale(nullptr);
}

// The limit is 50 characters: 50 are taken and 51 give an empty text. The second Load reuses the
// object, which shows that the earlier login is cleared and not left standing.
TEST_F(QVXRegistryTest, ALongLastLoginIsNotTaken)
{
    Put(commonKey, "strLastLogin", QVXSettingsValue::String(std::string(50, 'a')));
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    EXPECT_EQ(registry.strLastLogin, std::string(50, 'a'));
    Put(commonKey, "strLastLogin", QVXSettingsValue::String(std::string(51, 'a')));
    registry.Load();
    EXPECT_EQ(registry.strLastLogin, "");
}

// Goes through the helpers one by one: a wrong type, a missing value, a changed default, binary
// data and a key that is not open.
TEST_F(QVXRegistryTest, IntegerHelpersReplaceAValueOfAnotherType)
{
    QVXSettingsKey key = CommonKey();
    // The text "3" is not parsed as a number. The default 1 is returned and also replaces the text
    // in the settings.
    Put(commonKey, "nHardwareComPort", QVXSettingsValue::String("3"));
    EXPECT_EQ(RegReadInt(key, "nHardwareComPort", 1), 1);
    EXPECT_EQ(Get(commonKey, "nHardwareComPort"), QVXSettingsValue::DWord(1));
    Put(commonKey, "nHardwareComPort", QVXSettingsValue::DWord(4));
    EXPECT_EQ(RegReadInt(key, "nHardwareComPort", 1), 4);
    // The missing value is written back as -5, but only as a default. That is why the next read,
    // with default 0, gives 0, while the -5 later written by RegWriteInt survives the same
    // default.
    EXPECT_EQ(RegReadInt(key, "negative", -5), -5);
    // A default written back follows a changed default; a value written
    // over it stays.
    EXPECT_EQ(RegReadInt(key, "negative", 0), 0);
    EXPECT_EQ(RegWriteInt(key, "negative", -5), 0);
    EXPECT_EQ(RegReadInt(key, "negative", 0), -5);

    EXPECT_EQ(RegReadString(key, "strText", "dflt"), "dflt");
    EXPECT_EQ(Get(commonKey, "strText"), QVXSettingsValue::String("dflt"));

    // The 9 is a marker: a read that finds no binary value returns 0 bytes and must leave the
    // buffer as it was.
    std::vector<uint8_t> bytes = {9};
    EXPECT_EQ(RegReadBinary(key, "strText", bytes), 0u);
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    EXPECT_EQ(RegReadBinary(key, "nothing", bytes), 0u);
    EXPECT_EQ(Get(commonKey, "nothing").type, QVX_REG_NONE); // binary defaults are never written
    EXPECT_EQ(RegWriteBinary(key, "blob", {1, 2, 3}), 0);
    // The three bytes replace the old content and are not appended to the 9.
    EXPECT_EQ(RegReadBinary(key, "blob", bytes), 3u);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));

    // A key that was never opened: reading still yields the default, and writing reports failure
    // with a result other than 0.
    QVXSettingsKey closed;
    EXPECT_EQ(RegReadInt(closed, "x", 7), 7);
    EXPECT_NE(RegWriteInt(closed, "x", 7), 0);
}

// The number is multiplied by a power of ten and cut toward zero. With 2 decimals 1.239 becomes
// 123.9, is stored as 123 and reads as 1.23, so even a default comes back shortened.
TEST_F(QVXRegistryTest, ScaledDoublesAreStoredAsWholeNumbers)
{
    QVXSettingsKey key = CommonKey();
    EXPECT_DOUBLE_EQ(RegReadScaledDouble(key, "dStrapThreshold", 2, 1.239), 1.23);
    EXPECT_EQ(Get(commonKey, "dStrapThreshold"), QVXSettingsValue::DWord(123));
    // -2.57 with 1 decimal is -25.7 and is cut to -25, not -26. The settings hold it as an
    // unsigned number with the same 32 bits, which reading turns back into a negative one.
    EXPECT_EQ(RegWriteScaledDouble(key, "dOffset", 1, -2.57), 0);
    EXPECT_EQ(Get(commonKey, "dOffset"), QVXSettingsValue::DWord(uint32_t(-25)));
    EXPECT_DOUBLE_EQ(RegReadScaledDouble(key, "dOffset", 1, 0.0), -2.5);
    // The range limits only what is returned: -2.5 is raised to -1.0 and 1.23 lowered to 1.0,
    // while the stored 123 stays.
    EXPECT_DOUBLE_EQ(RegReadScaledDoubleInRange(key, "dOffset", 1, 0.0, -1.0, 1.0), -1.0);
    EXPECT_DOUBLE_EQ(RegReadScaledDoubleInRange(key, "dStrapThreshold", 2, 1.239, 0.0, 1.0), 1.0);
    EXPECT_EQ(Get(commonKey, "dStrapThreshold"), QVXSettingsValue::DWord(123));

    // Defaults and values beyond the int range saturate when scaled.
    EXPECT_DOUBLE_EQ(RegReadScaledDouble(key, "dHuge", 2, 1e12), INT_MAX / 100.0);
    EXPECT_DOUBLE_EQ(RegReadScaledDouble(key, "dMissing", 2, std::nan("")), 0.0);
    EXPECT_EQ(RegWriteScaledDouble(key, "dLow", 1, -1e12), 0);
    EXPECT_EQ(Get(commonKey, "dLow"), QVXSettingsValue::DWord(uint32_t(INT_MIN)));
}

// Reading writes into the caller's vector, and slots the text does not reach keep their old
// values. An empty item inside the old size also keeps its slot, so "5,,7" over {1, 2, 3} gives
// {5, 2, 7}. Past the old end an empty item adds nothing, so "5, 10,,20" over {1, 2} gives three
// values, not four. Halves round away from zero, and text that is no number reads as 0.
TEST_F(QVXRegistryTest, ArraysAreReadIntoTheirOldSlotsAndGrow)
{
    QVXSettingsKey key = CommonKey();
    struct Case
    {
        const char* stored;
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {"5, 10,,20", {1, 2}, {5, 10, 20}},
        {"5,,7", {1, 2, 3}, {5, 2, 7}},
        {"  4", {1, 2, 3}, {4, 2, 3}},
        {"", {1, 2}, {1, 2}},
        {"-3, 2.5, -2.5", {}, {-3, 3, -3}},
        {"x, 8", {1}, {0, 8}},
        // Text beyond the int range saturates; NaN reads as 0.
        {"99999999999, -1e20, nan, inf", {}, {INT_MAX, INT_MIN, 0, INT_MAX}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Put(commonKey, "lValues", QVXSettingsValue::String(c.stored));
        // A copy, because the call changes the vector and the row's old values are part of the
        // case.
        std::vector<int> values = c.before;
        RegReadIntArray(key, "lValues", "", values);
        EXPECT_EQ(values, c.after);
    }

    // With no stored value the default text is parsed like a stored one and written back exactly
    // as given, including its space.
    std::vector<double> doubles = {0.0};
    RegReadDoubleArray(key, "dDefaults", "1.5, 2.25", doubles);
    EXPECT_EQ(doubles, (std::vector<double>{1.5, 2.25}));
    EXPECT_EQ(Get(commonKey, "dDefaults"), QVXSettingsValue::String("1.5, 2.25"));

    // Written arrays are joined by commas without spaces. An empty array is stored as an empty
    // text and does not remove the value.
    RegWriteIntArray(key, "lWritten", {3, -1, 40});
    EXPECT_EQ(Get(commonKey, "lWritten"), QVXSettingsValue::String("3,-1,40"));
    RegWriteIntArray(key, "lWritten", {});
    EXPECT_EQ(Get(commonKey, "lWritten"), QVXSettingsValue::String(""));
}

namespace
{
// One complete program run, from opening to the store at exit, passed as a callback to the check
// of written-back defaults.
void RunSharedSettings()
{
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    registry.Store();
    registry.Close();
}
} // namespace

// Common and HIS are read with their defaults written back and stored
// again at exit: only a value someone chose keeps winning over a later
// default.
TEST(QVXRegistryDefaultsTest, WrittenBackDefaultsFollowTheProgramAndChoicesStay)
{
    // Plain TEST has no fixture, so messages are captured locally here.
    QVXCapturedMessages messages;
    // Values unlike what a first load writes: the timeout is 90 against 60, for example, and the
    // Stravo flag 0 against 1.
    const std::vector<QVXWrittenBackCase> cases = {
        {commonKey, "Height Unit", QVXSettingsValue::DWord(3)},
        {commonKey, "nCommandTimeout", QVXSettingsValue::DWord(90)},
        {commonKey, "strLocalServerName", QVXSettingsValue::String("SERVER2")},
        {hisKey, "nDefaultUnit", QVXSettingsValue::DWord(2)},
        {hisKey, "bStravoIncludeBxBData", QVXSettingsValue::DWord(0)},
    };
    // The settings are handed over as a type, not as an object, so none is created in this test.
    QVXExpectDefaultsFollowAndChoicesStay<QVXFreshSettings>(cases, RunSharedSettings);
}

// Earlier versions exported into the program's folder and wrote it back at
// exit; such a folder follows the data home, a folder someone typed stays.
TEST(QVXRegistryDefaultsTest, AnEarlierDefaultExportFolderFollowsTheDataHome)
{
    // Must exist before the writes below, which go into the settings it provides.
    QVXFreshSettings settings;
    // Both folders are written in the same way, so only the path itself can tell them apart: the
    // one equal to the program's folder is replaced on Load.
    QVXWriteAsEarlierRun(hisKey, "strDBToolsExportDirectory", QVXSettingsValue::String(QVXExecutableFolder()),
                         QVXWritten::BeforeRecords);
    QVXWriteAsEarlierRun(hisKey, "strTessalyExportDirectory", QVXSettingsValue::String("/srv/tessaly/"),
                         QVXWritten::BeforeRecords);
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    EXPECT_EQ(registry.DBTools.strExportDirectory, QVXDataHome());
    EXPECT_EQ(registry.Tessaly.strExportDirectory, "/srv/tessaly/");
}

// A unit chosen on a screen equal to the default of the day is kept as a
// choice after the store that follows.
TEST(QVXRegistryDefaultsTest, AValueMarkedChosenStaysAChoiceThroughTheStore)
{
    QVXFreshSettings settings;
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    // The value itself is not changed. The mark has to be set before Store for the choice to be
    // recorded.
    registry.MarkChosen("Common", "Weight Unit");
    registry.Store();
    EXPECT_TRUE(QVXIsRecordedAsChoice(commonKey, "Weight Unit"));
    EXPECT_FALSE(QVXIsRecordedAsChoice(commonKey, "Height Unit"));
    // Moves away from the default 1, so Store records a choice here without any call to
    // MarkChosen.
    registry.HeightUnit = 4;
    registry.Store();
    EXPECT_TRUE(QVXIsRecordedAsChoice(commonKey, "Height Unit"));
}
