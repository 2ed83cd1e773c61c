// The settings view of the exercise screen: its two pages, what the dead
// space page writes into the test at Start and into the settings, and the
// view's locking while a test runs.
#include "QVXGXScreenFixture.h"
#include "QVXEarlierRunSettings.h"

#include "QVXResComboBox.h"
#include "QVXVTKEdit.h"

#include "QVXAvgType.h"
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXGXDerivedData.h"
#include "QVXGXScript.h"
#include "QVXSimulatedCartSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <map>

using namespace gxtests;

TEST_F(GXScreenTest, TheSettingsPagesTurnInTurnAndTakeNoInputWhileATestRuns)
{
    std::unique_ptr<GXScreen> screen = Open();
    QVXGXSettingsPanel& panels = *screen->Panels();
    EXPECT_EQ(panels.GetPage(), 0);
    for (int expected : {1, 0, 1})
    {
        panels.OnNextPage();
        EXPECT_EQ(panels.GetPage(), expected);
        EXPECT_EQ(panels.Kinora()->isHidden(), expected == 1);
        EXPECT_EQ(panels.DeadSpace()->isHidden(), expected == 0);
    }
    // The ">>" of a page turns it once its own click is over.
    panels.ShowPage(0);
    panels.DeadSpace()->NextPageButton()->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panels.GetPage(), 1);

    StartTest(*screen);
    EXPECT_FALSE(panels.isEnabled());
    screen->Breathe(3);
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    EXPECT_TRUE(panels.isEnabled());
    // The test is kept now: its settings show what it ran with; its
    // patient's data still take input.
    EXPECT_FALSE(panels.Kinora()->Scripts()->isEnabled());
    EXPECT_TRUE(panels.Kinora()->BodyFat()->isEnabled());
}

TEST_F(GXScreenTest, AReviewedVisitsSettingsTakeNoInputButStillTurnPages)
{
    context.newestVisit = false;
    std::unique_ptr<GXScreen> screen = Open();
    QVXGXSettingsPanel& panels = *screen->Panels();
    EXPECT_FALSE(panels.Kinora()->Scripts()->isEnabled());
    EXPECT_FALSE(panels.Kinora()->Freewheel()->isEnabled());
    EXPECT_FALSE(panels.Kinora()->BodyFat()->isEnabled());
    panels.OnNextPage();
    EXPECT_EQ(panels.GetPage(), 1);
    // Nor after a test run on it has ended.
    StartTest(*screen);
    ASSERT_TRUE(screen->IsRunning());
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    EXPECT_FALSE(panels.Kinora()->Scripts()->isEnabled());
    EXPECT_FALSE(panels.Kinora()->Freewheel()->isEnabled());
}

// What the dead space page leaves in the test at Start and in the settings,
// by cart and by what the technician did on the page.
TEST_F(GXScreenTest, TheDeadSpacePageWritesTheTestAtStartAndPersistsOnlyWhenAsked)
{
    struct Case
    {
        const char* what;
        int hardware;
        std::function<void(QVXGXSettingsDeadSpacePnl&)> edit;
        double testExternal, testMechanical;
        int storedExternal, storedMechanical; // the cart's settings afterwards
    };
    // The carts' settings before: exercise 25/90, metabolic 9/11.
    const Case cases[] = {
        {"untouched", 49, [](QVXGXSettingsDeadSpacePnl&) {}, 25, 90, 25, 90},
        {"reset on the metabolic cart", 32, [](QVXGXSettingsDeadSpacePnl& page) { page.OnReset(); }, 20, 85,
         9, 11},
        {"20.9 kept", 49,
         [](QVXGXSettingsDeadSpacePnl& page)
         {
             page.External()->setText("20.9");
             page.Persist()->click();
         },
         20.9, 90, 20, 90},
        {"kept, then not", 49,
         [](QVXGXSettingsDeadSpacePnl& page)
         {
             page.Mechanical()->setText("70");
             page.Persist()->click();
             page.Persist()->click();
         },
         25, 70, 25, 90},
        {"not a number", 49, [](QVXGXSettingsDeadSpacePnl& page) { page.External()->setText("abc"); }, 0, 90,
         25, 90},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        settings.GXDlg.nExtDeadSpaceCPX = 25;
        settings.GXDlg.nMechDeadSpaceCPX = 90;
        settings.GXDlg.nExtDeadSpaceNKT = 9;
        settings.GXDlg.nMechDeadSpaceNKT = 11;
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.GetGXTest().ResetRealTimeData();
        context.hardwareType = each.hardware;
        std::unique_ptr<GXScreen> screen = Open();
        QVXGXSettingsDeadSpacePnl& page = *screen->Panels()->DeadSpace();
        // A fresh screen never keeps its values by itself.
        EXPECT_FALSE(page.Persist()->isChecked());
        each.edit(page);
        StartTest(*screen);
        // Kept with the box (20 is the program's default), the value is the
        // technician's from then on; untouched it is not.
        if (each.hardware == 49)
        {
            EXPECT_EQ(QVXIsRecordedAsChoice("SoftWare\\Velorant\\Stravo\\GXDlg", "nExtDeadSpaceCPX"),
                      std::string(each.what) != "untouched");
        }
        EXPECT_DOUBLE_EQ(visit.GetGXTest().GetExternalDeadspace(), each.testExternal);
        EXPECT_DOUBLE_EQ(visit.GetGXTest().GetMechDeadspace(), each.testMechanical);
        const bool exercise = each.hardware == 49;
        EXPECT_EQ(exercise ? settings.GXDlg.nExtDeadSpaceCPX : settings.GXDlg.nExtDeadSpaceNKT,
                  each.storedExternal);
        EXPECT_EQ(exercise ? settings.GXDlg.nMechDeadSpaceCPX : settings.GXDlg.nMechDeadSpaceNKT,
                  each.storedMechanical);
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen->Button(QVXGXDlg::IDC_END)->click();
        screen->OnBack();
    }
}

namespace
{
struct SiteScript
{
    const char* name;
    int type;
    bool available = true;
};

struct SiteProtocol
{
    const char* name;
    int deviceType; // 0 treadmill, 1 bike
    bool available = true;
    bool ramp = false;
    double rampWatts = 0;
    int freewheelSeconds = 0;
    double rampMETs = 0;
};

// Replaces the site's scripts and protocols; the stored scripts' numeric
// ids by name.
std::map<std::string, long> StoreSite(QVXDataStore& store, const std::vector<SiteScript>& scripts,
                                      const std::vector<SiteProtocol>& protocols)
{
    std::map<std::string, long> ids;
    EXPECT_TRUE(store.GetPatientDatabase()->Execute("DELETE FROM GXScript"));
    EXPECT_TRUE(store.GetPatientDatabase()->Execute("DELETE FROM ExProtocol"));
    for (const SiteProtocol& site : protocols)
    {
        QVXExProtocol protocol;
        protocol.SetName(site.name);
        protocol.SetDeviceType(site.deviceType);
        protocol.SetAvailable(site.available);
        protocol.SetRamp(site.ramp);
        protocol.SetRampWatts(site.rampWatts);
        protocol.SetFreewheelTime(site.freewheelSeconds);
        protocol.SetRampMETs(site.rampMETs);
        EXPECT_EQ(store.Store(&protocol), DS_STORE_SUCCESS) << store.GetLastError();
    }
    for (const SiteScript& site : scripts)
        ids[site.name] = StoreGXScript(store, site.name, site.type, site.available);
    return ids;
}

std::vector<std::string> Items(const QComboBox& list)
{
    std::vector<std::string> items;
    for (int index = 0; index < list.count(); ++index)
        items.push_back(list.itemText(index).toStdString());
    return items;
}

class GXKinoraPanelTest : public GXScreenTest
{
protected:
    void SetUp() override
    {
        GXScreenTest::SetUp();
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        context.dataStore = &store;
        context.newestVisit = true;
    }

