// The bench tester on the simulated analyzer (a pseudo-terminal read by the
// real I/O manager), driven as an operator drives it: record, stop, zero the
// flow, save the session, open it again, print it.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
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
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXIOMan.h"
#include "QVXTestFolder.h"
#include "QVXVKTR.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
constexpr int SimulatedType = 21;
constexpr int StepLimitMs = 60000;
constexpr int PacketsPerBatch = 4;
constexpr int FramesAhead = 50;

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

    CKTRTesterDlg& StartProgram()
    {
        CKTRTesterApp::Options options;
        options.simulatedAnalyzerPath = m_simulator->GetPortPath();
        options.simulatedAnalyzerType = SimulatedType;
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
        QVXIOMan* manager = boss.GetDevice(0) != nullptr ? boss.GetDevice(0)->GetIOMan() : nullptr;
        m_feeding = true;
        m_feeder = std::thread(
            [this, &boss, manager]
            {
                while (m_feeding && manager != nullptr)
                {
                    if (boss.IsSampling() && m_simulator->IsStreaming() &&
                        manager->GetPendingCount() < FramesAhead)
                        m_simulator->EmitPackets(PacketsPerBatch);
                    std::this_thread::yield();
                }
            });
    }
    void StopFeeding()
    {
        m_feeding = false;
        if (m_feeder.joinable())
            m_feeder.join();
    }

    QVXFreshSettings m_fresh;
    QVXTestFolder m_folder;
    std::unique_ptr<QVXAnalyzerSimulator> m_simulator;
    std::unique_ptr<CKTRTesterApp> m_app;
    std::atomic<bool> m_feeding{false};
    std::thread m_feeder;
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
