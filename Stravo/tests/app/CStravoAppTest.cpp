/*
 * Runs whole CStravoApp starts and ends against fake instruments and captured message boxes, and
 * checks what a start stores, leaves alone and tells the user. A test usually writes settings
 * first, builds the app from the fixture's options, calls Startup, looks at the app and its
 * database, and calls ExitInstance. The database and settings outlive a single app, so a restart
 * is simply a second app in the same test. What was really stored is read through separate
 * objects, not through the app's own copies.
 */
#include "CStravoApp.h"
#include "QVXFakeInstrument.h"
#include "QVXSimulatedCartSetup.h"
#include "QVXSingleInstance.h"
#include "QVXSiteDlg.h"
#include "QVXStatusDlg.h"
#include "QVXStravoScreens.h"

#include "QVXCalibrationRecord.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXExProtocolsCollection.h"
#include "QVXExternalDeviceCollection.h"
#include "QVXConfig.h"
#include "QVXFVCEffort.h"
#include "QVXGXScript.h"
#include "QVXGXScriptsCollection.h"
#include "QVXGlobalHelpers.h"
#include "QVXPFConsult.h"
#include "QVXSettingsHive.h"
#include "QVXSerialComm.h"
#include "QVXSettingsKey.h"
#include "QVXSitesCollection.h"
#include "QVXTestFolder.h"
#include "QVXVKTR.h"
#include "QVXVisit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The process id keeps test programs that run side by side apart, and the counter keeps the tests
// within one program apart. The fixture calls this once per test, so all apps of one test share a
// name.
std::string UniqueInstanceName()
{
    static std::atomic<int> counter{0};
    return "StravoTest-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++counter);
}

// Writes settings into the fresh data home before a start.
void WriteSettings(const std::function<void(QVXStravoRegistry&)>& change)
{
    // Loading first keeps the settings that the change does not touch. Without it, a call between
    // two starts would store defaults over what the first start left.
    QVXStravoRegistry settings;
    settings.Load();
    change(settings);
    settings.Store();
}

class CStravoAppTest : public testing::Test
{
protected:
    void SetUp() override { QVXEnsureApplication(); }

    CStravoApp::Options Options() const
    {
        CStravoApp::Options options;
        // Maker copies the reported type and the room at this call, so a test must set them before
        // it asks for options. The request log, the dead ports and the measure callback are
        // shared, so later changes to them still take effect.
        options.deviceMaker = m_instruments.Maker();
        // The same name for every app of the test is what lets a second start notice the first.
        options.instanceName = m_instanceName;
        return options;
    }

    // Declared first, so it is in place before the other members are made and goes after them.
    // Apps live in the test bodies and are gone by then.
    QVXFreshSettings m_settings;
    // A simulated analyzer of type 30 on a pseudo-terminal.
    CStravoApp::Options SimulatedAnalyzerOptions() const
    {
        CStravoApp::Options options = Options();
        options.simulatedAnalyzerPath = "/dev/pts/77";
        options.simulatedAnalyzerType = 30;
        return options;
    }

    std::vector<std::string> MessagesSince(size_t first) const
    {
        const std::vector<std::string> texts = m_messages.BoxTexts();
        // The start is clamped to the size, so a count past the end gives an empty list instead of
        // an invalid iterator. With three boxes and a first of 2, only the third is returned.
        return std::vector<std::string>(texts.begin() + long(std::min(first, texts.size())), texts.end());
    }

    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
    std::string m_instanceName = UniqueInstanceName();
};

int CountOf(const std::vector<std::string>& texts, const std::string& text)
{
    return int(std::count(texts.begin(), texts.end(), text));
}

// The texts of the status boxes whose text area was painted, in order.
class StatusBoxPaints : public QObject
{
public:
    // Installed on the application object, the filter sees the events of all widgets in the main
    // thread before they are delivered, so it can watch boxes that the app creates and destroys
    // inside a call.
    StatusBoxPaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~StatusBoxPaints() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<QString> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // A text edit is painted through its viewport, so the widget that gets the event is the
        // viewport and the text edit is its parent. The window check then leaves out text areas
        // outside a status box.
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* text = widget != nullptr ? qobject_cast<QTextEdit*>(widget->parentWidget()) : nullptr;
        if (text != nullptr && text->viewport() == widget && qobject_cast<QVXStatusDlg*>(widget->window()))
            texts.push_back(text->toPlainText().trimmed());
        // Returning false lets the event go on, so recording does not suppress the painting.
        return false;
    }
};