    // A visit whose test names nothing yet.
    void FreshTest(int scriptType)
    {
        QVXGXTest& test = visit.GetGXTest();
        test.SetScriptType(scriptType);
        test.SetScriptName("");
        test.SetProtocolName("");
        test.SetExRampWatts(0);
        test.SetExRampFreewheelTime(0);
        test.SetExRampMETs(0);
        test.SetExRampSpeed(0);
        test.SetExRampTime(0);
    }

    QVXDataStore store;
};
} // namespace

// Which scripts and protocols the page lists for the cart and which it
// selects for the test.
TEST_F(GXKinoraPanelTest, TheCartsScriptsAreListedAndTheTestsOwnSelected)
{
    struct Case
    {
        const char* what;
        int hardware;
        std::vector<SiteScript> scripts;
        std::vector<SiteProtocol> protocols;
        const char* testScript; // "" names none
        const char* testProtocol;
        const char* rememberedScript; // the settings' script id, by name
        std::vector<std::string> listed;
        const char* selected;
        std::vector<std::string> bikeProtocols;
        const char* selectedProtocol;
    };
    const Case cases[] = {
        {"exercise cart by name",
         49,
         {{"Bike", 0}, {"BIKE", 0}, {"Treadmill", 4}, {"Cycle", 0}, {"Metabolic", 1}},
         {{"Stages", 1}},
         "Treadmill",
         "",
         "",
         {"BIKE", "Bike", "Treadmill"},
         "Treadmill",
         {"Stages"},
         nullptr},
        {"metabolic cart by type",
         32,
         {{"Bike", 0}, {"Metabolic", 1}, {"Canopy", 2}, {"Direct", 3}, {"Other", 12}},
         {{"Zeta", 1}, {"Alpha", 0}},
         "Canopy",
         "",
         "",
         {"Canopy", "Direct", "Metabolic"},
         "Canopy",
         {"Zeta"},
         "Alpha"},
        {"remembered script",
         49,
         {{"Bike", 0}, {"Treadmill", 4}},
         {},
         "",
         "",
         "Treadmill",
         {"Bike", "Treadmill"},
         "Treadmill",
         {},
         nullptr},
        {"remembered script gone",
         49,
         {{"Bike", 0}, {"Treadmill", 4}},
         {},
         "",
         "",
         "none",
         {"Bike", "Treadmill"},
         "Bike",
         {},
         nullptr},
        {"deleted but the test's",
         49,
         {{"Bike", 0, false}, {"BIKE", 0, false}, {"Treadmill", 4}},
         {{"Old ramp", 1, false}, {"Older ramp", 1, false}, {"Stages", 1}},
         "Bike",
         "Old ramp",
         "",
         {"Bike", "Treadmill"},
         "Bike",
         {"Old ramp", "Stages"},
         "Old ramp"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        const std::map<std::string, long> ids = StoreSite(store, each.scripts, each.protocols);
        context.hardwareType = each.hardware;
        settings.GXDlg.nGXScriptID = ids.count(each.rememberedScript) ? ids.at(each.rememberedScript) : -7;
        const int type = each.hardware == QVXGXSettingsKinoraPanel::HARDWARE_METABOLIC_CART
                             ? QVXGXDlg::SCRIPT_CANOPY
                             : QVXGXDlg::SCRIPT_BIKE;
        FreshTest(type);
        visit.GetGXTest().SetScriptName(each.testScript);
        visit.GetGXTest().SetProtocolName(each.testProtocol);
        std::unique_ptr<GXScreen> screen = Open(type);
        QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
        EXPECT_EQ(Items(*page.Scripts()), each.listed);
        EXPECT_EQ(page.Scripts()->currentText().toStdString(), each.selected);
        EXPECT_EQ(visit.GetGXTest().GetScriptName(), each.selected);
        EXPECT_EQ(Items(*page.BikeProtocols()), each.bikeProtocols);
        if (each.selectedProtocol != nullptr)
        {
            ASSERT_NE(page.GetSelectedProtocol(), nullptr);
            EXPECT_EQ(page.GetSelectedProtocol()->GetName(), each.selectedProtocol);
        }
        if (each.hardware == QVXGXSettingsKinoraPanel::HARDWARE_METABOLIC_CART)
        {
            for (QWidget* control :
                 std::initializer_list<QWidget*>{page.Freewheel(), page.WorkRate(), page.TargetMETs(),
                                                 page.MaxSpeed(), page.RampMinutes(), page.PredictedWork()})
                EXPECT_FALSE(control->isHidden());
        }
        screen->OnBack();
    }
}

// The ramp fields show the protocol's values within their limits; the test
// takes the fields' values only at the next change on the page.
TEST_F(GXKinoraPanelTest, RampFieldsAreShownWithinTheirLimitsAndWrittenAtTheNextChange)
{
    StoreSite(store, {{"Bike", 0}, {"Treadmill", 4}},
              {{"Ramp", 1, true, true, 150, 90}, {"Treadmill ramp", 0, true, true, 0, 0, 0}});
    FreshTest(QVXGXDlg::SCRIPT_BIKE);
    visit.GetGXTest().SetScriptName("Bike");
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_BIKE);
    QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
    QVXGXTest& test = visit.GetGXTest();
    EXPECT_EQ(page.Freewheel()->text(), "2");
    EXPECT_EQ(page.WorkRate()->text(), "100");
    EXPECT_EQ(test.GetExRampFreewheelTime(), 90);
    EXPECT_DOUBLE_EQ(test.GetExRampWatts(), 150);
    page.BodyFat()->setText("23.5");
    EXPECT_EQ(test.GetExRampFreewheelTime(), 120);
    EXPECT_DOUBLE_EQ(test.GetExRampWatts(), 100);
    EXPECT_EQ(visit.GetBodyFatPct(), "23.500000");
    page.Freewheel()->setText("45");
    EXPECT_EQ(page.Freewheel()->text(), "30");
    EXPECT_EQ(test.GetExRampFreewheelTime(), 1800);
    screen->OnBack();

    // A treadmill ramp without METs of its own runs to the predicted ones.
    FreshTest(QVXGXDlg::SCRIPT_TREADMILL);
    visit.GetGXTest().SetScriptName("Treadmill");
    visit.GetGXPredicteds().METSTreadmill = 11.5;
    screen = Open(QVXGXDlg::SCRIPT_TREADMILL);
    QVXGXSettingsKinoraPanel& treadmill = *screen->Panels()->Kinora();
    const double predicted = visit.GetGXPredicteds().METSTreadmill;
    EXPECT_GT(predicted, 0);
    EXPECT_DOUBLE_EQ(visit.GetGXTest().GetExRampMETs(), predicted);
    treadmill.TargetMETs()->setText("0");
    EXPECT_DOUBLE_EQ(visit.GetGXTest().GetExRampMETs(), predicted);
    screen->OnBack();
}

