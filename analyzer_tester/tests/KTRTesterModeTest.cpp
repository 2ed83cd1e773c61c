// The bench tester's dialog on the simulated analyzer (a pseudo-terminal read
// by the real I/O manager, fed as fast as the program reads), with settings
// stored first: the raw mode, oxygen tests without a flush or cool-down
// phase, a retry after a lost link and an offline window. The
// README's runs of the program are KTRTesterProgramTest.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "KTRTesterCalculations.h"
#include "QVXKTRTesterTestController.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXDialogProgramRun.h"
#include "QVXEarlierRunSettings.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXSerialNumberDlg.h"
#include "QVXPaths.h"
#include "QVXQtUIHooks.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXStatusWindow.h"
#include "QVXStravoScreens.h"
#include "QVXGraphChannelPanel.h"
#include "QVXTesterGraph.h"
#include "QVXTesterOptionsDlg.h"
#include "QVXTesterPanel.h"
#include "QVXWaitFor.h"

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerFeeder.h"
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXIOMan.h"
#include "QVXTestFolder.h"
#include "QVXVKTR.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int SimulatedType = 21;
constexpr int StepLimitMs = 60000;

bool WaitFor(const std::function<bool()>& condition)
{
    return QVXWaitFor(condition, StepLimitMs);
}

void SetCell(QTableWidget& grid, int row, int column, const QString& text)
{
    grid.setItem(row, column, new QTableWidgetItem(text));
}