std::string ComputerName()
{
    std::string name;
    GetComputerNameString(name);
    return name;
}
} // namespace

TEST_F(CStravoAppTest, AFirstStartCreatesTheDatabaseTheWorkstationAndNoSite)
{
    {
        // The inner scope ends the first app before the second is built; while one runs, another
        // start under the same instance name is refused.
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        EXPECT_TRUE(app.GetDataStore().IsOpened());
        EXPECT_EQ(app.GetPatientFile().GetVisits().GetCount(), 1);
        EXPECT_NE(app.GetCurrentVisit(), nullptr);
        EXPECT_EQ(app.GetWorkstation().GetName(), ComputerName());
        EXPECT_TRUE(app.GetWorkstation().Exists());

        // A separate object loaded by name shows that the workstation is in the database and not
        // only in the app's memory.
        QVXWorkstation stored;
        stored.SetName(ComputerName());
        ASSERT_EQ(app.GetDataStore().Load(&stored, 0), DS_LOAD_SUCCESS);
        // The settings name no analyzer here, yet the workstation is stored with type 30.
        EXPECT_EQ(stored.GetHardware().GetHardwareID(), 30);

        QVXSitesCollection sites;
        app.GetDataStore().Load(&sites);
        ASSERT_EQ(sites.GetCount(), 1);
        EXPECT_EQ(sites.GetItemAs(0)->GetSiteName(), "No Site");
        EXPECT_EQ(app.GetSite().GetSiteName(), "No Site");
        app.ExitInstance();
    }
    // A second start finds the workstation by name, stores no other site and
    // keeps the first start's site: the workstation names it.
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    EXPECT_TRUE(app.GetWorkstation().Exists());
    QVXSitesCollection sites;
    app.GetDataStore().Load(&sites);
    ASSERT_EQ(sites.GetCount(), 1);
    EXPECT_EQ(app.GetSite().GetSiteName(), "No Site");
    EXPECT_EQ(app.GetWorkstation().GetSiteKey(), sites.GetItemAs(0)->GetKey());
    app.ExitInstance();
}

TEST_F(CStravoAppTest, AWorkstationStoredWithoutASiteTakesTheFirstStartsSite)
{
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        // As earlier starts stored it: the site made after the workstation.
        QVXWorkstation stored;
        stored.SetName(ComputerName());
        ASSERT_EQ(app.GetDataStore().Load(&stored, 0), DS_LOAD_SUCCESS);
        // The key is cleared through the returned reference and the record stored again, which
        // leaves the site in the database with no workstation naming it.
        stored.GetSiteKey().Clear();
        ASSERT_EQ(app.GetDataStore().Store(&stored), DS_STORE_SUCCESS);
        app.ExitInstance();
    }
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        EXPECT_EQ(app.GetSite().GetSiteName(), "No Site");
        app.ExitInstance();
    }
    // The second start had to cope with the missing key. This third one shows that the key is now
    // stored, and that the existing site was taken instead of a new one being added.
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    QVXWorkstation stored;
    stored.SetName(ComputerName());
    ASSERT_EQ(app.GetDataStore().Load(&stored, 0), DS_LOAD_SUCCESS);
    QVXSitesCollection sites;
    app.GetDataStore().Load(&sites);
    ASSERT_EQ(sites.GetCount(), 1);
    EXPECT_EQ(stored.GetSiteKey(), sites.GetItemAs(0)->GetKey());
    // The record keeps the type it was stored with.
    EXPECT_EQ(stored.GetHardware().GetHardwareID(), 30);
    EXPECT_EQ(app.GetSite().GetSiteName(), "No Site");
    app.ExitInstance();
}

