// The bench tester on the simulated analyzer (a pseudo-terminal read by the
// real I/O manager), driven as an operator drives it: record, stop, zero the
// flow, save the session, open it again, print it; and the two scripted
// tests on their fixtures.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "KTRTesterCalculations.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXSerialNumberDlg.h"
#include "QVXPaths.h"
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

#include <chrono>
#include <functional>

namespace
{
constexpr int SimulatedType = 21;
constexpr int StepLimitMs = 60000;

bool WaitFor(const std::function<bool()>& condition)
{
    return QVXWaitFor(condition, StepLimitMs);
}

// Chooses a file in the file dialog that opens next.
void ChooseFileInNextDialog(const QString& path)
{
    QTimer::singleShot(0,
                       [path]
                       {
                           auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           dialog->selectFile(path);
                           QMetaObject::invokeMethod(dialog, "accept");
                       });
}

// Handles the next modal dialog of its kind once it is open: the test
// steps open theirs from inside the program's own event handlers.
template <typename Dialog> class WhenOpened
{
public:
    explicit WhenOpened(std::function<void(Dialog&)> handle) : m_handle(std::move(handle))
    {
        QObject::connect(&m_poll, &QTimer::timeout,
                         [this]
                         {
                             auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                             if (dialog == nullptr || !dialog->isVisible())
                                 return;
                             m_poll.stop();
                             ++m_handled;
                             m_handle(*dialog);
                         });
        m_poll.start(5);
    }
    // Handles the next one too.
    void Again() { m_poll.start(5); }
    int Handled() const { return m_handled; }

private:
    std::function<void(Dialog&)> m_handle;
    QTimer m_poll;
    int m_handled = 0;
};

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

// Keeps a copy of a printed report where the run's reports are looked at.
void KeepReport(const QString& path, const std::string& name)
{
    const char* folder = std::getenv("QVX_REPORTS_DIR");
    if (folder == nullptr || *folder == '\0' || path.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QString::fromUtf8(folder) + "/" + QString::fromStdString(name);
    QFile::remove(target);
    QFile::copy(path, target);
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

class KTRTesterProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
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

    void StartFeeding(QVXVKTRBoss& boss)
    {
        m_feeder = std::make_unique<QVXAnalyzerFeeder>(*m_simulator, boss);
        // The transducer fixture zeroes by sampling on its own, without the
        // hardware manager.
        m_feeder->FeedWhileDeviceSamples(m_feedDeviceSampling);
        m_feeder->PauseAfterBatch(m_feedPause);
        m_feeder->Start();
    }
    void StopFeeding() { m_feeder.reset(); }

    QVXFreshSettings m_fresh;
    QVXTestFolder m_folder;
    std::unique_ptr<QVXAnalyzerSimulator> m_simulator;
    std::unique_ptr<CKTRTesterApp> m_app;
    // A pause after each batch keeps a scripted test's phases long enough
    // to be seen between two looks.
    std::chrono::microseconds m_feedPause{0};
    // Feeds while the instrument samples by itself too.
    bool m_feedDeviceSampling = false;
    std::unique_ptr<QVXAnalyzerFeeder> m_feeder;
};
} // namespace

TEST_F(KTRTesterProgramTest, RecordSaveReopenAndPrintASessionOnTheSimulatedAnalyzer)
{
    CKTRTesterDlg& dialog = StartProgram();
    ASSERT_NE(dialog.Controller(), nullptr);
    EXPECT_TRUE(dialog.IsRecording());
    EXPECT_EQ(dialog.ChannelList(), (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_O2V, CHAN_CO2V, CHAN_Flow}));