void ClickOk(QDialog& dialog)
{
    QPushButton* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

QVXSettingsKey FixtureSettingsKey(const std::string& subKey)
{
    return QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\KTRTester\\" + subKey);
}

void SetInt(const QVXSettingsKey& key, const std::string& name, int number)
{
    ASSERT_TRUE(key.SetValue(name, QVXSettingsValue::DWord(uint32_t(number))));
}

void SetText(const QVXSettingsKey& key, const std::string& name, const std::string& text)
{
    ASSERT_TRUE(key.SetValue(name, QVXSettingsValue::String(text)));
}

// The timing of a test record (warm-up, test and zero-flow minutes of a
// transducer; soak, flush and cool-down seconds of the oxygen test) and its
// log folder.
void StoreTestRecord(const std::string& subKey, const std::vector<std::pair<const char*, int>>& numbers,
                     const std::string& logFolder)
{
    const QVXSettingsKey key = FixtureSettingsKey(subKey);
    for (const auto& [name, number] : numbers)
        SetInt(key, name, number);
    SetText(key, "LogFolder", logFolder);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void Click(CKTRTesterDlg& dialog, int buttonId)
{
    QPushButton* button = dialog.Button(buttonId);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << buttonId;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Esci while a fixture test runs: the question it asks answered Yes.
void ExitRunningTest(CKTRTesterDlg& dialog)
{
    QVXMessageBoxAnswers answers;
    answers.AnswerNext(QMessageBox::Yes);
    Click(dialog, 1068);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Un test è in corso. Interromperlo e uscire?"});
}

class KTRTesterModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        // Questions are windows, as the program's own start makes them.
        QVXInstallQtUIHooks();
        KTRTesterRegistry settings;
        settings.Load(0);
        settings.nHardwareType = SimulatedType;
        settings.nSampleRate = 100;
        settings.MaxSampleMinutes = 1;
        settings.InputChanSettings[0].channel = CHAN_O2V;
        settings.InputChanSettings[1].channel = CHAN_CO2V;
        settings.Input2ChanSettings[0].channel = CHAN_Flow;
        ASSERT_EQ(settings.Store(), 1);
        m_simulator =
            std::make_unique<QVXAnalyzerSimulator>(QVXAnalyzerSimulator::ForHardwareType(SimulatedType));
        ASSERT_TRUE(m_simulator->IsReady());
    }
    void TearDown() override
    {
        StopFeeding();
        m_app.reset();
        m_simulator.reset();
    }

    // A test fixture of another type in place of the analyzer.
    void UseSimulator(const QVXAnalyzerSimulator::Config& config)
    {
        m_simulator = std::make_unique<QVXAnalyzerSimulator>(config);
        ASSERT_TRUE(m_simulator->IsReady());
    }

    CKTRTesterDlg& StartProgram(int mode = 0)
    {
        CKTRTesterApp::Options options;
        options.mode = mode;
        options.simulatedAnalyzerPath = m_simulator->GetPortPath();
        options.simulatedAnalyzerType = m_simulator->GetConfig().hwType;
        m_app = std::make_unique<CKTRTesterApp>(options);
        CKTRTesterDlg& dialog = m_app->InitInstance();
        dialog.resize(1100, 760);
        dialog.OnInitDialog();
        dialog.show();
        StartFeeding(dialog.Boss());
        return dialog;
    }

    // Mode 2 on the oxygen-sensor fixture with the phases' seconds stored
    // first, one sensor "S1" typed in at the start; its log goes to
    // OxygenLog().
    CKTRTesterDlg& StartOxygenTest(int soakSeconds, int flushSeconds, int coolDownSeconds,
                                   const std::string& logFolder = std::string())
    {
        StoreTestRecord("O2Test",
                        {{"SoakSeconds", soakSeconds},
                         {"RespFlushSeconds", flushSeconds},
                         {"CoolDownSeconds", coolDownSeconds}},
                        logFolder.empty() ? OxygenLog() : logFolder);
        UseSimulator(QVXAnalyzerSimulator::ForHardwareType(39));
        QVXWhenOpened<QVXOxygenTestSetupDlg> setup(
            [](QVXOxygenTestSetupDlg& setupDialog)
            {
                SetCell(setupDialog.SerialGrid(), 0, 0, "S1");
                ClickOk(setupDialog);
            });
        CKTRTesterDlg& dialog = StartProgram(2);
        EXPECT_EQ(setup.Handled(), 1);
        return dialog;
    }
    std::string OxygenLog() const { return m_folder.File("o2"); }

    void StartFeeding(QVXVKTRBoss& boss)
    {
        m_feeder = std::make_unique<QVXAnalyzerFeeder>(*m_simulator, boss);
        // The transducer fixture zeroes by sampling on its own, without the
        // hardware manager.
        m_feeder->FeedWhileDeviceSamples(m_feedDeviceSampling);
        m_feeder->Start();
    }
    void StopFeeding() { m_feeder.reset(); }
    // The analyzer stops feeding the moment the window enters the phase
    // its title names, so that the test finds the program in it.
    void HoldWhenTitleEnds(CKTRTesterDlg& dialog, const QString& phase)
    {
        QObject::connect(&dialog, &QWidget::windowTitleChanged, &dialog,
                         [this, phase](const QString& title)
                         {
                             if (title.endsWith(phase) && m_feeder)
                                 m_feeder->Stop();
                         });
    }

    QVXFreshSettings m_fresh;
    QVXTestFolder m_folder;
    std::unique_ptr<QVXAnalyzerSimulator> m_simulator;
    std::unique_ptr<CKTRTesterApp> m_app;
    // Feeds while the instrument samples by itself too.
    bool m_feedDeviceSampling = false;
    std::unique_ptr<QVXAnalyzerFeeder> m_feeder;
};
} // namespace