// A reopened test's page shows the ramp the test ran with, which the
// operator had changed from its protocol's, and the test keeps it; a test
// still to be run starts from the protocol's ramp.
TEST_F(GXKinoraPanelTest, AStoredTestShowsTheRampItRanWithNotItsProtocols)
{
    StoreSite(store, {{"Bike", 0}, {"Treadmill", 4}},
              {{"Ramp 25 W/min", 1, true, true, 25, 60}, {"Ramp 10 min", 0, true, true, 0, 0, 12}});
    struct Case
    {
        int scriptType;
        bool stored;
        std::vector<std::string> shown; // freewheel, rate; or METs, ramp minutes
        double testValue;               // the test's ramp watts or METs afterwards
    };
    const Case cases[] = {
        {QVXGXDlg::SCRIPT_BIKE, true, {"2", "100"}, 100},
        {QVXGXDlg::SCRIPT_BIKE, false, {"1", "25"}, 25},
        {QVXGXDlg::SCRIPT_TREADMILL, true, {"10.0", "3"}, 10},
        {QVXGXDlg::SCRIPT_TREADMILL, false, {"12.0", "0"}, 12},
    };
    for (const Case& each : cases)
    {
        const bool bike = each.scriptType == QVXGXDlg::SCRIPT_BIKE;
        SCOPED_TRACE(std::string(bike ? "bike" : "treadmill") + (each.stored ? ", stored" : ", new"));
        FreshTest(each.scriptType);
        QVXGXTest& test = visit.GetGXTest();
        test.SetScriptName(bike ? "Bike" : "Treadmill");
        test.SetProtocolName(bike ? "Ramp 25 W/min" : "Ramp 10 min");
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.SetTestFlag(QVXVisit::TreadmillTest, 0);
        if (each.stored)
        {
            visit.SetTestFlag(bike ? QVXVisit::BikeTest : QVXVisit::TreadmillTest, 1);
            test.SetExRampWatts(100);
            test.SetExRampFreewheelTime(120);
            test.SetExRampMETs(10);
            test.SetExRampTime(180);
        }
        std::unique_ptr<GXScreen> screen = Open(each.scriptType);
        QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
        const std::vector<std::string> shown =
            bike ? std::vector<std::string>{page.Freewheel()->text().toStdString(),
                                            page.WorkRate()->text().toStdString()}
                 : std::vector<std::string>{page.TargetMETs()->text().toStdString(),
                                            page.RampMinutes()->text().toStdString()};
        EXPECT_EQ(shown, each.shown);
        EXPECT_DOUBLE_EQ(bike ? test.GetExRampWatts() : test.GetExRampMETs(), each.testValue);
        screen->OnBack();
    }
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
    visit.SetTestFlag(QVXVisit::TreadmillTest, 0);
}

namespace
{
// What a test is computed with besides its breaths: dead spaces, breath
// limits, inspired CO2, Borg scale, breath detection and inputs.
std::vector<double> ComputedWith(const QVXGXTest& test)
{
    std::vector<double> values{test.GetExternalDeadspace(),
                               test.GetMechDeadspace(),
                               test.GetMaxRER(),
                               test.GetMinRER(),
                               test.GetMinVO2(),
                               test.GetMinVCO2(),
                               test.GetMinTidalVol(),
                               test.GetFICO2(),
                               double(test.GetBorgScale()),
                               double(test.GetBreathDetectMode())};
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        values.push_back(test.GetInput(input));
    return values;
}

void SetComputedWith(QVXGXTest& test, const std::vector<double>& values)
{
    test.SetExternalDeadspace(values[0]);
    test.SetMechDeadspace(values[1]);
    test.SetMaxRER(values[2]);
    test.SetMinRER(values[3]);
    test.SetMinVO2(values[4]);
    test.SetMinVCO2(values[5]);
    test.SetMinTidalVol(values[6]);
    test.SetFICO2(values[7]);
    test.SetBorgScale(int32_t(values[8]));
    test.SetBreathDetectMode(int16_t(values[9]));
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        test.SetInput(input, values[size_t(10 + input)] != 0.0);
}
} // namespace

// A stored test opened again is computed with what it ran with, whatever
// the settings and its script say today, also when the technician types on
// its page; only a new test, or the one that replaces it at Start, takes
// them.
TEST_F(GXKinoraPanelTest, AStoredTestKeepsWhatItRanWithAndOnlyANewTestTakesTheSettings)
{
    StoreSite(store, {}, {{"Ramp 25 W/min", 1, true, true, 25, 60}});
    StoreGXScript(store, "Bike", QVXGXDlg::SCRIPT_BIKE, true,
                  [](QVXGXScript& script)
                  {
                      script.SetBorgScale(10);
                      script.SetFICO2(0.0004);
                      script.SetGXInput(QVXGXScript::BikeInput, true);
                      script.SetGXInput(QVXGXScript::HeartRateInput, true);
                  });
    // The site moved from the mouthpiece to a mask since.
    settings.GXDlg.nExtDeadSpaceCPX = 100;
    settings.GXDlg.nMechDeadSpaceCPX = 90;
    const std::vector<double> today{100, 90, 2.6, 0.5, 50, 50, 50, 0.0004, 10, 0, 1, 0, 0, 1, 0, 0};
    const std::vector<double> ranWith{20, 85, 1.8, 0.6, 40, 45, 30, 0.0003, 20, 2, 0, 0, 1, 0, 1, 0};
    struct Road
    {
        const char* what;
        bool stored;
        std::function<void(GXScreen&)> act;
        const std::vector<double>& computedWith;
        const char* shownExternal; // on the dead space page
    };
    const Road roads[] = {
        {"a new test", false, [](GXScreen&) {}, today, "100"},
        {"a stored test opened again", true, [](GXScreen&) {}, ranWith, "20"},
        {"a stored test's body fat typed", true,
         [](GXScreen& screen) { screen.Panels()->Kinora()->BodyFat()->setText("21"); }, ranWith, "20"},
        {"a stored test replaced at Start", true,
         [this](GXScreen& screen)
         {
             messages.AnswerNext(QVX_IDYES); // replace the test
             StartTest(screen);
             ASSERT_TRUE(screen.IsRunning());
         },
         today, "100"},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        FreshTest(QVXGXDlg::SCRIPT_BIKE);
        QVXGXTest& test = visit.GetGXTest();
        test.SetScriptName("Bike");
        SetComputedWith(test, ranWith);
        visit.SetTestFlag(QVXVisit::BikeTest, road.stored ? 1 : 0);
        std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_BIKE);
        road.act(*screen);
        EXPECT_EQ(ComputedWith(test), road.computedWith);
        EXPECT_EQ(screen->Panels()->DeadSpace()->External()->text().toStdString(), road.shownExternal);
        if (screen->IsRunning())
        {
            messages.AnswerNext(QVX_IDNO); // pump stays on
            screen->Button(QVXGXDlg::IDC_END)->click();
        }
        screen->OnBack();
    }
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
}