    // Samples arrive in the table and on the chart.
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 300; }));
    EXPECT_TRUE(dialog.windowTitle().startsWith("KTRTester [")) << dialog.windowTitle().toStdString();
    EXPECT_EQ(dialog.Graph().TraceCount(0), 2);
    EXPECT_EQ(dialog.Graph().TraceCount(1), 1);
    EXPECT_GT(dialog.Graph().LiveCanvas().Segments(), 0);
    EXPECT_EQ(dialog.Button(1044)->text(), "Interrompi");
    QVXSaveScreen(dialog, "ktrtester-recording");
    for (int templateId : CKTRTesterDlg::PanelTemplates)
        if (QVXTesterPanel* panel = dialog.Panel(templateId); panel != nullptr && panel->isVisible())
            QVXSaveScreen(*panel, "ktrtester-panel-" + std::to_string(templateId));

    // A switch clicked on a panel is switched by the controller and comes
    // back checked.
    QVXTesterPanel* gas = dialog.Panel(138);
    ASSERT_NE(gas, nullptr);
    ASSERT_TRUE(gas->isVisible());
    auto* reference = qobject_cast<QPushButton*>(gas->ControlById(1106));
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(reference->isVisible());
    QTest::mouseClick(reference, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dialog.Boss().GetSwitchState(IOSW_CPXRefGas); }));
    ASSERT_TRUE(WaitFor([&] { return reference->isChecked(); }));

    // Options: a third channel on the left axis. The instrument is attached
    // anew, so the simulated line is fed again afterwards.
    StopFeeding();
    QTimer::singleShot(0,
                       []
                       {
                           auto* options =
                               qobject_cast<QVXTesterOptionsDlg*>(QApplication::activeModalWidget());
                           ASSERT_NE(options, nullptr);
                           QComboBox* slot = options->GraphPanel().Combo(2);
                           ASSERT_GE(slot->findData(int(CHAN_FlowV)), 0);
                           slot->setCurrentIndex(slot->findData(int(CHAN_FlowV)));
                           EXPECT_LE(options->SampleRate().maximum(), 400);
                           QVXSaveScreen(*options, "ktrtester-options");
                           QTest::mouseClick(options->findChild<QPushButton*>("1"), Qt::LeftButton);
                       });
    Click(dialog, 1038);
    StartFeeding(dialog.Boss());
    EXPECT_EQ(dialog.ChannelList(),
              (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_O2V, CHAN_CO2V, CHAN_FlowV, CHAN_Flow}));
    EXPECT_EQ(dialog.Settings().InputChanSettings[2].channel, CHAN_FlowV);
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
    EXPECT_EQ(dialog.Graph().TraceCount(0), 3);

    // Stop: the recording stays in the table and may be saved.
    Click(dialog, 1044);
    EXPECT_FALSE(dialog.IsRecording());
    ASSERT_TRUE(WaitFor([&] { return dialog.Button(1051)->isEnabled(); }));
    // Rows already on their way from the acquisition thread still arrive
    // after the stop: count once the table has not grown for a while.
    int rows = -1;
    auto lastChange = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const int now = dialog.Table().GetColumnLength(0);
            if (now != rows)
            {
                rows = now;
                lastChange = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(300);
        }));
    ASSERT_GT(rows, 0);
    const std::string path = m_folder.File("session.txt");
    ChooseFileInNextDialog(QString::fromStdString(path));
    Click(dialog, 1051);
    const std::string saved = QVXReadWholeFile(path);
    ASSERT_EQ(saved.rfind("<KTRTester Graph 1.00 ", 0), 0u) << saved.substr(0, 80);
    EXPECT_NE(saved.find("<KTRTester Table End>"), std::string::npos);

    // Open it again: a read-only view of the same rows.
    ChooseFileInNextDialog(QString::fromStdString(path));
    Click(dialog, 1045);
    EXPECT_EQ(dialog.SessionPath().toStdString(), path);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "KTRTester " + path);
    EXPECT_EQ(dialog.Table().GetColumnLength(0), rows);
    EXPECT_EQ(dialog.Button(1045)->text(), "Chiudi\nFile");
    EXPECT_FALSE(dialog.Button(1051)->isEnabled());
    EXPECT_FALSE(dialog.Button(1044)->isEnabled());
    QVXSaveScreen(dialog, "ktrtester-session");

    // Dragging the time bar's thumb draws only the axes until it is let go.
    QVXTesterGraph& graph = dialog.Graph();
    QScrollBar* timeBar = graph.TimeBar();
    ASSERT_GT(graph.Chart().GetData(1)->GetNumPoints(0), 0);
    timeBar->setSliderDown(true);
    timeBar->setSliderPosition(timeBar->minimum());
    timeBar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(graph.Chart().GetData(1)->GetNumPoints(0), 0);
    timeBar->setSliderDown(false);
    EXPECT_GT(graph.Chart().GetData(1)->GetNumPoints(0), 0);

    // Print it to a PDF.
    Click(dialog, 1052);
    const std::string pdf = QVXReadWholeFile(dialog.LastPrint().toStdString());
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);

    // A damaged file is refused with its reason and leaves the view alone.
    Click(dialog, 1045); // close the session
    EXPECT_TRUE(dialog.SessionPath().isEmpty());
    const std::string damaged = m_folder.File("damaged.txt");
    QVXWriteWholeFile(damaged, "<KTRTester Table 1.00  5,2,0,12,5,t,1,12,5,f>\n Tempo,A\n 00:00.000,1\n");
    ChooseFileInNextDialog(QString::fromStdString(damaged));
    Click(dialog, 1045);
    EXPECT_TRUE(dialog.SessionPath().isEmpty());
    ASSERT_NE(dialog.StatusWindow(), nullptr);
    EXPECT_EQ(dialog.StatusWindow()->Text().toStdString(),
              "Errore di caricamento file:\nThe table ends after 1 of its 5 rows.");
    EXPECT_EQ(dialog.StatusWindow()->Background(), CKTRTesterDlg::Red);

    StopFeeding();
    Click(dialog, 1068);
    EXPECT_EQ(dialog.Controller(), nullptr);
    EXPECT_EQ(dialog.Boss().GetDevice(0), nullptr);
}