TEST_F(CStravoAppTest, TheSiteTheOperatorEntersStaysTheWorkstationsAcrossRestarts)
{
    // Works the dialog as the operator would. QLineEdit emits textEdited only for typing, not for
    // setText, so the signal is emitted by hand; otherwise the dialog would not hear of an edit
    // through it.
    const auto enterSite = [](CStravoApp& app, const QString& name)
    {
        QVXSiteDlg dialog(app.GetDataStore(), app.GetSite(), &app.GetWorkstation());
        dialog.OnInitDialog();
        dialog.SiteNameEdit()->setText(name);
        emit dialog.SiteNameEdit()->textEdited(name);
        dialog.BackButton()->click();
    };
    const auto storedSiteNames = [](CStravoApp& app)
    {
        QVXSitesCollection sites;
        app.GetDataStore().Load(&sites);
        std::vector<std::string> names;
        for (int index = 0; index < sites.GetCount(); ++index)
            names.push_back(sites.GetItemAs(index)->GetSiteName());
        // Sorted, so that the comparison does not depend on the order in which the database
        // returns the sites.
        std::sort(names.begin(), names.end());
        return names;
    };
    // The second pass starts from the site the first one named. If an entry added a site instead
    // of renaming it, the list would hold both names and the comparison would fail.
    for (const char* name : {"Main Lab", "Main Lab West"})
    {
        {
            CStravoApp app(Options());
            ASSERT_TRUE(app.Startup());
            enterSite(app, name);
            app.ExitInstance();
        }
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        EXPECT_EQ(app.GetSite().GetSiteName(), name);
        // Each entry renames the workstation's site; no site is added.
        EXPECT_EQ(storedSiteNames(app), std::vector<std::string>{name});
        // The stored workstation keeps its own hardware type.
        QVXWorkstation stored;
        stored.SetName(ComputerName());
        ASSERT_EQ(app.GetDataStore().Load(&stored, 0), DS_LOAD_SUCCESS);
        EXPECT_EQ(stored.GetHardware().GetHardwareID(), 30);
        app.ExitInstance();
    }
    EXPECT_EQ(CountOf(m_messages.BoxTexts(), "Can't store site!"), 0);
    EXPECT_EQ(CountOf(m_messages.BoxTexts(), "Can't store workstation!"), 0);
}

TEST_F(CStravoAppTest, StartUpSetsTheProgramWideCalculationSwitches)
{
    WriteSettings([](QVXStravoRegistry& settings) { settings.nLimitCalculations = 2; });
    // The switch is static and may be left over from another test. Setting it to the opposite
    // first means that the true value below can only come from the start.
    QVXFVCEffort::SetUseBestFVCForFlows(false);
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    EXPECT_EQ(QVXVisit::GetLLULNCalcAlgorithm(), 2);
    EXPECT_TRUE(QVXFVCEffort::GetUseBestFVCForFlows());
    EXPECT_EQ(QVXPFConsult::s_configFolder, app.GetSettings().GetConfigurationFolder());
    app.ExitInstance();
}

TEST_F(CStravoAppTest, ASecondStartIsRefusedAndRaisesTheFirstWindow)
{
    CStravoApp first(Options());
    ASSERT_TRUE(first.Startup());
    QWidget window;
    // Starts minimized so that being raised leaves a visible change to wait for.
    window.showMinimized();
    first.SetMainWindow(&window);

    const size_t requestsBefore = m_instruments.requests->size();
    CStravoApp second(Options());
    EXPECT_FALSE(second.Startup());
    EXPECT_EQ(m_messages.BoxTexts().back(), "Stravo is already running.");
    EXPECT_EQ(CountOf(m_messages.BoxTexts(), "Stravo is already running."), 1);
    // The refusal has to come before any shared resource is touched: the second app opens no
    // database and asks for no instrument.
    EXPECT_FALSE(second.GetDataStore().IsOpened());
    EXPECT_EQ(m_instruments.requests->size(), requestsBefore);

    // The first instance hears the request through its event loop.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]()
                     {
                         if (!window.isMinimized())
                             loop.quit();
                     });
    poll.start(1);
    // Ends the wait after five seconds if the window is never raised; the check after the loop
    // then fails instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(window.isMinimized());
    // The window is declared after the first app and so is destroyed before it. Taking the pointer
    // back keeps the app from holding a dead window.
    first.SetMainWindow(nullptr);
    first.ExitInstance();

    // Once the first has ended, a start goes ahead.
    CStravoApp third(Options());
    EXPECT_TRUE(third.Startup());
    third.ExitInstance();
}

