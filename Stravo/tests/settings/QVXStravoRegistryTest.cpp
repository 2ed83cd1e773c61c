/*
 * Checks how QVXStravoRegistry carries settings between its members and the store behind
 * QVXMachineSettings(). Put plants a raw value before a Load and Get reads the raw value back
 * afterwards, so the stored form and the form in memory are checked apart. Load writes as well as
 * reads: it adds defaults for numbers and lists, while texts and property blocks wait for the
 * first Store. A Store needs a Load before it and tells by 1 or 0 whether it wrote. The fixture
 * points the program's folder at a test folder, and the two tests at the end do without the
 * fixture.
 */
#include "QVXStravoRegistry.h"

#include "QVXCapturedMessages.h"
#include "QVXEarlierRunSettings.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace
{
const std::string stravoKey = "SoftWare\\Velorant\\Stravo";

// Nested sections bring their own backslash, so Key("GXDlg\\Bike") gives
// SoftWare\Velorant\Stravo\GXDlg\Bike.
std::string Key(const std::string& section)
{
    return stravoKey + "\\" + section;
}

void Put(const std::string& key, const std::string& name, const QVXSettingsValue& value)
{
    // A fatal assertion leaves only the function it stands in: after a failed Put the calling test
    // is marked as failed but still runs on.
    ASSERT_TRUE(QVXMachineSettings()->SetValue(key, name, value));
}

QVXSettingsValue Get(const std::string& key, const std::string& name)
{
    QVXSettingsValue value;
    // The result of the query is not looked at. The tests take a returned type of QVX_REG_NONE to
    // mean that the key holds no such value.
    QVXMachineSettings()->QueryValue(key, name, value);
    return value;
}

// The keys of a key that hold settings; the records of which values were
// written back as defaults or chosen sit beside them.
std::vector<std::string> SettingsKeys(const std::string& key)
{
    std::vector<std::string> keys;
    // Direct subkeys only, and the two record names are compared exactly. Without the filter the
    // key counts below would also include the records, and CountValues would count what they hold.
    for (const std::string& subKey : QVXMachineSettings()->SubKeyNames(key))
        if (subKey != "ProgramDefaults" && subKey != "ProgramChoices")
            keys.push_back(subKey);
    return keys;
}

// Values of one type in a key and every settings key below it.
size_t CountValues(const std::string& key, QVX_SETTINGS_TYPE type)
{
    // A key with 3 values of the type and one settings key below it with 2 gives 5.
    size_t count = 0;
    for (const std::string& name : QVXMachineSettings()->ValueNames(key))
        count += Get(key, name).type == type ? 1 : 0;
    // The descent goes through SettingsKeys, so records are left out at every depth and not just
    // under the first key.
    for (const std::string& subKey : SettingsKeys(key))
        count += CountValues(key + "\\" + subKey, type);
    return count;
}

// Member order matters here. The test folder exists before the constructor body asks for its path,
// and the destructor body lifts the override before the members, and so the folder, go away.
class QVXStravoRegistryTest : public testing::Test
{
protected:
    QVXStravoRegistryTest() { QVXOverrideExecutableFolder(m_program.Path()); }
    ~QVXStravoRegistryTest() override { QVXOverrideExecutableFolder(""); }

    QVXFreshSettings m_settings;
    QVXTestFolder m_program;
    QVXCapturedMessages m_messages;
};
} // namespace