TEST_F(KTRTesterModeTest, RawModeDrivesTheInstrumentsOwnOutputs)
{
    CKTRTesterDlg& dialog = StartProgram(3);
    ASSERT_NE(dialog.Controller(), nullptr);
    // Only the raw solenoid panel (and the panels without switches) drive
    // the instrument.
    QVXTesterPanel* raw = dialog.Panel(163);
    ASSERT_TRUE(raw->isVisible());
    for (int templateId : {137, 139, 141, 138, 142, 143, 144, 140, 166, 161, 164, 167})
        EXPECT_TRUE(dialog.Panel(templateId)->isHidden()) << templateId;
    EXPECT_TRUE(dialog.Panel(158)->isVisible());

    // The instrument's 22 outputs pass the 500-unit line: the row wraps to
    // x = 3.
    const QWidget* first = raw->ControlById(1157);
    int wrapped = 0;
    for (int id = 1157; id <= 1188; ++id)
        if (const QWidget* button = raw->ControlById(id); button != nullptr && button->isVisible())
            wrapped += button->x() == 3 && button->y() > first->y() ? 1 : 0;
    EXPECT_EQ(first->pos(), QPoint(3, 15));
    EXPECT_GE(wrapped, 1);
    EXPECT_TRUE(raw->ControlById(1180)->isHidden()); // "23": the instrument has 22 outputs
    QVXSaveScreen(*raw, "ktrtester-panel-163");

    auto* five = qobject_cast<QPushButton*>(raw->ControlById(1162));
    ASSERT_NE(five, nullptr);
    QTest::mouseClick(five, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return m_simulator->GetSwitchOutput(5); }));
    ASSERT_TRUE(WaitFor([&] { return five->isChecked(); }));

    // The time zoom stops at its ends.
    QVXTesterGraph& graph = dialog.Graph();
    while (graph.TimeZoomOut()->isEnabled())
        QTest::mouseClick(graph.TimeZoomOut(), Qt::LeftButton);
    EXPECT_EQ(graph.State().timeZoomLevel, QVXTesterGraphState::TimeZoomLevels - 1);
    EXPECT_TRUE(graph.TimeZoomIn()->isEnabled());
    while (graph.TimeZoomIn()->isEnabled())
        QTest::mouseClick(graph.TimeZoomIn(), Qt::LeftButton);
    EXPECT_EQ(graph.State().timeZoomLevel, 0);
    EXPECT_TRUE(graph.TimeZoomOut()->isEnabled());

    // The vacuum's timer needs a minimum runtime of a minute. The runtimes
    // take effect when the instrument's settings are read.
    StopFeeding();
    dialog.StopController(false);
    QVXVKTR* device = dialog.Boss().GetDevice(0);
    const QVXSettingsKey scratch = FixtureSettingsKey("Scratch");
    QVXTesterPanel* gas = dialog.Panel(138);
    for (int minimumSeconds : {59, 60})
    {
        device->GetIOSwitchSettings().SetMinRuntimes(IOSW_GXVacuum, {minimumSeconds});
        ASSERT_TRUE(device->StoreRegistry(scratch));
        ASSERT_TRUE(device->LoadRegistry(scratch));
        ASSERT_TRUE(gas->Configure(dialog.Boss(), dialog.Controller()));
        EXPECT_EQ(gas->ControlById(1015)->isVisible(), minimumSeconds == 60) << minimumSeconds;
    }

    // A rate above 400 Hz chosen in the options is kept as 400; the
    // recording not saved is given up for them.
    QVXWhenOpened<QVXTesterOptionsDlg> opened(
        [](QVXTesterOptionsDlg& options)
        {
            // Raw inputs only, no breath grid, and the instrument's own rate
            // as the limit.
            QComboBox* slot = options.GraphPanel().Combo(0);
            ASSERT_GT(slot->count(), 1);
            for (int item = 0; item < slot->count(); ++item)
            {
                const int channel = slot->itemData(item).toInt();
                EXPECT_TRUE(channel == 0 || (channel & 0x4000) != 0) << channel;
            }
            EXPECT_FALSE(options.findChild<QWidget*>("1047")->isEnabled());
            EXPECT_EQ(options.SampleRate().minimum(), 20);
            EXPECT_EQ(options.SampleRate().maximum(), 200);
            options.SampleRate().setMaximum(1000);
            options.SampleRate().setValue(500);
            QTest::mouseClick(options.findChild<QPushButton*>("1"), Qt::LeftButton);
        });
    QVXMessageBoxAnswers answers;
    answers.AnswerNext(QMessageBox::Yes);
    Click(dialog, 1038);
    EXPECT_EQ(opened.Handled(), 1);
    EXPECT_EQ(dialog.Settings().nSampleRate, 400);
    Click(dialog, 1068);
}