namespace
{
// Patient and visit as the visit hub stores them.
bool StoreBoth(QVXDataStore& store, QVXPatient& patient, QVXVisit& visit)
{
    if (patient.IsModified() && store.Store(&patient) != DS_STORE_SUCCESS)
        return false;
    visit.SetPatient(&patient);
    return !visit.IsModified() || store.Store(&visit) == DS_STORE_SUCCESS;
}

std::string Text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// What the settings pages write into a visit and its exercise test.
std::map<std::string, std::string> RecordOf(const QVXVisit& visit)
{
    const QVXGXTest& test = visit.GetGXTest();
    std::string inputs;
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        inputs += test.GetInput(input) != 0 ? '1' : '0';
    return {{"script", test.GetScriptName() + " " + std::to_string(test.GetScriptType())},
            {"protocol", test.GetProtocolName() + (test.GetExRamp() ? ", ramp" : "")},
            {"ramp watts", Text(test.GetExRampWatts())},
            {"freewheel", Text(test.GetExRampFreewheelTime())},
            {"ramp time", Text(test.GetExRampTime())},
            {"ramp speed", Text(test.GetExRampSpeed())},
            {"ramp METs", Text(test.GetExRampMETs())},
            {"breath limits", Text(test.GetMaxRER()) + " " + Text(test.GetMinRER()) + " " +
                                  Text(test.GetMinVO2()) + " " + Text(test.GetMinVCO2()) + " " +
                                  Text(test.GetMinTidalVol())},
            {"script settings", Text(test.GetBorgScale()) + " " + Text(test.GetFICO2()) + " " + inputs},
            {"detection", Text(test.GetBreathDetectMode())},
            {"external dead space", Text(test.GetExternalDeadspace())},
            {"mechanical dead space", Text(test.GetMechDeadspace())},
            {"body fat", visit.GetBodyFatPct()},
            {"supine BP", visit.GetSupineBP()},
            {"standing BP", visit.GetStandingBP()}};
}

// What is computed from a stored test: every cell of its breath rows, and
// its Kinora indexes, which take the work by the script's device and the
// predicted maximal uptake from the body fat.
struct Derived
{
    std::vector<std::string> rows;
    std::vector<std::string> kinora;
};

Derived DerivedTables(const QVXVisit& visit, const QVXPatient& patient)
{
    QVXGXDerivedData derived;
    derived.Initialize(&visit.GetGXTest().GetRawData(), &visit.GetGXTest().GetManuallyEnteredData(), &patient,
                       &visit);
    derived.Compute(QVXAvgType(), true);
    Derived tables;
    for (int row = 0; row < derived.GetRowCount(); ++row)
        for (int calc = 0; calc <= QVXGXDerivedData::MAX_CALC_NUMBER; ++calc)
            if (QVXGXDerivedData::CalcToColumn(calc) >= 0)
                tables.rows.push_back(Text(derived.GetCellValue(row, calc, false)));
    std::string warnings;
    derived.ComputeKinoraIndexes(warnings);
    for (int id = QVXGXDerivedData::KINORA_FIRST_ID; id <= QVXGXDerivedData::KINORA_LAST_ID; ++id)
        tables.kinora.push_back(std::to_string(id) + " " + Text(derived.GetKinoraValue(id)));
    tables.kinora.push_back("warnings " + warnings);
    return tables;
}

// What the pages show.
std::map<std::string, std::string> PageShows(const QVXGXSettingsPanel& panels)
{
    const QVXGXSettingsKinoraPanel& kinora = *panels.Kinora();
    const QVXGXSettingsDeadSpacePnl& deadSpace = *panels.DeadSpace();
    auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    return {{"script", kinora.Scripts()->currentText().toStdString()},
            {"bike protocol", kinora.BikeProtocols()->currentText().toStdString()},
            {"treadmill protocol", kinora.TreadmillProtocols()->currentText().toStdString()},
            {"work rate", text(kinora.WorkRate())},
            {"freewheel", text(kinora.Freewheel())},
            {"target METs", text(kinora.TargetMETs())},
            {"max speed", text(kinora.MaxSpeed())},
            {"ramp minutes", text(kinora.RampMinutes())},
            {"body fat", text(kinora.BodyFat())},
            {"supine", text(kinora.SupineSystolic()) + "/" + text(kinora.SupineDiastolic())},
            {"standing", text(kinora.StandingSystolic()) + "/" + text(kinora.StandingDiastolic())},
            {"external", text(deadSpace.External())},
            {"mechanical", text(deadSpace.Mechanical())}};
}

void Pick(QComboBox* list, const char* item)
{
    list->setCurrentIndex(list->findText(item));
}
} // namespace

