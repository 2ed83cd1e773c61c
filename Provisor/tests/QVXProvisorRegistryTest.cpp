/*
 * Checks how settings pass between the members of QVXProvisorRegistry and the settings hive. A
 * test opens a fresh hive, may plant values before Load, and afterwards reads the hive directly
 * through ValueOf, so that the stored form and the member are checked apart. Load writes the
 * defaults it does not find, while the limits of a hardware type come in separately through
 * LoadEnvLimits, LoadFlowLimits and LoadGXLimits. A Store whose common part is refused leaves the
 * program's own values alone.
 */
#include "QVXProvisorRegistry.h"

#include "QVXCapturedMessages.h"
#include "QVXRegistry.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// An empty name gives the program's own key and "CalLog" the key below it. Tests plant values
// before the first Load, so the key has to be made here if the hive does not have it.
QVXSettingsKey ProvisorKey(const std::string& subKey = "")
{
    return QVXSettingsKey::Create(QVXMachineSettings(),
                                  "SoftWare\\Velorant\\Provisor" + (subKey.empty() ? "" : "\\" + subKey));
}

// A missing value fails the test but does not stop it: the caller then compares a default-made
// value, and the name in the message tells which one was missing.
QVXSettingsValue ValueOf(const QVXSettingsKey& key, const std::string& name)
{
    QVXSettingsValue value;
    EXPECT_TRUE(key.QueryValue(name, value)) << name;
    return value;
}

void WriteDword(const QVXSettingsKey& key, const std::string& name, uint32_t dword)
{
    QVXSettingsValue value;
    value.type = QVX_REG_DWORD;
    value.dword = dword;
    ASSERT_TRUE(key.SetValue(name, value));
}

void WriteText(const QVXSettingsKey& key, const std::string& name, const std::string& text)
{
    QVXSettingsValue value;
    value.type = QVX_REG_SZ;
    value.text = text;
    ASSERT_TRUE(key.SetValue(name, value));
}
} // namespace

TEST(QVXProvisorRegistryTest, FirstStartWritesEveryValueAndTheLimitsOfEachTypeSetUp)
{
    QVXFreshSettings fresh;
    QVXProvisorRegistry settings;
    settings.Load();
    const QVXSettingsKey key = ProvisorKey();
    // Target temperature, pressure and syringe volume are stored in thousandths: 740000 is read as
    // 740.0 and 3000 as 3.0 below.
    const std::pair<const char*, uint32_t> dwords[] = {
        {"DlgLeft", 0},         {"DlgTop", 0},        {"DlgRight", 639},       {"DlgBottom", 479},
        {"DlgWPFlags", 0},      {"DlgWPShowCmd", 5},  {"TargTempDegC", 23000}, {"TargBarommHg", 740000},
        {"TargRHumPct", 26000}, {"SyringeVol", 3000}, {"NumEfforts", 3},       {"UsingMechLung", 0},
    };
    for (const auto& [name, dword] : dwords)
        EXPECT_EQ(ValueOf(key, name).dword, dword) << name;
    const QVXSettingsKey calLog = ProvisorKey("CalLog");
    EXPECT_EQ(ValueOf(calLog, "Top").dword, 0u);
    EXPECT_EQ(ValueOf(calLog, "Left").dword, 0u);
    EXPECT_EQ(ValueOf(calLog, "Height").dword, 479u);
    EXPECT_EQ(ValueOf(calLog, "Width").dword, 525u);
    EXPECT_EQ(ValueOf(calLog, "DrawFailureMode").dword, 0u);
    EXPECT_EQ(ValueOf(calLog, "CalColWidths").text, "");
    EXPECT_DOUBLE_EQ(settings.targBarommHg, 740.0);
    EXPECT_DOUBLE_EQ(settings.syringeVol, 3.0);

    settings.LoadEnvLimits(49);
    settings.LoadFlowLimits(49);
    settings.LoadGXLimits(49);
    // Type 32 is loaded for its environment limits alone, after type 49. The flow and gas limits
    // checked at the end are therefore still those of type 49.
    settings.LoadEnvLimits(32);
    const std::pair<const char*, const char*> limits[] = {
        {"EnvLimits", "TempOffsetV"}, {"EnvLimits", "BaroOffsetV"}, {"EnvLimits", "RHumGain"},
        {"FlowLimits", "InsSlowSTF"}, {"FlowLimits", "InsMedSTF"},  {"FlowLimits", "InsFastSTF"},
        {"FlowLimits", "ExpSlowSTF"}, {"FlowLimits", "ExpMedSTF"},  {"FlowLimits", "ExpFastSTF"},
        {"GXLimits", "HiFloPr"},      {"GXLimits", "HiFloO2Gain"},  {"GXLimits", "HiFloO2Offset"},
        {"GXLimits", "HiFloO2Resp"},  {"GXLimits", "HiFloO2Delay"}, {"GXLimits", "HiFloCO2Gain"},
        {"GXLimits", "HiFloCO2CalV"}, {"GXLimits", "HiFloCO2Resp"}, {"GXLimits", "HiFloCO2Delay"},
    };
    for (const auto& [group, name] : limits)
        EXPECT_EQ(ValueOf(ProvisorKey(std::string("SetupLimits_49\\") + group), name).type, QVX_REG_SZ)
            << name;
    // A limit is stored as one text, minimum before maximum, under the key of its hardware type.
    EXPECT_EQ(ValueOf(ProvisorKey("SetupLimits_49\\GXLimits"), "HiFloO2Offset").text, "-0.10, 0.08");
    EXPECT_EQ(ValueOf(ProvisorKey("SetupLimits_32\\EnvLimits"), "RHumGain").text, "28.0, 65.0");
    EXPECT_DOUBLE_EQ(settings.HiFloO2Offset.min, -0.10);
    EXPECT_DOUBLE_EQ(settings.HiFloO2Offset.max, 0.08);
    EXPECT_DOUBLE_EQ(settings.InsFastSTF.min, 1.0);
    EXPECT_DOUBLE_EQ(settings.InsFastSTF.max, 1.0);
}