// A single Load on fresh settings is enough: no Store runs here, so each value found in the store
// was written by Load itself.
TEST_F(QVXStravoRegistryTest, AFirstLoadCreatesTheKeyTreeAndWritesTheNumbersDefaults)
{
    QVXStravoRegistry registry;
    registry.Load();

    EXPECT_EQ(SettingsKeys(stravoKey).size(), 18u);
    // The seven modes named in the loop below and Calibration make the 8.
    EXPECT_EQ(SettingsKeys(Key("GXDlg")).size(), 8u);
    for (const char* mode : {"Bike", "Treadmill", "None", "Metabolic", "Canopy", "Vent", "Fick"})
        EXPECT_EQ(SettingsKeys(Key("GXDlg\\") + mode).size(), 2u) << mode;
    // Counted through all levels below GXDlg, so one number default added to or dropped from any
    // mode changes the total.
    EXPECT_EQ(CountValues(Key("GXDlg"), QVX_REG_DWORD), 522u);

    // Numbers, reals, numbers as text and lists are written with their
    // defaults; the General texts and the property blocks are not.
    EXPECT_EQ(Get(Key("General"), "nHRMonID"), QVXSettingsValue::DWord(9));
    EXPECT_EQ(Get(Key("General"), "nCalibrationThreshold"), QVXSettingsValue::DWord(1000));
    // Kept as whole hundredths: 121 stands for 1.21 in memory, and the 4000 of the next line for
    // 40.0.
    EXPECT_EQ(Get(Key("Predicteds"), "nVCO2Factor"), QVXSettingsValue::DWord(121));
    EXPECT_EQ(Get(Key("Predicteds"), "nFEV1ConversionFactor"), QVXSettingsValue::DWord(4000));
    // The age bounds are whole numbers in memory but text in the store, hence a String and not a
    // DWord.
    EXPECT_EQ(Get(Key("Predicteds"), "PedUpper"), QVXSettingsValue::String("12"));
    EXPECT_EQ(Get(Key("StrapTGVDlg"), "dPctTidal"), QVXSettingsValue::DWord(500));
    EXPECT_EQ(Get(Key("strapRawDlg"), "nRRThreshold"), QVXSettingsValue::DWord(15));
    // Percentages of the gas calibration are kept in thousandths, so 21000 is 21.0.
    EXPECT_EQ(Get(Key("GXDlg\\Calibration"), "RefO2Pct"), QVXSettingsValue::DWord(21000));
    EXPECT_EQ(Get(Key("GXDlg\\Metabolic\\BxB"), "nCol8Width"), QVXSettingsValue::DWord(800));
    // The widths of this key end with column 8. An absent value has the type QVX_REG_NONE, which a
    // stored 0 would not have.
    EXPECT_EQ(Get(Key("GXDlg\\Metabolic\\BxB"), "nCol9Width").type, QVX_REG_NONE);
    // A negative number goes into the unsigned DWord by wrapping: -1 is kept as 4294967295.
    EXPECT_EQ(Get(Key("GXDlg\\Bike\\BxB"), "nCol10VarID"),
              QVXSettingsValue::DWord(static_cast<uint32_t>(-1)));
    // An empty list is still written, as an empty text, so the value exists with type String. In
    // memory it is an empty vector, as checked at the end.
    EXPECT_EQ(Get(Key("CalLog"), "EnvColWidths"), QVXSettingsValue::String(""));
    EXPECT_EQ(Get(Key("VisitListDlg"), "last name width"), QVXSettingsValue::DWord(1800));
    // The members have their defaults all the same, as the checks in memory show. Only a Store
    // puts them into the settings.
    for (const char* text : {"strAutoExportPath", "strPDFPrinter", "strPDFOutputPath"})
        EXPECT_EQ(Get(Key("General"), text).type, QVX_REG_NONE) << text;
    EXPECT_EQ(Get(Key("FVCDlg"), "GraphProps").type, QVX_REG_NONE);

    // In memory.
    EXPECT_EQ(registry.General.strPDFPrinter, "Corvane PDF");
    // The default folders are made under the data home, never beside the program.
    EXPECT_EQ(registry.General.strAutoExportPath, QVXDataHome() + "Export Files/");
    EXPECT_EQ(registry.General.strPDFOutputPath, QVXDataHome() + "PDF Report/");
    EXPECT_TRUE(std::filesystem::is_directory(QVXDataHome() + "Export Files"));
    EXPECT_TRUE(std::filesystem::is_directory(QVXDataHome() + "PDF Report"));
    // The fixture's override makes m_program the program's folder, so a folder made beside the
    // program would turn up under these two paths.
    EXPECT_FALSE(std::filesystem::exists(m_program.Path() + "Export Files"));
    EXPECT_FALSE(std::filesystem::exists(m_program.Path() + "PDF Report"));
    EXPECT_DOUBLE_EQ(registry.Predicteds.nMaleBMI, 27.80);
    // Members count from 0 and stored names from 1: nColVarID[3] belongs to the value nCol4VarID.
    EXPECT_EQ(registry.SVCDlg.nColVarID[3], 54);
    EXPECT_DOUBLE_EQ(registry.StrapRawDlg.SwitchInVol, 0.2);
    // The mode's text differs from its key: the settings of this mode lie under GXDlg\None.
    EXPECT_EQ(registry.GXDlgModes[QVXStravoRegistry::GXModeNone].strMode, "other");
    EXPECT_EQ(registry.GXDlgModes[QVXStravoRegistry::GXModeFick].nSummaryRowVarID[2], 3058);
    EXPECT_EQ(registry.GXDlg.nMechDeadSpaceCPX, 85);
    EXPECT_EQ(registry.CalLog.EnvColWidths, std::vector<int>{});
}