// Every field of both settings pages, typed over on a stored test: the
// field takes no input, the test stored again and reopened is what it ran
// with, record and tables, and its pages show it; only the patient's data
// change, and the body fat recomputes. The same input reaches a test still
// to be run.
TEST_F(GXKinoraPanelTest, EveryFieldOfAStoredTestsPagesLeavesTheTestAsItRan)
{
    using Panels = QVXGXSettingsPanel;
    StoreSite(store, {{"Bike", 0}, {"Treadmill", 4}},
              {{"Ramp 25 W/min", 1, true, true, 25, 60},
               {"Ramp 40 W/min", 1, true, true, 40, 120},
               {"Walk ramp", 0, true, true, 0, 0, 12},
               {"Run ramp", 0, true, true, 0, 0, 14}});
    patient.SetLastName("Guard");
    patient.SetIDNumber("GX-GUARD");
    patient.SetModified(true);
    const QVXVisit blank = visit;
    const int bike = QVXGXDlg::SCRIPT_BIKE;
    const int treadmill = QVXGXDlg::SCRIPT_TREADMILL;
    auto newTest = [&](int scriptType)
    {
        visit = blank;
        visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 14, scriptType == bike ? 9 : 10, 0, 0));
        FreshTest(scriptType);
        visit.GetGXTest().SetScriptName(scriptType == bike ? "Bike" : "Treadmill");
        visit.GetGXTest().SetProtocolName(scriptType == bike ? "Ramp 25 W/min" : "Walk ramp");
    };
    auto storedTest = [&](const QVXStoreKey& key)
    {
        visit = blank;
        visit.SetKey(key);
        EXPECT_EQ(store.LoadFullVisit(&visit, 1, 0), DS_LOAD_SUCCESS) << store.GetLastError();
    };
    context.storePatientAndVisit = [this] { return StoreBoth(store, patient, visit); };

    // A bike and a treadmill test run and stored; what they ran with
    // differs from today's settings and scripts in every value.
    settings.GXDlg.nExtDeadSpaceCPX = 100;
    settings.GXDlg.nMechDeadSpaceCPX = 90;
    std::map<int, QVXStoreKey> keys;
    std::map<int, std::map<std::string, std::string>> ranWith;
    std::map<int, Derived> tables;
    std::map<int, std::map<std::string, std::string>> shown;
    for (int scriptType : {bike, treadmill})
    {
        newTest(scriptType);
        std::unique_ptr<GXScreen> screen = Open(scriptType);
        StartTest(*screen);
        // Breath channels whose multipliers keep the breaths through the
        // store.
        for (CHANNEL_ID channel : StandardChannels())
        {
            const bool fraction = channel == CHAN_FETCO2 || channel == CHAN_FICO2 || channel == CHAN_FETO2 ||
                                  channel == CHAN_FIO2;
            screen->GXTest()->GetRawData().AddChannel(channel, fraction ? 30000 : 1000, true,
                                                      QVXSourceData::SAMPLE_WIDTH_32);
        }
        for (int record = 1; record <= 60; ++record)
        {
            screen->Tick(3 * record);
            if (record == 10)
            {
                messages.AnswerNext(QVX_IDYES);
                screen->OnStartExercise();
            }
            if (record == 50)
                screen->OnStartRecovery();
            screen->Breathe(3.0 * record, std::clamp((record - 10) / 40.0, 0.0, 1.0));
        }
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen->Button(QVXGXDlg::IDC_END)->click();
        screen->OnBack();
        SetComputedWith(visit.GetGXTest(), {20, 85, 3.0, 0.3, 10, 10, 10, 0.0003, 20, 2, 0, 0, 1, 0, 1, 0});
        visit.SetVisitAuxData(3, "18.000000");
        visit.SetVisitAuxData(4, "120/80");
        visit.SetVisitAuxData(5, "125/82");
        visit.GetGXTest().SetModified(true);
        ASSERT_TRUE(StoreBoth(store, patient, visit)) << store.GetLastError();
        keys[scriptType] = visit.GetKey();
        storedTest(keys[scriptType]);
        ranWith[scriptType] = RecordOf(visit);
        tables[scriptType] = DerivedTables(visit, patient);
        // Its breaths survived the store: the tables have something to keep.
        ASSERT_GT(tables[scriptType].rows.size(), size_t(10 * QVXGXDerivedData::CALC_COUNT));
        screen = Open(scriptType);
        shown[scriptType] = PageShows(*screen->Panels());
        screen->OnBack();
    }
    ASSERT_EQ(ranWith[bike]["ramp watts"], "25");
    ASSERT_EQ(ranWith[treadmill]["ramp METs"], "12");

    struct Field
    {
        const char* what;
        int scriptType;
        std::function<QWidget*(Panels&)> control;
        std::function<void(Panels&)> type; // what the technician does
        std::vector<const char*> writes;   // on a test still to be run
        const char* corrected;             // a stored test's value after; nullptr: kept
    };
    const Field fields[] = {
        {"script",
         bike,
         [](Panels& p) { return p.Kinora()->Scripts(); },
         [](Panels& p) { Pick(p.Kinora()->Scripts(), "Treadmill"); },
         {"script"},
         nullptr},
        {"bike protocol",
         bike,
         [](Panels& p) { return p.Kinora()->BikeProtocols(); },
         [](Panels& p) { Pick(p.Kinora()->BikeProtocols(), "Ramp 40 W/min"); },
         {"protocol"},
         nullptr},
        {"rate (watts/min)",
         bike,
         [](Panels& p) { return p.Kinora()->WorkRate(); },
         [](Panels& p) { p.Kinora()->WorkRate()->setText("50"); },
         {"ramp watts"},
         nullptr},
        {"freewheel",
         bike,
         [](Panels& p) { return p.Kinora()->Freewheel(); },
         [](Panels& p) { p.Kinora()->Freewheel()->setText("5"); },
         {"freewheel"},
         nullptr},
        {"treadmill protocol",
         treadmill,
         [](Panels& p) { return p.Kinora()->TreadmillProtocols(); },
         [](Panels& p) { Pick(p.Kinora()->TreadmillProtocols(), "Run ramp"); },
         {"protocol"},
         nullptr},
        {"target METs",
         treadmill,
         [](Panels& p) { return p.Kinora()->TargetMETs(); },
         [](Panels& p) { p.Kinora()->TargetMETs()->setText("15"); },
         {"ramp METs"},
         nullptr},
        {"use predicted METs",
         treadmill,
         [](Panels& p) { return p.Kinora()->TargetMETs(); },
         [](Panels& p) { p.Kinora()->TargetMETs()->setText("0"); },
         {"ramp METs"},
         nullptr},
        {"max speed",
         treadmill,
         [](Panels& p) { return p.Kinora()->MaxSpeed(); },
         [](Panels& p) { p.Kinora()->MaxSpeed()->setText("5"); },
         {"ramp speed"},
         nullptr},
        {"ramp minutes",
         treadmill,
         [](Panels& p) { return p.Kinora()->RampMinutes(); },
         [](Panels& p) { p.Kinora()->RampMinutes()->setText("20"); },
         {"ramp time"},
         nullptr},
        {"external dead space",
         bike,
         [](Panels& p) { return p.DeadSpace()->External(); },
         [](Panels& p) { p.DeadSpace()->External()->setText("35"); },
         {"external dead space"},
         nullptr},
        {"mechanical dead space",
         treadmill,
         [](Panels& p) { return p.DeadSpace()->Mechanical(); },
         [](Panels& p) { p.DeadSpace()->Mechanical()->setText("70"); },
         {"mechanical dead space"},
         nullptr},
        {"reset",
         bike,
         [](Panels& p) { return p.DeadSpace()->ResetButton(); },
         [](Panels& p) { p.DeadSpace()->OnReset(); },
         {"external dead space", "mechanical dead space"},
         nullptr},
        {"settings persist",
         bike,
         [](Panels& p) { return p.DeadSpace()->Persist(); },
         [](Panels& p)
         {
             p.DeadSpace()->External()->setText("35");
             p.DeadSpace()->Persist()->click();
         },
         {"external dead space"},
         nullptr},
        {"body fat",
         bike,
         [](Panels& p) { return p.Kinora()->BodyFat(); },
         [](Panels& p) { p.Kinora()->BodyFat()->setText("30"); },
         {"body fat"},
         "30.000000"},
        {"supine BP",
         treadmill,
         [](Panels& p) { return p.Kinora()->SupineSystolic(); },
         [](Panels& p)
         {
             p.Kinora()->SupineSystolic()->setText("130");
             p.Kinora()->SupineDiastolic()->setText("85");
         },
         {"supine BP"},
         "130/85"},
        {"standing BP",
         bike,
         [](Panels& p) { return p.Kinora()->StandingDiastolic(); },
         [](Panels& p) { p.Kinora()->StandingDiastolic()->setText("90"); },
         {"standing BP"},
         "125/90"},
    };
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.what);
        // A test still to be run takes it (the dead space page at Start).
        context.storePatientAndVisit = [] { return true; };
        newTest(field.scriptType);
        std::unique_ptr<GXScreen> screen = Open(field.scriptType);
        const std::map<std::string, std::string> before = RecordOf(visit);
        QWidget* control = field.control(*screen->Panels());
        EXPECT_TRUE(control->isEnabled());
        field.type(*screen->Panels());
        if (qobject_cast<QVXGXSettingsDeadSpacePnl*>(control->parentWidget()) != nullptr)
            StartTest(*screen);
        const std::map<std::string, std::string> after = RecordOf(visit);
        for (const char* entry : field.writes)
            EXPECT_NE(after.at(entry), before.at(entry)) << entry;
        if (screen->IsRunning())
        {
            messages.AnswerNext(QVX_IDNO); // pump stays on
            screen->Button(QVXGXDlg::IDC_END)->click();
        }
        screen->OnBack();
        settings.GXDlg.nExtDeadSpaceCPX = 100;
        settings.GXDlg.nMechDeadSpaceCPX = 90;

        // The stored test typed over, left by the next page and Back, and
        // reopened from the store.
        context.storePatientAndVisit = [this] { return StoreBoth(store, patient, visit); };
        storedTest(keys[field.scriptType]);
        screen = Open(field.scriptType);
        EXPECT_EQ(field.control(*screen->Panels())->isEnabled(), field.corrected != nullptr);
        field.type(*screen->Panels());
        screen->Panels()->OnNextPage();
        screen->OnBack();
        storedTest(keys[field.scriptType]);
        std::map<std::string, std::string> expected = ranWith[field.scriptType];
        if (field.corrected != nullptr)
            expected[field.writes.front()] = field.corrected;
        EXPECT_EQ(RecordOf(visit), expected);
        const Derived derived = DerivedTables(visit, patient);
        EXPECT_TRUE(derived.rows == tables[field.scriptType].rows);
        // The body fat is read afresh where it enters.
        EXPECT_EQ(derived.kinora != tables[field.scriptType].kinora,
                  std::string(field.writes.front()) == "body fat");
        screen = Open(field.scriptType);
        if (field.corrected == nullptr)
            EXPECT_EQ(PageShows(*screen->Panels()), shown[field.scriptType]);
        else
        {
            // The corrected test is what the later fields start from.
            ranWith[field.scriptType] = RecordOf(visit);
            tables[field.scriptType] = derived;
            shown[field.scriptType] = PageShows(*screen->Panels());
        }
        screen->OnBack();
        // Nor are today's settings taken from the stored test's page.
        EXPECT_EQ(settings.GXDlg.nExtDeadSpaceCPX, 100);
        EXPECT_EQ(settings.GXDlg.nMechDeadSpaceCPX, 90);
    }
}