TEST_F(KTRTesterModeTest, OxygenTestWithoutFlushGoesFromSoakToCoolDown)
{
    // The analyzer stops where the cool-down begins: a minute of it is far
    // more than the samples still on their way.
    CKTRTesterDlg& dialog = StartOxygenTest(2, 0, 60);
    ASSERT_FALSE(HasFailure());
    HoldWhenTitleEnds(dialog, "(Cool Down)");
    const std::string logFolder = OxygenLog();
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; }));
    EXPECT_TRUE(QDir(QString::fromStdString(logFolder)).entryList({"*_Resp.txt"}, QDir::Files).isEmpty());
    const std::vector<std::string> lines = Lines(QVXReadWholeFile(logFolder + "/S1_Results.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // Zeros after the soak value, which the soak gas gave.
    const std::string zeros = ",  0.000,  0.000,  0.000,  0.000,   0.000";
    ASSERT_GT(lines[1].size(), zeros.size() + 8);
    EXPECT_EQ(lines[1].substr(lines[1].size() - zeros.size()), zeros) << lines[1];
    EXPECT_NE(lines[1].substr(lines[1].size() - zeros.size() - 8, 8), ",  0.000") << lines[1];
    StopFeeding();
    ExitRunningTest(dialog);
}

TEST_F(KTRTesterModeTest, OxygenTestWithoutCoolDownSoaksTheSameSensorsAgainAfterItsResults)
{
    CKTRTesterDlg& dialog = StartOxygenTest(2, 0, 0);
    ASSERT_FALSE(HasFailure());
    const std::string logFolder = OxygenLog();
    const QString results = QString::fromStdString(logFolder + "/S1_Results.txt");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(results) && dialog.TestStep() == 1; }))
        << "step " << dialog.TestStep();
    EXPECT_TRUE(dialog.windowTitle().endsWith("(Soak)")) << dialog.windowTitle().toStdString();
    StopFeeding();
    ExitRunningTest(dialog);
}

// The gases OK took on the set-up are the cart's cylinders: they stay its
// choice through exit and restart, also left at today's defaults.
TEST_F(KTRTesterModeTest, GasesConfirmedOnTheOxygenSetUpStayChoicesAtTheirDefaults)
{
    CKTRTesterDlg& dialog = StartOxygenTest(2, 0, 0);
    ASSERT_FALSE(HasFailure());
    StopFeeding();
    ExitRunningTest(dialog);
    KTRTesterRegistry restarted;
    restarted.Load(2);
    restarted.Store();
    for (const char* name : {"SoakO2Pct", "RefO2Pct", "CalO2Pct"})
        EXPECT_TRUE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\KTRTester\\O2Test", name)) << name;
}