TEST_F(QVXStravoRegistryTest, StoredValuesAreAdjustedAsTheyAreRead)
{
    struct Case
    {
        std::string key;
        std::string name;
        QVXSettingsValue stored;
        // Gets the registry after Load, so each case tests the value in memory and not what is
        // left in the store.
        std::function<void(const QVXStravoRegistry&)> check;
    };
    // The two texts sit on either side of the length limit: 255 characters are taken as they are,
    // while 256 are not cut short but replaced by the default.
    const std::string longText(256, 'x');
    const std::string text255(255, 'y');
    // The scales and bounds of the first cases: 15000 hundredths are 150.0 and are held to 100.0,
    // 4000 are 40.0 and pass, 150000 thousandths are 150.0 and are held to 100.0. The text "85.9"
    // loses its fraction and is not rounded to 86. A folder gets a closing slash if it has none,
    // which turns an empty one into "/". The DWord 0xFFFFFFFF is read as unsigned, giving
    // 4294967295.0 and not -1.
    const std::vector<Case> cases = {
        {Key("Predicteds"), "nVCO2Factor", QVXSettingsValue::DWord(15000),
         [](const QVXStravoRegistry& r) { EXPECT_DOUBLE_EQ(r.Predicteds.nVCO2Factor, 100.0); }},
        {Key("Predicteds"), "nFEV1ConversionFactor", QVXSettingsValue::DWord(4000),
         [](const QVXStravoRegistry& r) { EXPECT_DOUBLE_EQ(r.Predicteds.nFEV1ConversionFactor, 40.0); }},
        {Key("Predicteds"), "AdultUpper", QVXSettingsValue::String("85.9"),
         [](const QVXStravoRegistry& r) { EXPECT_EQ(r.Predicteds.AdultUpper, 85); }},
        {Key("GXDlg\\Calibration"), "RefO2Pct", QVXSettingsValue::DWord(150000),
         [](const QVXStravoRegistry& r) { EXPECT_DOUBLE_EQ(r.GXCalibration.RefO2Pct, 100.0); }},
        {Key("General"), "strPDFPrinter", QVXSettingsValue::String(longText),
         [](const QVXStravoRegistry& r) { EXPECT_EQ(r.General.strPDFPrinter, "Corvane PDF"); }},
        {Key("General"), "strPDFPrinter", QVXSettingsValue::String(text255),
         [&](const QVXStravoRegistry& r) { EXPECT_EQ(r.General.strPDFPrinter, text255); }},
        {Key("General"), "strAutoExportPath", QVXSettingsValue::String("/srv/export"),
         [](const QVXStravoRegistry& r) { EXPECT_EQ(r.General.strAutoExportPath, "/srv/export/"); }},
        {Key("General"), "strAutoExportPath", QVXSettingsValue::String(""),
         [](const QVXStravoRegistry& r) { EXPECT_EQ(r.General.strAutoExportPath, "/"); }},
        {Key("General"), "nBikePort", QVXSettingsValue::String("7"),
         [](const QVXStravoRegistry& r) { EXPECT_EQ(r.General.nBikePort, 3); }}, // wrong type: default
        {Key("strapRawDlg"), "nRRThreshold", QVXSettingsValue::DWord(0xFFFFFFFFu),
         [](const QVXStravoRegistry& r) { EXPECT_DOUBLE_EQ(r.StrapRawDlg.nRRThreshold, 4294967295.0); }},
        {Key("CalLog"), "FlowColWidths", QVXSettingsValue::String("800,,900"),
         [](const QVXStravoRegistry& r) {
             // The empty piece between the commas is dropped and not read as 0, so 900 moves up to
             // index 1.
             EXPECT_EQ(r.CalLog.FlowColWidths, (std::vector<int>{800, 900}));
         }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Every case needs settings of its own, made before Put: Load leaves defaults behind, and
        // two of the names occur in two cases each.
        QVXFreshSettings fresh;
        Put(each.key, each.name, each.stored);
        QVXStravoRegistry registry;
        registry.Load();
        each.check(registry);
    }
}

TEST_F(QVXStravoRegistryTest, StoreWritesOnlyTheStoredValues)
{
    // These three go in raw and out of form, so that Load corrects them in memory and Store has to
    // write the corrected value over the raw one.
    Put(Key("Predicteds"), "nVCO2Factor", QVXSettingsValue::DWord(15000));
    Put(Key("Predicteds"), "GXPedUpper", QVXSettingsValue::String("15.5"));
    Put(Key("GXDlg\\Calibration"), "RefO2Pct", QVXSettingsValue::DWord(150000));
    QVXStravoRegistry registry;
    registry.Load();
    registry.VisitListDlg.nLastNameWidth = 2250;
    registry.SVCDlg.nColVarID[3] = 99;                   // read, never written
    registry.General.nCalibrationThreshold = 10;         // likewise
    registry.GXCalibration.HiAmbCO2PPM = 2000;           // likewise
    registry.StrapTGVDlg.SwitchInVol = 0.125;            // written with 3 decimals
    registry.CalLog.CO2ColWidths = {10, 20, 30, 40, 50}; // kept whole
    registry.GXDlgModes[QVXStravoRegistry::GXModeNone].Graph2Props = {1, 2, 3};
    // Everything below reads what this call wrote, so the test ends here if it is refused.
    ASSERT_EQ(registry.Store(), 1);

    // 15000 was read as 150.0 and held to 100.0, which goes back as 100.0 * 100 = 10000.
    EXPECT_EQ(Get(Key("Predicteds"), "nVCO2Factor"), QVXSettingsValue::DWord(10000));
    EXPECT_EQ(Get(Key("Predicteds"), "GXPedUpper"), QVXSettingsValue::String("15"));
    EXPECT_EQ(Get(Key("GXDlg\\Calibration"), "RefO2Pct"), QVXSettingsValue::DWord(100000));
    EXPECT_EQ(Get(Key("VisitListDlg"), "last name width"), QVXSettingsValue::DWord(2250));
    // Still the default that Load wrote. The 99 stayed in memory, and the same goes for the
    // threshold and HiAmbCO2PPM below.
    EXPECT_EQ(Get(Key("SVCDlg"), "nCol4VarID"), QVXSettingsValue::DWord(54));
    EXPECT_EQ(Get(Key("General"), "nCalibrationThreshold"), QVXSettingsValue::DWord(1000));
    EXPECT_EQ(Get(Key("GXDlg\\Calibration"), "HiAmbCO2PPM"), QVXSettingsValue::DWord(1500));
    // Three decimals mean a factor of 1000: 0.125 becomes 125.
    EXPECT_EQ(Get(Key("StrapTGVDlg"), "SwitchInVol"), QVXSettingsValue::DWord(125));
    EXPECT_EQ(Get(Key("CalLog"), "CO2ColWidths"), QVXSettingsValue::String("10,20,30,40,50"));
    EXPECT_EQ(Get(Key("GXDlg\\None"), "Graph2Props"), QVXSettingsValue::Binary({1, 2, 3}));
    // Texts and empty property blocks are first written by a store.
    EXPECT_EQ(Get(Key("General"), "strPDFPrinter"), QVXSettingsValue::String("Corvane PDF"));
    EXPECT_EQ(Get(Key("General"), "strPDFOutputPath"),
              QVXSettingsValue::String(QVXDataHome() + "PDF Report/"));
    // After a Store an empty block exists as a Binary value of no bytes, whereas after a Load
    // alone such a value is absent.
    EXPECT_EQ(Get(Key("FVCDlg"), "RTGraphProps"), QVXSettingsValue::Binary({}));

    // What was stored loads back as it was.
    QVXStravoRegistry reloaded;
    // A second object has nothing in memory from the first, so the values checked next can only
    // come from the store.
    reloaded.Load();
    EXPECT_EQ(reloaded.VisitListDlg.nLastNameWidth, 2250);
    EXPECT_DOUBLE_EQ(reloaded.StrapTGVDlg.SwitchInVol, 0.125);
    EXPECT_EQ(reloaded.CalLog.CO2ColWidths, registry.CalLog.CO2ColWidths);
    EXPECT_EQ(reloaded.GXDlgModes[QVXStravoRegistry::GXModeNone].Graph2Props,
              (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(QVXStravoRegistryTest, EachListsColumnWidthsAreKeptUnderTheirOwnNames)
{
    struct Column
    {
        const char* section;
        const char* name;
        int defaultWidth;
        // Returns a reference, so one accessor serves to read the default, to set a new width and
        // to check the reloaded one.
        std::function<int&(QVXStravoRegistry&)> width;
    };
    const Column columns[] = {
        {"ProtocolDlg", "label width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ProtocolDlg.nLabelWidth; }},
        {"ProtocolDlg", "dosage width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ProtocolDlg.nDosageWidth; }},
        {"ProtocolDlg", "breaths width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ProtocolDlg.nBreathsWidth; }},
        {"ProtocolDlg", "comment width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ProtocolDlg.nCommentWidth; }},
        {"ExProtocolDlg", "type width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ExProtocolDlg.nTypeWidth; }},
        {"ExProtocolDlg", "time width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ExProtocolDlg.nTimeWidth; }},
        {"ExProtocolDlg", "speed width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ExProtocolDlg.nSpeedWidth; }},
        {"ExProtocolDlg", "grade width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ExProtocolDlg.nGradeWidth; }},
        {"ExProtocolDlg", "watts width", 1600,
         [](QVXStravoRegistry& r) -> int& { return r.ExProtocolDlg.nWattsWidth; }},
        {"SelectPFPredAuthor", "nVariableColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nVariableColWidth; }},
        {"SelectPFPredAuthor", "nMalePedColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nMalePedColWidth; }},
        {"SelectPFPredAuthor", "nMaleAdolColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nMaleAdolColWidth; }},
        {"SelectPFPredAuthor", "nMaleAdultColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nMaleAdultColWidth; }},
        {"SelectPFPredAuthor", "nFemalePedColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nFemalePedColWidth; }},
        {"SelectPFPredAuthor", "nFemaleAdolColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nFemaleAdolColWidth; }},
        {"SelectPFPredAuthor", "nFemaleAdultColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectPFPredAuthor.nFemaleAdultColWidth; }},
        {"SelectGXPredAuthor", "nVariableColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectGXPredAuthor.nVariableColWidth; }},
        {"SelectGXPredAuthor", "nPedColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectGXPredAuthor.nPedColWidth; }},
        {"SelectGXPredAuthor", "nAdolColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectGXPredAuthor.nAdolColWidth; }},
        {"SelectGXPredAuthor", "nAdultColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectGXPredAuthor.nAdultColWidth; }},
        {"SelectGXPredAuthor", "nObeseColWidth", 880,
         [](QVXStravoRegistry& r) -> int& { return r.SelectGXPredAuthor.nObeseColWidth; }},
    };
    QVXStravoRegistry registry;
    registry.Load();
    // Raised before each use, the 21 columns get 2001 to 2021. No two are alike and none equals a
    // default of 1600 or 880, so two columns that shared a stored name or a member would show.
    int width = 2000;
    for (const Column& column : columns)
    {
        SCOPED_TRACE(column.name);
        // The default is looked up in the store before anything is changed, which shows that Load
        // uses exactly this name.
        EXPECT_EQ(Get(Key(column.section), column.name),
                  QVXSettingsValue::DWord(uint32_t(column.defaultWidth)));
        EXPECT_EQ(column.width(registry), column.defaultWidth);
        column.width(registry) = ++width;
    }
    ASSERT_EQ(registry.Store(), 1);

    QVXStravoRegistry reloaded;
    reloaded.Load();
    // Starts over and goes up once per column in the same table order, so each column is compared
    // with the width it was given above.
    width = 2000;
    for (const Column& column : columns)
    {
        SCOPED_TRACE(column.name);
        // Must come before both checks, as the width was raised before it was assigned.
        ++width;
        EXPECT_EQ(Get(Key(column.section), column.name), QVXSettingsValue::DWord(uint32_t(width)));
        EXPECT_EQ(column.width(reloaded), width);
    }
}

TEST_F(QVXStravoRegistryTest, ARefusedStoreWritesNothingAndALaterOneEverything)
{
    QVXStravoRegistry registry;
    EXPECT_EQ(registry.Store(), 0); // before any load
    // Not even a default is there, as Load is what writes the number defaults.
    EXPECT_EQ(Get(Key("General"), "nDataDisplayMode").type, QVX_REG_NONE);

    registry.Load();
    // A WeightUnit of 0 is what makes the next Store refuse, and 2 is accepted further down. The
    // display mode is changed along with it to have something that must not get through.
    registry.WeightUnit = 0;
    registry.General.nDataDisplayMode = 2;
    EXPECT_EQ(registry.Store(), 0);
    // Counted from the start of the test, over both refused stores and the Load between them: one
    // box in all.
    EXPECT_EQ(m_messages.BoxTexts().size(), 1u);
    // The 0 is the default written by Load, while the member already holds 2.
    EXPECT_EQ(Get(Key("General"), "nDataDisplayMode"), QVXSettingsValue::DWord(0));
    EXPECT_EQ(Get(Key("General"), "strPDFPrinter").type, QVX_REG_NONE);

    registry.WeightUnit = 2;
    // The same object is stored again without a new Load: the refusal has left its members as they
    // were, the 2 included.
    EXPECT_EQ(registry.Store(), 1);
    EXPECT_EQ(Get(Key("General"), "nDataDisplayMode"), QVXSettingsValue::DWord(2));
    EXPECT_EQ(Get(Key("General"), "strPDFPrinter"), QVXSettingsValue::String("Corvane PDF"));
}

namespace
{
// Plays one run of the program for the settings: loaded at the start, written back at exit. The
// object is local, so the next call starts from the store alone.
void RunStravoSettings()
{
    QVXStravoRegistry settings;
    settings.Load();
    settings.Store();
}
} // namespace

// Every section Stravo reads with defaults and writes back at exit, one
// value of each kind the sections read: only a value someone chose keeps
// winning over a later default.
TEST(QVXStravoRegistryDefaultsTest, WrittenBackDefaultsFollowTheProgramAndChoicesStay)
{
    QVXCapturedMessages messages;
    // Each entry is a key, a name and a chosen value. The choices have to differ from the
    // program's defaults to be told from them, such as 800 against 1000 for nCalibrationThreshold
    // or "14" against "12" for PedUpper.
    const std::vector<QVXWrittenBackCase> cases = {
        {Key("General"), "nBikePort", QVXSettingsValue::DWord(7)},
        {Key("General"), "nCalibrationThreshold", QVXSettingsValue::DWord(800)},
        {Key("General"), "strPDFPrinter", QVXSettingsValue::String("Other PDF")},
        {Key("VisitListDlg"), "sort col", QVXSettingsValue::DWord(3)},
        {Key("RunPredictedsDlg"), "nValueColWidth", QVXSettingsValue::DWord(1200)},
        {Key("RunGXPredictedsDlg"), "nNameColWidth", QVXSettingsValue::DWord(1200)},
        {Key("Predicteds"), "PedUpper", QVXSettingsValue::String("14")},
        {Key("Predicteds"), "nVCO2Factor", QVXSettingsValue::DWord(130)},
        {Key("FVCDlg"), "nCol1VarID", QVXSettingsValue::DWord(7)},
        {Key("SVCDlg"), "nCol2VarID", QVXSettingsValue::DWord(7)},
        {Key("MVVDlg"), "nCol1VarID", QVXSettingsValue::DWord(7)},
        {Key("strapRawDlg"), "nRRThreshold", QVXSettingsValue::DWord(18)},
        {Key("StrapTGVDlg"), "SwitchInVol", QVXSettingsValue::DWord(150)},
        {Key("ReportsDlg"), "nChartSpeed", QVXSettingsValue::DWord(2)},
        {Key("ProtocolsDlg"), "nNameColWidth", QVXSettingsValue::DWord(3000)},
        {Key("ProtocolDlg"), "label width", QVXSettingsValue::DWord(1200)},
        {Key("GXDlg"), "nExtDeadSpaceCPX", QVXSettingsValue::DWord(30)},
        {Key("GXDlg\\Calibration"), "CalO2Pct", QVXSettingsValue::DWord(15000)},
        {Key("GXDlg\\Bike\\Summary"), "nCol1Width", QVXSettingsValue::DWord(900)},
    };
    // QVXFreshSettings is handed over as a type, so this test makes no settings object itself, and
    // the run is passed as a function for the helper to call.
    QVXExpectDefaultsFollowAndChoicesStay<QVXFreshSettings>(cases, RunStravoSettings);
}

// Earlier versions kept the export and report folders in the program's
// folder and wrote them back at exit; such a folder follows the data home,
// a folder someone typed stays.
TEST(QVXStravoRegistryDefaultsTest, AnEarlierDefaultFolderFollowsTheDataHome)
{
    QVXFreshSettings fresh;
    // The stored path is built from QVXExecutableFolder() so that it matches the old default
    // exactly, wherever the test program lies.
    QVXWriteAsEarlierRun(Key("General"), "strPDFOutputPath",
                         QVXSettingsValue::String(QVXExecutableFolder() + "PDF Report/"),
                         QVXWritten::BeforeRecords);
    // Ends with a slash already, so it has to come back unchanged. Without one Load would add it.
    QVXWriteAsEarlierRun(Key("General"), "strAutoExportPath", QVXSettingsValue::String("/srv/exports/"),
                         QVXWritten::BeforeRecords);
    QVXStravoRegistry settings;
    settings.Load();
    EXPECT_EQ(settings.General.strPDFOutputPath, QVXDataHome() + "PDF Report/");
    EXPECT_EQ(settings.General.strAutoExportPath, "/srv/exports/");
}