// A stored test the technician gives up for a new run takes no input on its
// pages while the new run cannot start; once the new run has ended it is
// kept as that run ran.
TEST_F(GXKinoraPanelTest, AStoredTestGivenUpForANewRunTakesNoInputBeforeOrAfterTheNewRun)
{
    StoreSite(store, {{"Bike", 0}}, {{"Ramp 25 W/min", 1, true, true, 25, 60}});
    FreshTest(QVXGXDlg::SCRIPT_BIKE);
    visit.GetGXTest().SetScriptName("Bike");
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_BIKE);
    QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
    QVXGXTest& test = visit.GetGXTest();
    auto run = [&]
    {
        for (int record = 1; record <= 5; ++record)
            screen->Breathe(3.0 * record);
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen->Button(QVXGXDlg::IDC_END)->click();
    };
    StartTest(*screen);
    run();
    EXPECT_FALSE(page.Freewheel()->isEnabled());
    EXPECT_FALSE(screen->Panels()->DeadSpace()->External()->isEnabled());

    // Replaced, but the protocol is gone: nothing runs, and the stored test
    // stays as it ran.
    screen->hasProtocol = false;
    messages.AnswerNext(QVX_IDYES); // replace the test
    StartTest(*screen);
    ASSERT_FALSE(screen->IsRunning());
    EXPECT_FALSE(page.Freewheel()->isEnabled());
    EXPECT_FALSE(screen->Panels()->DeadSpace()->External()->isEnabled());
    page.Freewheel()->setText("5");
    EXPECT_EQ(test.GetExRampFreewheelTime(), 60);

    screen->hasProtocol = true;
    messages.AnswerNext(QVX_IDYES); // replace the test
    StartTest(*screen);
    ASSERT_TRUE(screen->IsRunning());
    run();
    EXPECT_FALSE(page.Freewheel()->isEnabled());
    page.Freewheel()->setText("7");
    EXPECT_EQ(page.Freewheel()->text(), "1");
    EXPECT_EQ(test.GetExRampFreewheelTime(), 60);
    screen->OnBack();
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
}