TEST_F(KTRTesterProgramTest, LowFlowTestRunsFromSerialNumbersToReportsOnTheTransducerFixture)
{
    constexpr int FixtureType = 36;
    const std::string logFolder = m_folder.File("lowflow");
    StoreTestRecord("Pelkest\\Dresser", {{"WarmupMinutes", 1}, {"TestMinutes", 1}, {"ZeroFlowMinutes", 1}},
                    logFolder);
    UseSimulator(QVXAnalyzerSimulator::ForHardwareType(FixtureType));
    m_feedDeviceSampling = true;

    // Transducers only at positions 2 and 5; the second serial has a
    // character that may not stand in a file name.
    WhenOpened<QVXSerialNumberDlg> serials(
        [](QVXSerialNumberDlg& serialDialog)
        {
            QComboBox& type = serialDialog.TransducerCombo();
            type.setCurrentIndex(type.findData(0));
            SetCell(serialDialog.SerialGrid(), 1, 0, " T-200 ");
            SetCell(serialDialog.SerialGrid(), 4, 0, "T/500");
            QVXSaveScreen(serialDialog, "ktrtester-lowflow-serials");
            ClickOk(serialDialog);
        });
    CKTRTesterDlg& dialog = StartProgram(1);
    ASSERT_EQ(serials.Handled(), 1);
    EXPECT_EQ(dialog.TestStep(), 1);
    EXPECT_EQ(dialog.Boss().GetDevSpecInt(0, 2700), 0);
    EXPECT_EQ(dialog.SerialNumbers(), (std::vector<std::string>{"", "T-200", "", "", "T/500", "", "", ""}));
    EXPECT_EQ(dialog.ChannelList(),
              (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_LoFlow2ZeroV, CHAN_Volume2,
                                       CHANNEL_ID(CHAN_LoFlow2ZeroV + 3), CHANNEL_ID(CHAN_Volume2 + 3)}));
    // Warm-up: the flows on the left axis, the volumes without pens, and
    // the right axis's controls hidden.
    EXPECT_EQ(dialog.Graph().TraceCount(0), 2);
    EXPECT_EQ(dialog.Graph().TraceCount(1), 0);
    EXPECT_TRUE(dialog.Graph().LockBox()->isHidden());
    EXPECT_EQ(dialog.Button(1044)->text(), "Interrompi");
    EXPECT_FALSE(dialog.Button(1038)->isVisible());
    ASSERT_TRUE(WaitFor([&] { return dialog.Boss().GetSwitchState(IOSW_FlowTransPwr); }));
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
    QVXSaveScreen(dialog, "ktrtester-lowflow-warmup");

    // The warm-up's samples done, the flow is zeroed and the test run
    // starts with the volumes on the right axis.
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; })) << dialog.TestStep();
    EXPECT_EQ(dialog.Graph().TraceCount(0), 2);
    EXPECT_EQ(dialog.Graph().TraceCount(1), 2);
    EXPECT_FALSE(dialog.Graph().LockBox()->isHidden());
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
    QVXSaveScreen(dialog, "ktrtester-lowflow-run");

    // The run's samples done: the results table, rows 2 and 5.
    WhenOpened<QVXLowFlowResultsDlg> results(
        [](QVXLowFlowResultsDlg& resultsDialog)
        {
            EXPECT_TRUE(resultsDialog.Results().GetRow(1).serial.empty());
            EXPECT_EQ(resultsDialog.Results().GetRow(2).serial, "T-200");
            EXPECT_EQ(resultsDialog.Results().GetRow(5).serial, "T/500");
            EXPECT_EQ(resultsDialog.Grid().item(1, 0)->text(), "T-200");
            EXPECT_EQ(resultsDialog.Grid().item(0, 0)->text(), " ");
            QVXSaveScreen(resultsDialog, "ktrtester-lowflow-results");
            ClickOk(resultsDialog);
        });
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 5; })) << dialog.TestStep();
    EXPECT_EQ(results.Handled(), 1);
    EXPECT_FALSE(dialog.IsRecording());
    EXPECT_EQ(dialog.Button(1044)->text(), "Avvio");

    // One report per transducer, the typed serial made safe for a file name.
    const QStringList reports = QDir(QString::fromStdString(logFolder)).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 2) << reports.join(",").toStdString();
    EXPECT_TRUE(reports[0].startsWith("T-200_")) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].startsWith("T_500_")) << reports[1].toStdString();
    const std::vector<std::string> lines =
        Lines(QVXReadWholeFile(logFolder + "/" + reports[0].toStdString()));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Numero di serie  T-200");
    EXPECT_EQ(lines[4], "Minuti ZeroFluss 1");

    // The run's table is saved, opened again and printed.
    StopFeeding();
    ASSERT_TRUE(dialog.Button(1051)->isEnabled());
    const int rows = dialog.Table().GetColumnLength(0);
    const std::string path = m_folder.File("lowflow.txt");
    ChooseFileInNextDialog(QString::fromStdString(path));
    Click(dialog, 1051);
    ChooseFileInNextDialog(QString::fromStdString(path));
    Click(dialog, 1045);
    EXPECT_EQ(dialog.SessionPath().toStdString(), path);
    EXPECT_EQ(dialog.Table().GetColumnLength(0), rows);
    Click(dialog, 1052);
    EXPECT_EQ(QVXReadWholeFile(dialog.LastPrint().toStdString()).rfind("%PDF", 0), 0u);
    KeepReport(dialog.LastPrint(), "ktrtester-lowflow.pdf");

    // Start again: a new test opens with the serial numbers.
    Click(dialog, 1045);
    WhenOpened<QVXSerialNumberDlg> again([](QVXSerialNumberDlg& serialDialog) { serialDialog.reject(); });
    Click(dialog, 1044);
    EXPECT_EQ(again.Handled(), 1);
    Click(dialog, 1068);
}