TEST_F(CStravoAppTest, SettingsAndTheReportedHardwareTypeSurviveARestart)
{
    WriteSettings(
        [](QVXStravoRegistry& settings)
        {
            settings.nHardwareType = 30;
            settings.nHardwareComPort = 4;
        });
    // Must come before Options, which copies it. The settings ask for type 30 while the main
    // instrument then reports 49, so the test can tell the requested type from the reported one.
    m_instruments.reportedMainType = 49;
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        ASSERT_FALSE(m_instruments.requests->empty());
        EXPECT_EQ(m_instruments.requests->front().type, 30);
        EXPECT_EQ(m_instruments.requests->front().port, 4);
        EXPECT_EQ(app.GetSettings().nHardwareType, 49);
        EXPECT_EQ(app.GetWorkstation().GetHardware().GetHardwareID(), 49);
        // Changed only in memory, so finding it in the settings afterwards shows that they are
        // stored when the app ends.
        app.GetSettings().VisitListDlg.nSortCol = 5;
        app.ExitInstance();
    }
    QVXResetSettingsHives();
    QVXStravoRegistry stored;
    stored.Load();
    EXPECT_EQ(stored.nHardwareType, 49);
    EXPECT_EQ(stored.nHardwareComPort, 4);
    EXPECT_EQ(stored.VisitListDlg.nSortCol, 5);
}

TEST_F(CStravoAppTest, ASimulatedAnalyzerStandsInForThisRunOnly)
{
    // A port without a hardware type does not count as a chosen analyzer, so the simulated one is
    // used. The port is set to show that it survives the run.
    WriteSettings([](QVXStravoRegistry& settings) { settings.nHardwareComPort = 2; });
    {
        CStravoApp app(SimulatedAnalyzerOptions());
        ASSERT_TRUE(app.Startup());
        ASSERT_FALSE(m_instruments.requests->empty());
        EXPECT_EQ(m_instruments.requests->front().type, 30);
        // The instrument is asked for by port number, so the simulator's path is reached through a
        // port that maps to it for this run.
        EXPECT_EQ(QVXSerialComm::DevicePathForPort(m_instruments.requests->front().port), "/dev/pts/77");
        app.ExitInstance();
    }
    QVXResetSettingsHives();
    QVXStravoRegistry stored;
    stored.Load();
    EXPECT_EQ(stored.nHardwareComPort, 2);
    // Neither the simulator's line nor its type reaches the machine settings.
    EXPECT_EQ(stored.nHardwareType, 0);
    const QVXSettingsKey ports = QVXSettingsKey::Open(QVXMachineSettings(), "SoftWare\\Velorant\\Ports");
    QVXSettingsValue value;
    // Passes when the key does not exist as well as when it exists without this value; the query
    // runs only on a valid key.
    EXPECT_FALSE(ports.IsValid() && ports.QueryValue("COM99", value));
}

namespace
{
// The names of the database's exercise scripts, protocols and external
// devices, in that order.
std::vector<std::vector<std::string>> ExerciseSetUp(QVXDataStore& store)
{
    // There are three lists from the beginning, so an empty database gives three empty lists and
    // not an empty result.
    std::vector<std::vector<std::string>> names(3);
    QVXGXScriptsCollection scripts;
    store.Load(&scripts);
    for (int index = 0; index < scripts.GetCount(); ++index)
        names[0].push_back(scripts.GetItemAs(index)->GetName());
    QVXExProtocolsCollection protocols;
    store.Load(&protocols);
    for (int index = 0; index < protocols.GetCount(); ++index)
        names[1].push_back(protocols.GetItemAs(index)->GetName());
    QVXExternalDeviceCollection devices;
    store.Load(&devices);
    for (int index = 0; index < devices.GetCount(); ++index)
        names[2].push_back(devices.GetItemAs(index)->GetName());
    for (auto& list : names)
        std::sort(list.begin(), list.end());
    return names;
}
} // namespace