namespace
{
std::string TimeText(const QVXOleDateTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(),
                  time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

// The breath table's rows as the technician reads them.
std::vector<std::string> BreathRows(const GXScreen& screen)
{
    const QVXEffortGrid& table = *screen.BreathTable();
    std::vector<std::string> rows;
    for (int row = 1; row <= table.GetRowCount(); ++row)
    {
        std::string text;
        for (int column = 1; column <= table.GetColumnCount(); ++column)
            text += table.GetCellText(column, row) + "|";
        rows.push_back(text);
    }
    return rows;
}

// What a visit holds of its exercise test: its record, its times and
// markers, its records and the flag that says it holds a bike test.
std::map<std::string, std::string> WholeTest(const QVXVisit& visit)
{
    std::map<std::string, std::string> whole = RecordOf(visit);
    const QVXGXTest& test = visit.GetGXTest();
    whole["records"] = std::to_string(test.GetRawData().GetTracePointCount());
    whole["phases"] =
        std::to_string(test.GetStartExerciseTime()) + " " + std::to_string(test.GetStartRecoveryTime());
    whole["thresholds"] =
        std::to_string(test.GetATElapsedTime()) + " " + std::to_string(test.GetRCElapsedTime());
    whole["run"] = TimeText(test.GetStartTime()) + " to " + TimeText(test.GetEndTime());
    whole["bike test"] = std::to_string(visit.GetTestFlag(QVXVisit::BikeTest));
    return whole;
}
} // namespace

// A stored test given up for a new run stays whole, on the screen and in
// the database, until the new run records its first breath: a Start that a
// check refuses touches nothing of it, and a new run that ends, is left or
// is closed before its first breath puts it back as it was.
TEST_F(GXKinoraPanelTest, AStoredTestGivenUpForANewRunStaysWholeUntilTheRunsFirstBreath)
{
    const std::vector<SiteProtocol> protocols{{"Ramp 25 W/min", 1, true, true, 25, 60}};
    StoreSite(store, {{"Bike", 0}}, protocols);
    // The simulated cart's bike, whose load goes up to 400 W.
    ASSERT_TRUE(QVXSimulatedCartSetup::StoreMissing(store)) << store.GetLastError();
    const int bikeDevice =
        QVXSimulatedCartSetup::FindSimulatedDevice(store, QVXSimulatedCartSetup::DEVICE_TYPE_BIKE);
    ASSERT_NE(bikeDevice, 0);
    patient.SetLastName("GivenUp");
    patient.SetIDNumber("GX-GIVEN-UP");
    patient.SetModified(true);
    const QVXVisit blank = visit;
    context.storePatientAndVisit = [this] { return StoreBoth(store, patient, visit); };

    // The test run and stored.
    FreshTest(QVXGXDlg::SCRIPT_BIKE);
    visit.GetGXTest().SetScriptName("Bike");
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    for (CHANNEL_ID channel : StandardChannels())
    {
        const bool fraction =
            channel == CHAN_FETCO2 || channel == CHAN_FICO2 || channel == CHAN_FETO2 || channel == CHAN_FIO2;
        screen->GXTest()->GetRawData().AddChannel(channel, fraction ? 30000 : 1000, true,
                                                  QVXSourceData::SAMPLE_WIDTH_32);
    }
    for (int record = 1; record <= 40; ++record)
    {
        screen->Tick(3 * record);
        if (record == 10)
        {
            messages.AnswerNext(QVX_IDYES); // go to exercise
            screen->OnStartExercise();
        }
        screen->Breathe(3.0 * record, std::clamp((record - 10) / 30.0, 0.0, 1.0));
    }
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();
    screen->OnBack();
    const QVXStoreKey key = visit.GetKey();
    auto stored = [&]
    {
        QVXVisit reopened = blank;
        reopened.SetKey(key);
        EXPECT_EQ(store.LoadFullVisit(&reopened, 1, 0), DS_LOAD_SUCCESS) << store.GetLastError();
        return reopened;
    };
    const std::map<std::string, std::string> ranWith = WholeTest(stored());
    const Derived tables = DerivedTables(stored(), patient);
    ASSERT_EQ(ranWith.at("bike test"), "1");
    ASSERT_EQ(ranWith.at("records"), "40");
    // Today the site runs with another dead space.
    settings.GXDlg.nExtDeadSpaceCPX = 100;

    struct Road
    {
        const char* what;
        std::function<void(GXScreen&)> setUp; // before Start
        std::function<void(GXScreen&)> then;  // after Start
        bool breathes = false;                // the new run records a breath
        bool withoutScripts = false;          // the site's scripts are gone
    };
    const auto pumpStaysOn = [this] { messages.AnswerNext(QVX_IDNO); };
    const Road roads[] = {
        {"no set-up",
         [](GXScreen& screen) { screen.GXTest()->SetScriptType(QVXGXDlg::SCRIPT_NONE); },
         {},
         false,
         true},
        {"no protocol", [](GXScreen& screen) { screen.hasProtocol = false; }, {}},
        {"an ergometer that does not open", [](GXScreen& screen) { screen.ergometerOpens = false; }, {}},
        {"a protocol beyond the device's range",
         [&](GXScreen& screen)
         {
             settings.General.nBikeID = bikeDevice;
             screen.protocol.GetStages().GetItemAs(1)->SetWatts(500.0);
         },
         {}},
        {"devices that do not answer", [](GXScreen& screen) { screen.devicesConnect = false; }, {}},
        {"End before the first breath",
         {},
         [&](GXScreen& screen)
         {
             pumpStaysOn();
             screen.Button(QVXGXDlg::IDC_END)->click();
             QVXSaveScreen(screen, "StravoGXGivenUpTestPutBack");
         }},
        {"Start Exercise, then End before the first breath",
         {},
         [&](GXScreen& screen)
         {
             screen.Tick(20);
             messages.AnswerNext(QVX_IDYES); // go to exercise
             screen.OnStartExercise();
             pumpStaysOn();
             screen.Button(QVXGXDlg::IDC_END)->click();
         }},
        {"Back before the first breath",
         {},
         [&](GXScreen& screen)
         {
             // Yes to ending the running test.
             messages.AnswerNext(QVX_IDYES);
             pumpStaysOn();
             screen.OnBack();
         }},
        {"a communication failure before the first breath",
         {},
         [&](GXScreen& screen)
         {
             messages.AnswerNext(QVX_IDOK);
             pumpStaysOn();
             screen.Post(QVXGXDlg::STATUS_TIMED_OUT, 1);
         }},
        {"the screen closed before the first breath",
         {},
         [&](GXScreen& screen)
         {
             messages.AnswerNext(QVX_IDYES);
             pumpStaysOn();
             screen.reject();
         }},
        // Last: the stored test is replaced.
        {"a new run's first breath",
         {},
         [&](GXScreen& screen)
         {
             screen.Breathe(3.0);
             pumpStaysOn();
             screen.Button(QVXGXDlg::IDC_END)->click();
         },
         true},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        settings.General.nBikeID = 0;
        if (road.withoutScripts)
            StoreSite(store, {}, protocols);
        visit = stored();
        screen = Open();
        if (road.setUp)
            road.setUp(*screen);
        const std::map<std::string, std::string> before = WholeTest(visit);
        const std::map<std::string, std::string> pages = PageShows(*screen->Panels());
        const std::vector<std::string> breathRows = BreathRows(*screen);
        ASSERT_GT(breathRows.size(), 30u);
        messages.AnswerNext(QVX_IDYES); // replace the test
        StartTest(*screen);
        if (road.then)
            road.then(*screen);
        EXPECT_FALSE(screen->IsRunning());
        if (!road.breathes)
        {
            // The screen shows the stored test as before, its pages closed
            // to input.
            EXPECT_EQ(WholeTest(visit), before);
            EXPECT_EQ(BreathRows(*screen), breathRows);
            EXPECT_EQ(PageShows(*screen->Panels()), pages);
            EXPECT_FALSE(screen->Panels()->Kinora()->Freewheel()->isEnabled());
            EXPECT_FALSE(screen->Panels()->DeadSpace()->External()->isEnabled());
            EXPECT_EQ(screen->GetScreenState(),
                      road.then ? QVXGXDlg::STATE_ENDED : QVXGXDlg::STATE_READY_BIKE);
        }
        screen->OnBack();
        if (road.withoutScripts)
            StoreSite(store, {{"Bike", 0}}, protocols);

        // What the database holds.
        const QVXVisit reopened = stored();
        if (road.breathes)
        {
            EXPECT_EQ(WholeTest(reopened).at("records"), "1");
            EXPECT_EQ(WholeTest(reopened).at("bike test"), "1");
            continue;
        }
        EXPECT_EQ(WholeTest(reopened), ranWith);
        EXPECT_TRUE(DerivedTables(reopened, patient).rows == tables.rows);
    }
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
}

// A new visit's run that ends before its first breath stores no test: the
// visit stays ready for one, on the screen and in the database, whichever
// key ends it.
TEST_F(GXKinoraPanelTest, ARunEndedBeforeItsFirstBreathLeavesANewVisitReadyForATest)
{
    StoreSite(store, {{"Bike", 0}}, {{"Ramp 25 W/min", 1, true, true, 25, 60}});
    patient.SetLastName("NoBreath");
    patient.SetIDNumber("GX-NO-BREATH");
    patient.SetModified(true);
    const QVXVisit blank = visit;
    context.storePatientAndVisit = [this] { return StoreBoth(store, patient, visit); };
    const auto pumpStaysOn = [this] { messages.AnswerNext(QVX_IDNO); };
    struct Road
    {
        const char* what;
        std::function<void(GXScreen&)> end;
        bool leaves = false; // the screen closes
    };
    const Road roads[] = {
        {"End",
         [&](GXScreen& screen)
         {
             pumpStaysOn();
             screen.Button(QVXGXDlg::IDC_END)->click();
         }},
        {"Start Exercise, then End",
         [&](GXScreen& screen)
         {
             screen.Tick(20);
             messages.AnswerNext(QVX_IDYES); // go to exercise
             screen.OnStartExercise();
             pumpStaysOn();
             screen.Button(QVXGXDlg::IDC_END)->click();
         }},
        {"Back",
         [&](GXScreen& screen)
         {
             messages.AnswerNext(QVX_IDYES); // end the running test
             pumpStaysOn();
             screen.OnBack();
         },
         true},
        {"Escape",
         [&](GXScreen& screen)
         {
             messages.AnswerNext(QVX_IDYES);
             pumpStaysOn();
             screen.reject();
         },
         true},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        visit = blank;
        FreshTest(QVXGXDlg::SCRIPT_BIKE);
        visit.GetGXTest().SetScriptName("Bike");
        std::unique_ptr<GXScreen> screen = Open();
        StartTest(*screen);
        ASSERT_TRUE(screen->IsRunning());
        road.end(*screen);
        EXPECT_FALSE(screen->IsRunning());
        EXPECT_FALSE(visit.HasExerciseTestFlag());
        if (!road.leaves)
        {
            // Ready for a test: Start asks nothing and runs.
            EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_READY_BIKE);
            const size_t asked = messages.BoxTexts().size();
            screen->Button(QVXGXDlg::IDC_START)->click();
            EXPECT_TRUE(screen->IsRunning());
            EXPECT_EQ(messages.BoxTexts().size(), asked) << messages.BoxTexts().back();
            pumpStaysOn();
            screen->Button(QVXGXDlg::IDC_END)->click();
            EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_READY_BIKE);
            QVXSaveScreen(*screen, "StravoGXNoBreathReadyAgain");
            screen->OnBack();
        }
        // The database holds the visit, without an exercise test.
        ASSERT_TRUE(StoreBoth(store, patient, visit)) << store.GetLastError();
        QVXVisit reopened = blank;
        reopened.SetKey(visit.GetKey());
        ASSERT_EQ(store.LoadFullVisit(&reopened, 1, 0), DS_LOAD_SUCCESS) << store.GetLastError();
        EXPECT_FALSE(reopened.HasExerciseTestFlag());
        EXPECT_FALSE(reopened.GetGXTest().Exists());
        // Opened again, it waits for a calibration and a test.
        screen = Open();
        EXPECT_EQ(screen->GetScreenState(), QVXGXDlg::STATE_AWAITING_CALIBRATION);
        screen->OnBack();
    }
}