TEST_F(KTRTesterProgramTest, OxygenTestSoaksRespondsAndCoolsDownOnTheSensorFixture)
{
    constexpr int FixtureType = 39;
    const std::string logFolder = m_folder.File("o2");
    StoreTestRecord("O2Test", {{"SoakSeconds", 4}, {"RespFlushSeconds", 8}, {"CoolDownSeconds", 2}},
                    logFolder);
    QVXAnalyzerSimulator::Config fixture = QVXAnalyzerSimulator::ForHardwareType(FixtureType);
    fixture.gasBox.lagSeconds = 0.3;
    UseSimulator(fixture);
    m_feedPause = std::chrono::microseconds(1000);

    WhenOpened<QVXOxygenTestSetupDlg> setup(
        [](QVXOxygenTestSetupDlg& setupDialog)
        {
            EXPECT_EQ(setupDialog.GasGrid().item(1, 0)->text(), "21.00");
            SetCell(setupDialog.GasGrid(), 0, 0, "16");
            SetCell(setupDialog.GasGrid(), 2, 0, "12");
            SetCell(setupDialog.SerialGrid(), 0, 0, "S1");
            SetCell(setupDialog.SerialGrid(), 2, 0, "S3");
            QVXSaveScreen(setupDialog, "ktrtester-o2-setup");
            ClickOk(setupDialog);
        });
    CKTRTesterDlg& dialog = StartProgram(2);
    ASSERT_EQ(setup.Handled(), 1);
    EXPECT_EQ(dialog.TestStep(), 1);
    EXPECT_EQ(dialog.ChannelList(),
              (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_O2V, CHANNEL_ID(CHAN_O2V2 + 1)}));
    EXPECT_EQ(dialog.Settings().O2TestSettings.SoakO2Pct, 16.0);
    EXPECT_TRUE(dialog.windowTitle().endsWith("(Soak)")) << dialog.windowTitle().toStdString();
    ASSERT_TRUE(WaitFor([&] { return dialog.Boss().GetSwitchState(IOSW_O2Heater); }));

    // The response phase starts at time 0 with the reference gas.
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 2; }));
    EXPECT_TRUE(dialog.windowTitle().endsWith("(Risposta Misura)")) << dialog.windowTitle().toStdString();
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) > 0; }));
    EXPECT_LT(dialog.Table().GetColumn(0)->GetValue(0), 0.05);
    ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 400; }));
    QVXSaveScreen(dialog, "ktrtester-o2-response");

    // Cool-down: the response is saved and one line per sensor written.
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; }));
    EXPECT_TRUE(dialog.windowTitle().endsWith("(Cool Down)")) << dialog.windowTitle().toStdString();
    const QStringList responses =
        QDir(QString::fromStdString(logFolder)).entryList({"*_Resp.txt"}, QDir::Files);
    ASSERT_EQ(responses.size(), 1);
    const std::vector<std::string> sensor1 = Lines(QVXReadWholeFile(logFolder + "/S1_Results.txt"));
    ASSERT_EQ(sensor1.size(), 2u);
    EXPECT_EQ(sensor1[0] + "\n", KTRTesterCalculations::OxygenResultsHeader);
    EXPECT_NE(sensor1[1].find(", 16.00, 21.00, 12.00,     4,      8,       2,"), std::string::npos)
        << sensor1[1];
    // Sensor 1 saw the reference gas (2.1 V) step to the calibration gas
    // (1.2 V) and back through the sample line's lag of 0.3 s. The soak
    // began on the room's air before the soak gas reached the sensor. Each
    // step's start level is the mean of its first quarter second, which
    // the gas may already have left: at most 0.9 V x 1.2 x (1 - exp(-0.25
    // / 0.3)) from the old level.
    double soakV = 0, refV = 0, calV = 0, refV2 = 0, resp1 = 0, resp2 = 0;
    ASSERT_EQ(std::sscanf(sensor1[1].c_str() + 16, ",%*f,%*f,%*f,%*d,%*d,%*d,%lf,%lf,%lf,%lf,%lf,%lf", &soakV,
                          &refV, &calV, &refV2, &resp1, &resp2),
              6)
        << sensor1[1];
    EXPECT_GT(soakV, 1.55) << sensor1[1];
    EXPECT_LT(soakV, 2.1) << sensor1[1];
    EXPECT_GT(refV, 1.75) << sensor1[1];
    EXPECT_LT(refV, 2.11) << sensor1[1];
    EXPECT_GT(calV, 1.19) << sensor1[1];
    EXPECT_LT(calV, 1.55) << sensor1[1];
    EXPECT_NEAR(refV2, 2.1, 0.02) << sensor1[1];
    // 2 % to 90 % of a first-order step of 0.3 s: 0.3 x ln(0.98 / 0.1).
    EXPECT_NEAR(resp1, 0.68, 0.1) << sensor1[1];
    EXPECT_NEAR(resp2, 0.68, 0.1) << sensor1[1];
    EXPECT_EQ(Lines(QVXReadWholeFile(logFolder + "/S3_Results.txt")).size(), 2u);

    // The run ends and the same sensors soak again.
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 1 && dialog.Table().GetColumnLength(0) > 0; }));
    ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; }));
    EXPECT_EQ(Lines(QVXReadWholeFile(logFolder + "/S1_Results.txt")).size(), 3u);

    // Sample starts a new test from its set-up; the cancelled set-up keeps
    // the sensors.
    WhenOpened<QVXOxygenTestSetupDlg> again([](QVXOxygenTestSetupDlg& setupDialog) { setupDialog.reject(); });
    Click(dialog, 1044);
    EXPECT_EQ(again.Handled(), 1);
    EXPECT_EQ(dialog.TestStep(), 1);
    StopFeeding();
    Click(dialog, 1068);
}