// On the simulated cart the first start stores the simulated bike and
// treadmill, the two scripts and their ramps, once; the run uses that bike
// and treadmill, and the settings never keep them.
TEST_F(CStravoAppTest, TheSimulatedCartsExerciseSetUpIsStoredOnceAndItsErgometersServeThisRunOnly)
{
    // Each list must be written in sorted order because ExerciseSetUp sorts what it loads. That is
    // why the treadmill's protocol stands before the bike's; renaming one may call for a swap.
    const std::vector<std::vector<std::string>> expected = {
        {"Bike", "Treadmill"},
        {QVXSimulatedCartSetup::TREADMILL_PROTOCOL, QVXSimulatedCartSetup::BIKE_PROTOCOL},
        {"Simulated bike", "Simulated treadmill"}};
    // The second pass runs on the database the first one filled, so a set-up stored twice would
    // show up as doubled names.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        CStravoApp app(SimulatedAnalyzerOptions());
        ASSERT_TRUE(app.Startup());
        EXPECT_EQ(ExerciseSetUp(app.GetDataStore()), expected);
        const int bike = QVXSimulatedCartSetup::FindSimulatedDevice(app.GetDataStore(),
                                                                    QVXSimulatedCartSetup::DEVICE_TYPE_BIKE);
        const int treadmill = QVXSimulatedCartSetup::FindSimulatedDevice(
            app.GetDataStore(), QVXSimulatedCartSetup::DEVICE_TYPE_TREADMILL);
        EXPECT_NE(bike, 0);
        EXPECT_NE(treadmill, 0);
        EXPECT_EQ(app.GetSettings().General.nBikeID, bike);
        EXPECT_EQ(app.GetSettings().General.nTreadmillID, treadmill);
        // The bike's script runs its ramp by default.
        QVXGXScriptsCollection scripts;
        app.GetDataStore().Load(&scripts);
        for (int index = 0; index < scripts.GetCount(); ++index)
            EXPECT_EQ(scripts.GetItemAs(index)->GetDefExProtocol().GetName(),
                      scripts.GetItemAs(index)->GetName() == "Bike"
                          ? QVXSimulatedCartSetup::BIKE_PROTOCOL
                          : QVXSimulatedCartSetup::TREADMILL_PROTOCOL);
        app.ExitInstance();
        QVXResetSettingsHives();
        QVXStravoRegistry stored;
        stored.Load();
        // The device ids were set in the running app but must be 0 in the stored settings. The
        // next pass therefore has to find the devices in the database again.
        EXPECT_EQ(stored.General.nBikeID, 0);
        EXPECT_EQ(stored.General.nTreadmillID, 0);
    }
    EXPECT_TRUE(m_messages.BoxTexts().empty()) << ::testing::PrintToString(m_messages.BoxTexts());
}

// A real cart's start invents none of it; on the simulated cart a site's
// own scripts and chosen devices stay as they are.
TEST_F(CStravoAppTest, ASitesOwnExerciseSetUpIsLeftAlone)
{
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        EXPECT_EQ(ExerciseSetUp(app.GetDataStore()), (std::vector<std::vector<std::string>>(3)));
        QVXGXScript script;
        script.SetName("Cycle");
        script.SetScriptType(0);
        script.GetBreathThreshold().SetName("Cycle");
        // The parts are stored before the script that holds them, and each store is asserted, so a
        // failure is seen at the part that caused it.
        ASSERT_EQ(app.GetDataStore().Store(&script.GetBreathThreshold()), DS_STORE_SUCCESS);
        for (QVXConfig* layout : {&script.GetDefBxBConfig(), &script.GetDefSummaryConfig()})
        {
            layout->SetName("Cycle");
            ASSERT_EQ(app.GetDataStore().Store(layout), DS_STORE_SUCCESS);
        }
        ASSERT_EQ(app.GetDataStore().Store(&script), DS_STORE_SUCCESS) << app.GetDataStore().GetLastError();
        app.ExitInstance();
    }
    // Written after the first app has ended, because ending stores that app's settings and would
    // overwrite the change. Only the treadmill is chosen; the bike stays open, so one start covers
    // both cases.
    WriteSettings([](QVXStravoRegistry& settings) { settings.General.nTreadmillID = 5; });
    CStravoApp app(SimulatedAnalyzerOptions());
    ASSERT_TRUE(app.Startup());
    const std::vector<std::vector<std::string>> names = ExerciseSetUp(app.GetDataStore());
    // One script of the site's own is enough to keep out both simulated scripts and their
    // protocols. The devices are still added, and the simulated bike fills the place that was left
    // open.
    EXPECT_EQ(names[0], std::vector<std::string>{"Cycle"});
    EXPECT_TRUE(names[1].empty());
    EXPECT_EQ(names[2], (std::vector<std::string>{"Simulated bike", "Simulated treadmill"}));
    EXPECT_NE(app.GetSettings().General.nBikeID, 0);
    EXPECT_EQ(app.GetSettings().General.nTreadmillID, 5);
    app.ExitInstance();
}