// Cycles of the same minute each keep their own response trace, and a trace
// that cannot be written is said beside the results.
TEST_F(KTRTesterModeTest, EveryOxygenCycleKeepsItsOwnResponseTraceAndOneNotWrittenIsSaid)
{
    CKTRTesterDlg& dialog = StartOxygenTest(1, 1, 0);
    ASSERT_FALSE(HasFailure());
    const std::string results = OxygenLog() + "/S1_Results.txt";
    // The header and three cycles' results, each written after its trace.
    ASSERT_TRUE(WaitFor([&] { return Lines(QVXReadWholeFile(results)).size() >= 4; }));
    const size_t cycles = Lines(QVXReadWholeFile(results)).size() - 1;
    const QStringList traces =
        QDir(QString::fromStdString(OxygenLog())).entryList({"*_Resp*.txt"}, QDir::Files);
    EXPECT_EQ(size_t(traces.size()), cycles) << traces.join(",").toStdString();
    for (const QString& trace : traces)
        EXPECT_EQ(QVXReadWholeFile(OxygenLog() + "/" + trace.toStdString()).rfind("<KTRTester Graph ", 0), 0u)
            << trace.toStdString();
    StopFeeding();
    ExitRunningTest(dialog);
    m_app.reset();

    // A log folder under a plain file: nothing can be written there.
    const std::string plain = m_folder.File("plain");
    QVXWriteWholeFile(plain, "x");
    CKTRTesterDlg& failing = StartOxygenTest(1, 1, 0, plain + "/o2");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WaitFor([&] { return failing.StatusWindow() != nullptr; }));
    const std::string shown = failing.StatusWindow()->Text().toStdString();
    EXPECT_EQ(shown.rfind(CKTRTesterDlg::ResultsNotWrittenText, 0), 0u) << shown;
    EXPECT_NE(shown.find(std::string("\n") + CKTRTesterDlg::TraceNotWrittenText + ": " + plain + "/o2/"),
              std::string::npos)
        << shown;
    StopFeeding();
    ExitRunningTest(failing);
}

TEST_F(KTRTesterModeTest, RetryAfterACommunicationErrorReconnectsTheTestsFixtureNotTheSettingsAnalyzer)
{
    CKTRTesterDlg& dialog = StartOxygenTest(600, 0, 0);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(dialog.Boss().GetDeviceHwType(0), 39);
    StopFeeding();

    QVXMessageBoxAnswers answers;
    answers.AnswerNext(QMessageBox::Retry);
    dialog.OnTesterMessage(quint32(KTRTesterMessage::Status), QVXKTRTesterTestController::StatusNoConnection,
                           1);
    EXPECT_TRUE(answers.Shown("Errore di comunicazione Hardware."));
    ASSERT_NE(dialog.Boss().GetDevice(0), nullptr);
    EXPECT_EQ(dialog.Boss().GetDeviceHwType(0), 39);
    answers.AnswerNext(QMessageBox::Yes);
    Click(dialog, 1068);
}

TEST_F(KTRTesterModeTest, OfflineAfterTheOptionsTheWindowIsLaidOutWithoutTheDevicePanels)
{
    CKTRTesterDlg& dialog = StartProgram(0);
    const int onlineTop = dialog.Graph().geometry().top();
    StopFeeding();
    // No hardware chosen in the options: what their connection does for
    // type 0.
    QVXWhenOpened<QVXTesterOptionsDlg> options(
        [&](QVXTesterOptionsDlg& optionsDialog)
        {
            dialog.Settings().nHardwareType = 0;
            ASSERT_FALSE(m_app->ConnectHardware(HARDWARE_TYPE(0), HARDWARE_COM_PORT(0), dialog.Boss()));
            ClickOk(optionsDialog);
        });
    // Whatever was recorded before the feed stopped is given up.
    QVXMessageBoxAnswers answers;
    answers.AnswerNext(QMessageBox::Yes);
    Click(dialog, 1038);
    ASSERT_EQ(options.Handled(), 1);
    ASSERT_EQ(dialog.Boss().GetDevice(0), nullptr);
    int panelsBottom = 0;
    for (int templateId : CKTRTesterDlg::PanelTemplates)
        if (const QVXTesterPanel* panel = dialog.Panel(templateId); panel != nullptr && !panel->isHidden())
            panelsBottom = std::max(panelsBottom, panel->geometry().bottom() + 1);
    // The chart starts under the panels still shown, not under the online rows.
    EXPECT_EQ(dialog.Graph().geometry().top(), panelsBottom + 5);
    EXPECT_LT(dialog.Graph().geometry().top(), onlineTop);
    Click(dialog, 1068);
}