TEST_F(KTRTesterProgramTest, RawModeDrivesTheInstrumentsOwnOutputs)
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

    // A rate above 400 Hz chosen in the options is kept as 400.
    QTimer::singleShot(0,
                       []
                       {
                           auto* options =
                               qobject_cast<QVXTesterOptionsDlg*>(QApplication::activeModalWidget());
                           ASSERT_NE(options, nullptr);
                           // Raw inputs only, no breath grid, and the
                           // instrument's own rate as the limit.
                           QComboBox* slot = options->GraphPanel().Combo(0);
                           ASSERT_GT(slot->count(), 1);
                           for (int item = 0; item < slot->count(); ++item)
                           {
                               const int channel = slot->itemData(item).toInt();
                               EXPECT_TRUE(channel == 0 || (channel & 0x4000) != 0) << channel;
                           }
                           EXPECT_FALSE(options->findChild<QWidget*>("1047")->isEnabled());
                           EXPECT_EQ(options->SampleRate().minimum(), 20);
                           EXPECT_EQ(options->SampleRate().maximum(), 200);
                           options->SampleRate().setMaximum(1000);
                           options->SampleRate().setValue(500);
                           QTest::mouseClick(options->findChild<QPushButton*>("1"), Qt::LeftButton);
                       });
    Click(dialog, 1038);
    EXPECT_EQ(dialog.Settings().nSampleRate, 400);
    Click(dialog, 1068);
}

TEST_F(KTRTesterProgramTest, OxygenTestWithoutFlushGoesFromSoakToCoolDown)
{
    const std::string logFolder = m_folder.File("o2");
    StoreTestRecord("O2Test", {{"SoakSeconds", 2}, {"RespFlushSeconds", 0}, {"CoolDownSeconds", 2}},
                    logFolder);
    UseSimulator(QVXAnalyzerSimulator::ForHardwareType(39));
    m_feedPause = std::chrono::microseconds(1000);
    WhenOpened<QVXOxygenTestSetupDlg> setup(
        [](QVXOxygenTestSetupDlg& setupDialog)
        {
            SetCell(setupDialog.SerialGrid(), 0, 0, "S1");
            ClickOk(setupDialog);
        });
    CKTRTesterDlg& dialog = StartProgram(2);
    ASSERT_EQ(setup.Handled(), 1);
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
    Click(dialog, 1068);
}