TEST_F(CStravoAppTest, AnAnalyzerTheSettingsNameIsKept)
{
    WriteSettings(
        [](QVXStravoRegistry& settings)
        {
            settings.nHardwareType = 21;
            settings.nHardwareComPort = 3;
        });
    const QVXSettingsKey ports = QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports");
    // Port 3 gets a device path, so the settings name both a type and a line that can be resolved.
    // Compare the simulated run above, where only a port was set and the simulator took over.
    ports.SetValue("COM3", QVXSettingsValue::String("/dev/ttyUSB0"));
    CStravoApp app(SimulatedAnalyzerOptions());
    ASSERT_TRUE(app.Startup());
    ASSERT_FALSE(m_instruments.requests->empty());
    EXPECT_EQ(m_instruments.requests->front().type, 21);
    EXPECT_EQ(m_instruments.requests->front().port, 3);
    app.ExitInstance();
}

TEST_F(CStravoAppTest, TheHeartRateComesFromTheChosenSource)
{
    struct Case
    {
        int heartRateMonitor;
        int pulseOximeter;
        int expectedSource; // -2: the pulse oximeter's index
    };
    // When monitor and oximeter are both 8, the heart rate comes from the oximeter's own index. A
    // monitor of 9 gives source 0 with or without an oximeter, while 0 and 7 give -1, even with an
    // oximeter attached in the case of 7.
    const Case cases[] = {{8, 8, -2}, {9, 8, 0}, {9, 0, 0}, {0, 0, -1}, {7, 8, -1}};
    for (const Case& testCase : cases)
    {
        // Each pass writes all three values, so nothing is carried over from the case before,
        // although the passes share one set of settings.
        WriteSettings(
            [&](QVXStravoRegistry& settings)
            {
                settings.nHardwareType = 30;
                settings.General.nHRMonID = testCase.heartRateMonitor;
                settings.General.nPulseOxID = testCase.pulseOximeter;
            });
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        // -2 is only a marker in the table. The oximeter's index is known once the start has
        // attached the devices, so it is looked up here.
        const int expected =
            testCase.expectedSource == -2 ? app.GetPulseOxDeviceIndex() : testCase.expectedSource;
        EXPECT_EQ(app.GetHeartRateDeviceIndex(), expected) << testCase.heartRateMonitor;
        EXPECT_EQ(app.GetPulseOxDeviceIndex() > 0, testCase.pulseOximeter == 8);
        // Attaching again replaces the devices instead of adding more.
        const int devices = app.GetHardware().GetDeviceCount();
        app.AttachExternalDevices();
        EXPECT_EQ(app.GetHardware().GetDeviceCount(), devices);
        app.ExitInstance();
    }
}