TEST(QVXProvisorRegistryTest, StoredHumidityIsClampedToAPercentOnReading)
{
    // Thousandths of a percent. -5000 is stored as the DWORD 4294962296 and must be read back as
    // signed: taken as unsigned it would be clamped to 100 instead of 0.
    const std::pair<int32_t, double> cases[] = {{150000, 100.0}, {-5000, 0.0}, {55500, 55.5}};
    for (const auto& [stored, expected] : cases)
    {
        QVXFreshSettings fresh;
        WriteDword(ProvisorKey(), "TargRHumPct", uint32_t(stored));
        QVXProvisorRegistry settings;
        settings.Load();
        EXPECT_DOUBLE_EQ(settings.targRHumPct, expected) << stored;
    }
}

TEST(QVXProvisorRegistryTest, LimitTextsLeaveMissingBoundsOpen)
{
    struct Case
    {
        const char* text;
        double min;
        double max;
    };
    // A bound that is absent stays open at DBL_MAX or -DBL_MAX, but one that is present and not a
    // number reads as 0, as "abc, 2" shows. A third number is ignored.
    const Case cases[] = {
        {"0.5", 0.5, DBL_MAX},   {", 0.5", -DBL_MAX, 0.5}, {"1, 2, 3", 1.0, 2.0},
        {"", -DBL_MAX, DBL_MAX}, {"abc, 2", 0.0, 2.0},     {"  -1.5,4", -1.5, 4.0},
    };
    QVXFreshSettings fresh;
    const QVXSettingsKey key = ProvisorKey("SetupLimits_20\\EnvLimits");
    for (const Case& test : cases)
    {
        WriteText(key, "TempOffsetV", test.text);
        QVXProvisorRegistry settings;
        settings.Load();
        settings.LoadEnvLimits(20);
        EXPECT_EQ(settings.TempOffsetV.min, test.min) << test.text;
        EXPECT_EQ(settings.TempOffsetV.max, test.max) << test.text;
        // The hand-edited text stays as it was.
        EXPECT_EQ(ValueOf(key, "TempOffsetV").text, test.text);
    }
}

TEST(QVXProvisorRegistryTest, StoreKeepsTheHandSetFailureModeAndWritesWidthsWithoutBlanks)
{
    QVXFreshSettings fresh;
    WriteDword(ProvisorKey("CalLog"), "DrawFailureMode", 2);
    {
        QVXProvisorRegistry settings;
        settings.Load();
        EXPECT_EQ(settings.calSpread.failureDrawMode, 2);
        // Changed in memory only: Store must leave the 2 in the hive, where it is set by hand.
        settings.calSpread.failureDrawMode = 1;
        settings.calSpread.colWidths = {40, 120, 80, 80};
        // Stored in thousandths and cut, not rounded: 22987.6 becomes 22987.
        settings.targTempDegC = 22.9876;
        settings.syringeVol = 2.5;
        settings.usingMechLung = true;
        ASSERT_EQ(settings.Store(), 1);
    }
    const QVXSettingsKey calLog = ProvisorKey("CalLog");
    EXPECT_EQ(ValueOf(calLog, "DrawFailureMode").dword, 2u);
    EXPECT_EQ(ValueOf(calLog, "CalColWidths").text, "40,120,80,80");
    EXPECT_EQ(ValueOf(ProvisorKey(), "TargTempDegC").dword, 22987u);
    // Read into a second object, so the values can come from nowhere but the hive.
    QVXProvisorRegistry reread;
    reread.Load();
    EXPECT_EQ(reread.calSpread.colWidths, (std::vector<int>{40, 120, 80, 80}));
    EXPECT_DOUBLE_EQ(reread.syringeVol, 2.5);
    EXPECT_TRUE(reread.usingMechLung);
}

TEST(QVXProvisorRegistryTest, ARefusedCommonStoreWritesNothingOfTheProgram)
{
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXProvisorRegistry settings;
    // Load has written DlgLeft as 0, so finding 0 after the refused Store shows that the 77 did
    // not reach the hive.
    settings.Load();
    settings.WeightUnit = 0; // the common settings refuse a zero unit
    settings.dlgLeft = 77;
    EXPECT_EQ(settings.Store(), 0);
    EXPECT_EQ(ValueOf(ProvisorKey(), "DlgLeft").dword, 0u);
    EXPECT_EQ(messages.BoxTexts().size(), 1u);
}