// Without an exercise predicted-value author no maximal work rate can be
// predicted: the field stays empty rather than showing 0.
TEST_F(GXKinoraPanelTest, APredictedWorkRateThatCannotBeComputedStaysEmpty)
{
    StoreSite(store, {{"Bike", 0}}, {{"Ramp 25 W/min", 1, true, true, 25, 60}});
    const std::pair<double, const char*> cases[] = {{0.0, ""}, {182.6, "183"}};
    for (const auto& [watts, shown] : cases)
    {
        SCOPED_TRACE(watts);
        FreshTest(QVXGXDlg::SCRIPT_BIKE);
        visit.GetGXPredicteds().BikeWatts = watts;
        std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_BIKE);
        EXPECT_EQ(screen->Panels()->Kinora()->PredictedWork()->text().toStdString(), shown);
        screen->OnBack();
    }
}

TEST_F(GXKinoraPanelTest, BloodPressuresAreSplitAtTheSlash)
{
    StoreSite(store, {{"Bike", 0}}, {});
    struct Case
    {
        const char* supine;
        const char* standing;
        const char* shown[4]; // supine systolic, diastolic, standing systolic, diastolic
    };
    const Case cases[] = {
        {"120/80", "", {"120", "80", "", ""}},
        {"120", "130/85", {"", "120", "130", "85"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.supine);
        FreshTest(QVXGXDlg::SCRIPT_BIKE);
        visit.SetVisitAuxData(4, each.supine);
        visit.SetVisitAuxData(5, each.standing);
        std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_BIKE);
        QVXGXSettingsKinoraPanel& page = *screen->Panels()->Kinora();
        const QLineEdit* edits[] = {page.SupineSystolic(), page.SupineDiastolic(), page.StandingSystolic(),
                                    page.StandingDiastolic()};
        for (int edit = 0; edit < 4; ++edit)
            EXPECT_EQ(edits[edit]->text().toStdString(), each.shown[edit]) << edit;
        screen->OnBack();
    }
}

namespace
{
// What the screen said of the site's set-up since the first box counted
// (the calculation server of this fixture also says that it finds no
// variables).
std::vector<std::string> SetUpNotices(const QVXCapturedMessages& messages, size_t first = 0)
{
    const std::vector<std::string> boxes = messages.BoxTexts();
    std::vector<std::string> notices;
    for (size_t index = first; index < boxes.size(); ++index)
        if (boxes[index].rfind("No exercise", 0) == 0)
            notices.push_back(boxes[index]);
    return notices;
}
} // namespace

// Without a protocol for the script's device the settings hand out none,
// and the screen says, once it has opened, what is missing and where it is
// set up; never an assertion.
TEST_F(GXKinoraPanelTest, AScriptWithoutAProtocolForItsDeviceSelectsNoneAndTheScreenSaysWhy)
{
    struct Case
    {
        int scriptType;
        std::vector<SiteProtocol> protocols;
        const char* selected; // nullptr: none
        const char* said;     // nullptr: nothing
    };
    const char* const noBikeProtocol = "No exercise protocol for the bike is set up. Exercise protocols are "
                                       "set up under Tools, GX Protocol.";
    const char* const noTreadmillProtocol = "No exercise protocol for the treadmill is set up. Exercise "
                                            "protocols are set up under Tools, GX Protocol.";
    const Case cases[] = {
        {QVXGXDlg::SCRIPT_BIKE, {{"Walk", 0}}, nullptr, noBikeProtocol},
        {QVXGXDlg::SCRIPT_TREADMILL, {{"Stages", 1}}, nullptr, noTreadmillProtocol},
        {QVXGXDlg::SCRIPT_TREADMILL, {{"Stages", 1}, {"Walk", 0}}, "Walk", nullptr},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.scriptType);
        StoreSite(store, {{"Bike", 0}, {"Treadmill", 4}}, each.protocols);
        FreshTest(each.scriptType);
        visit.GetGXTest().SetScriptName(each.scriptType == QVXGXDlg::SCRIPT_BIKE ? "Bike" : "Treadmill");
        const size_t reportsBefore = reports.Messages().size();
        const size_t boxesBefore = messages.BoxTexts().size();
        std::unique_ptr<GXScreen> screen = Open(each.scriptType);
        EXPECT_EQ(reports.Messages().size(), reportsBefore);
        const std::vector<std::string> said = SetUpNotices(messages, boxesBefore);
        if (each.selected == nullptr)
            EXPECT_EQ(screen->Panels()->GetSelectedProtocol(), nullptr);
        else
        {
            ASSERT_NE(screen->Panels()->GetSelectedProtocol(), nullptr);
            EXPECT_EQ(screen->Panels()->GetSelectedProtocol()->GetName(), each.selected);
        }
        EXPECT_EQ(said,
                  each.said == nullptr ? std::vector<std::string>{} : std::vector<std::string>{each.said});
        screen->OnBack();
    }
}

// A database without exercise scripts (a first start): the screen opens
// without an assertion, says what is missing and where it is set up, and
// Start says it again instead of starting.
TEST_F(GXKinoraPanelTest, ADatabaseWithoutScriptsIsSaidAtOpeningAndAtStart)
{
    const std::string missing =
        "No exercise script is set up in this database: the exercise test needs a \"Bike\" or a "
        "\"Treadmill\" script. Scripts come with the site's database set-up. Exercise protocols are set up "
        "under Tools, GX Protocol; the bike and the treadmill under Tools, External Devices.";
    StoreSite(store, {}, {});
    FreshTest(QVXGXDlg::SCRIPT_NONE);
    std::unique_ptr<GXScreen> screen = Open(QVXGXDlg::SCRIPT_NONE);
    screen->hasProtocol = false;
    EXPECT_EQ(screen->Panels()->Kinora()->Scripts()->count(), 0);
    EXPECT_EQ(SetUpNotices(messages), std::vector<std::string>{missing});
    screen->OnStatus(QVXGXDlg::STATE_READY_BIKE, 0);
    screen->Button(QVXGXDlg::IDC_START)->click();
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(SetUpNotices(messages), (std::vector<std::string>{missing, missing}));
    EXPECT_TRUE(reports.Messages().empty()) << ::testing::PrintToString(reports.Messages());
    screen->OnBack();
}