TEST_F(CStravoAppTest, OldCalibrationsArePurgedAtTheThreshold)
{
    auto storeCalibrations = [](CStravoApp& app, int count)
    {
        for (int index = 0; index < count; ++index)
        {
            QVXCalibrationRecord record;
            record.SetWorkstation(app.GetWorkstation());
            // The dates begin again at 1 January 2026 on each call, so the fourth record below has
            // the same date as the first. The test therefore checks how many records remain, not
            // which.
            record.SetCalibrationDateTime(QVXOleDateTime(2026, 1, 1 + index, 8, 0, 0));
            // A failed assertion leaves only this lambda, not the test; the counts checked
            // afterwards would then be off as well.
            ASSERT_EQ(app.GetDataStore().Store(&record), DS_STORE_SUCCESS);
        }
    };
    auto storedCount = [](CStravoApp& app)
    {
        int count = 0;
        QVXOleDateTime oldest;
        app.GetDataStore().GetCalibrationInfo(count, oldest);
        return count;
    };
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    // The defaults are checked before the smaller values replace them, so that the test does not
    // need a thousand records.
    EXPECT_EQ(app.GetSettings().General.nCalibrationThreshold, 1000);
    EXPECT_EQ(app.GetSettings().General.nCalibrationDeleteCount, 250);
    // The same rule on a smaller scale: 3 of 4 keep all, 4 of 4 lose 2.
    app.GetSettings().General.nCalibrationThreshold = 4;
    app.GetSettings().General.nCalibrationDeleteCount = 2;
    storeCalibrations(app, 3);
    app.PurgeOldCalibrations();
    EXPECT_EQ(storedCount(app), 3);
    storeCalibrations(app, 1);
    app.PurgeOldCalibrations();
    EXPECT_EQ(storedCount(app), 2);
    app.ExitInstance();
}

TEST_F(CStravoAppTest, TobaccoTypesHaveTheirTexts)
{
    // The app is not started: the texts need neither a database nor an instrument.
    CStravoApp app(Options());
    const std::pair<int, const char*> cases[] = {
        {1, ""}, {2, "Cigarette"}, {3, "Cigar"}, {4, "Pipe"}, {5, "<None>"}};
    for (const auto& [id, text] : cases)
        EXPECT_EQ(app.GetTobaccoTypeText(id), text);
    QVXCapturedReports reports;
    // Id 1 also has an empty text, so the report is what tells an unknown id from a known one
    // without a name.
    EXPECT_EQ(app.GetTobaccoTypeText(9), "");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid Tobacco ID: 9."});
}

TEST_F(CStravoAppTest, PowerOffIsAskedOfTheSystemAndARefusalIsShown)
{
    std::vector<int> calls;
    CStravoApp::Options options = Options();
    bool allow = false;
    // Captures by reference, so that flipping allow later changes the answer of the app that
    // already holds this callback.
    options.powerOff = [&](std::string& reason)
    {
        calls.push_back(1);
        reason = "This user may not power off the computer.";
        return allow;
    };
    CStravoApp app(options);
    EXPECT_FALSE(app.PowerOffComputer(nullptr));
    ASSERT_EQ(m_messages.BoxTexts().size(), 1u);
    EXPECT_NE(m_messages.BoxTexts()[0].find("This user may not power off the computer."), std::string::npos);
    allow = true;
    EXPECT_TRUE(app.PowerOffComputer(nullptr));
    // The callback gives its reason on success too. The count staying at one shows that the reason
    // is shown only when the power-off is refused.
    EXPECT_EQ(m_messages.BoxTexts().size(), 1u);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CStravoAppTest, AmbientConditionsComeFromTheInstrumentAndKeepThePumpOn)
{
    WriteSettings([](QVXStravoRegistry& settings) { settings.nHardwareType = 30; });
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    // The fake has no room here, so it reports no sensors and its own reading fails. The values
    // read below can only be the ones set on the hardware.
    app.GetHardware().SetEnvironment(24.0, 741.0, 40.0);
    app.GetHardware().SetSwitch(IOSW_GXVacuum, true);
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    app.ReadAmbientConditions(nullptr, temperature, pressure, humidity);
    EXPECT_DOUBLE_EQ(temperature, 24.0);
    EXPECT_DOUBLE_EQ(pressure, 741.0);
    EXPECT_DOUBLE_EQ(humidity, 40.0);
    EXPECT_TRUE(app.GetHardware().GetSwitchState(IOSW_GXVacuum));
    app.ExitInstance();
}

// The box says what the cart is doing before the instrument is asked,
// although nothing returns to the event loop until it has answered.
TEST_F(CStravoAppTest, TheStatusBoxIsPaintedBeforeTheRoomIsReadOrTheFlowZeroed)
{
    WriteSettings([](QVXStravoRegistry& settings) { settings.nHardwareType = 30; });
    // Set before Options copies it. With a room the fake claims to have sensors, so the reading
    // goes to the instrument and calls onMeasure.
    m_instruments.mainInstrumentRoom = QVXFakeInstrument::Room{24.0, 741.0, 40.0};
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    // Lets the screen's pending events pass before the recording starts, so the boxes below have
    // to be painted without any help from the event loop.
    QCoreApplication::processEvents();
    StatusBoxPaints paints;
    std::vector<std::vector<QString>> paintedWhenAsked;
    *m_instruments.onMeasure = [&]
    {
        // Takes what has been painted up to the moment the instrument is asked, then clears the
        // list, so the second entry holds only boxes painted since the first.
        paintedWhenAsked.push_back(paints.texts);
        paints.texts.clear();
    };
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    app.ReadAmbientConditions(&screen, temperature, pressure, humidity);
    // The fake calls onMeasure when the zero-flow switch is turned on, which makes the second of
    // the two expected entries.
    app.ZeroFlow(&screen);
    *m_instruments.onMeasure = nullptr;
    ASSERT_EQ(paintedWhenAsked.size(), 2u);
    // Asserted because back() on an empty list is undefined.
    ASSERT_FALSE(paintedWhenAsked[0].empty());
    EXPECT_EQ(paintedWhenAsked[0].back().toStdString(), "Reading pressure, temperature, and humidity ...");
    ASSERT_FALSE(paintedWhenAsked[1].empty());
    EXPECT_TRUE(paintedWhenAsked[1].back().startsWith("Zeroing")) << paintedWhenAsked[1].back().toStdString();
    EXPECT_DOUBLE_EQ(pressure, 741.0);
    app.ExitInstance();
}

TEST_F(CStravoAppTest, WithoutAnInstrumentZeroingAndReadingSayCommunicationError)
{
    CStravoApp app(Options());
    ASSERT_TRUE(app.Startup());
    // Counted after the start, so that boxes shown while starting do not mix with the two errors
    // expected below.
    const size_t startMessages = m_messages.BoxTexts().size();
    // Three different values other than zero, so a failed reading that cleared or swapped them
    // would be noticed.
    double temperature = 1.0, pressure = 2.0, humidity = 3.0;
    app.ReadAmbientConditions(nullptr, temperature, pressure, humidity);
    app.ZeroFlow(nullptr);
    EXPECT_EQ(MessagesSince(startMessages),
              (std::vector<std::string>{"Communication Error", "Communication Error"}));
    EXPECT_EQ(temperature, 1.0);
    EXPECT_EQ(pressure, 2.0);
    EXPECT_EQ(humidity, 3.0);
    app.ExitInstance();
}

TEST_F(CStravoAppTest, ADatabaseOfAnotherVersionEndsTheStart)
{
    WriteSettings([](QVXStravoRegistry& settings) { settings.nHardwareType = 30; });
    {
        CStravoApp app(Options());
        ASSERT_TRUE(app.Startup());
        ASSERT_TRUE(
            app.GetDataStore().GetPatientDatabase()->ExecuteScript("UPDATE Version SET VersionID = 500"));
        app.ExitInstance();
    }
    // The log is shared with the fixture and still holds the first start's requests. Clearing it
    // makes front() the first request of the start that fails.
    m_instruments.requests->clear();
    CStravoApp app(Options());
    const size_t startMessages = m_messages.BoxTexts().size();
    EXPECT_FALSE(app.Startup());
    EXPECT_EQ(MessagesSince(startMessages),
              std::vector<std::string>{"The database does not have the correct version."});
    // The analyzer was attached before the database was tried.
    ASSERT_FALSE(m_instruments.requests->empty());
    EXPECT_EQ(m_instruments.requests->front().type, 30);
    EXPECT_FALSE(app.GetDataStore().IsOpened());
    app.ExitInstance();
}
