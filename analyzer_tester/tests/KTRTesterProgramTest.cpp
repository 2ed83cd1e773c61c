// The bench tester as an operator runs it from the README: the program
// started as its main starts it (message boxes are real windows, answered by
// clicking), from an empty data home, on the simulated cart started with the
// README's options.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "KTRTesterCalculations.h"
#include "QVXGraphChannelPanel.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXStatusWindow.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXSerialNumberDlg.h"
#include "QVXTesterGraph.h"
#include "QVXTesterOptionsDlg.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKHWSelDlg.h"
#include "QVXVTKHardwarePnl.h"

#include "QVXChooseFile.h"
#include "QVXDialogProgramRun.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXPlatformNotStored.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXFirstProgramOnCart.h"
#include "QVXSimulatedCart.h"
#pragma pop_macro("signals")
#include "QVXDKTRIOMan.h"
#include "QVXHwSetupSettings.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int STEP_LIMIT_MS = 120000;

bool WaitFor(const std::function<bool()>& condition, int limitMs = STEP_LIMIT_MS)
{
    return QVXWaitFor(condition, limitMs);
}

void Click(CKTRTesterDlg& dialog, int buttonId)
{
    QPushButton* button = dialog.Button(buttonId);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << buttonId;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClickOk(QDialog& dialog)
{
    QPushButton* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// A cell of a grid filled as the user's typing fills it.
void TypeCell(QTableWidget& grid, int row, int column, const QString& text)
{
    grid.setCurrentCell(row, column);
    grid.setItem(row, column, new QTableWidgetItem(text));
}

// The file chosen in the file dialog, which is accepted. The dialog opens in
// the data home.
void ChooseFile(QFileDialog& dialog, const QString& path)
{
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(),
              QDir(QString::fromStdString(QVXDataHome())).absolutePath().toStdString());
    EXPECT_TRUE(QVXChooseFile(dialog, path));
}

class KTRTesterProgramTest : public ::testing::Test
{
protected:
    int Run(const std::vector<std::string>& arguments, const std::function<void(CKTRTesterDlg&)>& drive)
    {
        return QVXRunDialogProgram<CKTRTesterApp, CKTRTesterDlg>(arguments, "KTRTester", drive);
    }

    // The application first: the answers watch its windows.
    const bool application = []
    {
        QVXEnsureApplication();
        return true;
    }();
    QVXFreshSettings fresh;
    QVXTestFolder folder;
    QVXMessageBoxAnswers answers;
};
} // namespace

// `QVXAnalyzerSim --type 21`, `KTRTester --simulated-analyzer <path>`: the
// general tester records at once with the analyzer's channels on its chart;
// Opzioni lists the simulated type and the tester stays online; Esempio
// stops; Salva, Apri and Stampa save, reopen and print the session.
TEST_F(KTRTesterProgramTest, TheGeneralTesterRecordsTheSimulatedAnalyzerAndSavesReopensAndPrintsTheSession)
{
    QVXSimulatedCart cart({21});
    ASSERT_TRUE(cart.IsReady());
    const std::string path = folder.File("session.txt");
    const int status = Run(
        {"--simulated-analyzer", cart.AnalyzerPath()},
        [&](CKTRTesterDlg& dialog)
        {
            dialog.resize(1100, 760);
            ASSERT_NE(dialog.Controller(), nullptr);
            EXPECT_TRUE(dialog.IsRecording());
            EXPECT_EQ(dialog.ChannelList(),
                      (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_Flow, CHAN_Volume, CHAN_O2V, CHAN_CO2V}));
            ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 300; }));
            EXPECT_EQ(dialog.windowTitle().toStdString().rfind("KTRTester [", 0), 0u)
                << dialog.windowTitle().toStdString();
            EXPECT_EQ(dialog.Graph().TraceCount(0), 2);
            EXPECT_EQ(dialog.Graph().TraceCount(1), 2);
            QVXSaveScreen(dialog, "ktrtester-recording");

            // Opzioni: the hardware selection offers the simulated type;
            // OK keeps the tester on the analyzer.
            QVXWhenOpened<QVXVTKHWSelDlg> hardware(
                [](QVXVTKHWSelDlg& select)
                {
                    QVXVTKComboBox& types = *select.Panel()->TypeList();
                    EXPECT_EQ(types.currentText().toStdString(), "VKTR Series 21");
                    EXPECT_EQ(types.currentData().toInt(), 21);
                    QVXSaveScreen(select, "ktrtester-hardware-selection");
                    select.accept();
                });
            QVXWhenOpened<QVXTesterOptionsDlg> options(
                [](QVXTesterOptionsDlg& shown)
                {
                    QTest::mouseClick(shown.findChild<QPushButton*>("1163"), Qt::LeftButton);
                    EXPECT_GE(shown.GraphPanel().Combo(0)->findData(int(CHAN_Flow)), 0);
                    QVXSaveScreen(shown, "ktrtester-options");
                    ClickOk(shown);
                });
            // The recording so far is not saved: given up, after the question.
            answers.AnswerNext(QMessageBox::Yes);
            Click(dialog, 1038);
            EXPECT_EQ(answers.Texts(), std::vector<std::string>{CKTRTesterDlg::DiscardQuestion});
            answers.Clear();
            EXPECT_EQ(options.Handled(), 1);
            EXPECT_EQ(hardware.Handled(), 1);
            ASSERT_NE(dialog.Controller(), nullptr);
            EXPECT_FALSE(dialog.windowTitle().contains("Offline")) << dialog.windowTitle().toStdString();
            ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));

            // Esempio stops; the recording may be saved.
            Click(dialog, 1044);
            EXPECT_FALSE(dialog.IsRecording());
            ASSERT_TRUE(WaitFor([&] { return dialog.Button(1051)->isEnabled(); }));
            QVXWhenOpened<QFileDialog> save([&](QFileDialog& chooser)
                                            { ChooseFile(chooser, QString::fromStdString(path)); });
            Click(dialog, 1051);
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(path)); }));
            const std::string saved = QVXReadWholeFile(path);
            EXPECT_EQ(saved.rfind("<KTRTester Graph 1.00 ", 0), 0u) << saved.substr(0, 80);
            EXPECT_NE(saved.find("<KTRTester Table End>"), std::string::npos);

            // Apri: the session again, read only.
            QVXWhenOpened<QFileDialog> open([&](QFileDialog& chooser)
                                            { ChooseFile(chooser, QString::fromStdString(path)); });
            Click(dialog, 1045);
            ASSERT_TRUE(WaitFor([&] { return !dialog.SessionPath().isEmpty(); }));
            EXPECT_EQ(dialog.windowTitle().toStdString(), "KTRTester " + path);
            EXPECT_EQ(dialog.Button(1045)->text(), "Chiudi\nFile");
            EXPECT_GT(dialog.Table().GetColumnLength(0), 0);
            QVXSaveScreen(dialog, "ktrtester-session");

            // Stampa: a PDF in the data home's report folder, its owner's
            // alone as the reports beside it, and a word where it went.
            Click(dialog, 1052);
            EXPECT_EQ(dialog.LastPrint().toStdString().rfind(QVXDataHome() + "PDF Report/KTRTester ", 0), 0u)
                << dialog.LastPrint().toStdString();
            EXPECT_EQ(QVXReadWholeFile(dialog.LastPrint().toStdString()).rfind("%PDF", 0), 0u);
            struct stat printed = {};
            EXPECT_EQ(::stat(dialog.LastPrint().toStdString().c_str(), &printed), 0);
            EXPECT_EQ(printed.st_mode & 0777, 0600u);
            ASSERT_NE(dialog.StatusWindow(), nullptr);
            EXPECT_EQ(dialog.StatusWindow()->Text(), "PDF salvato in:\n" + dialog.LastPrint());
            QVXSaveScreen(*dialog.StatusWindow(), "ktrtester-printed");
            Click(dialog, 1068);
        });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(answers.Texts().empty());
    QVXExpectPlatformNotStored(CKTRTesterApp::SimulatedAnalyzerComPort);
}

// `QVXAnalyzerSim --type 36`, `KTRTester /MODE1 --simulated-analyzer
// <path>`: the low-flow transducer test from the serial numbers through the
// warm-up, the zero and the run to its results and report files.
TEST_F(KTRTesterProgramTest, TheLowFlowTestRunsFromTheSerialNumbersToItsResultsAndReportFiles)
{
    // The Dresser transducer's ten minutes of warm-up and twenty-five of
    // run, played forty times as fast.
    QVXSimulatedCart cart({36, QVXAnalyzerScenario::Kind::TidalBreathing, false, 40.0});
    ASSERT_TRUE(cart.IsReady());
    const std::string logFolder = QVXDataHome() + "DresserPelkResults";
    QVXWhenOpened<QVXSerialNumberDlg> serials(
        [](QVXSerialNumberDlg& serialDialog)
        {
            QComboBox& type = serialDialog.TransducerCombo();
            EXPECT_EQ(type.currentData().toInt(), 0);
            TypeCell(serialDialog.SerialGrid(), 1, 0, "T-200");
            TypeCell(serialDialog.SerialGrid(), 4, 0, "T/500");
            QVXSaveScreen(serialDialog, "ktrtester-lowflow-serials");
            ClickOk(serialDialog);
        });
    QVXWhenOpened<QVXLowFlowResultsDlg> results(
        [](QVXLowFlowResultsDlg& resultsDialog)
        {
            EXPECT_EQ(resultsDialog.Results().GetRow(2).serial, "T-200");
            EXPECT_EQ(resultsDialog.Results().GetRow(5).serial, "T/500");
            // The fixture's transducers are quiet and steady, not silent:
            // noise and drift are measured, within their limits.
            double largestDrift = 0.0;
            for (int row : {2, 5})
            {
                const QVXLowFlowResults::Row& result = resultsDialog.Results().GetRow(row);
                EXPECT_GT(result.noise, 0.0003) << row;
                EXPECT_FALSE(result.noiseOverLimit) << row << " " << result.noise;
                EXPECT_FALSE(result.driftOverLimit) << row << " " << result.drift;
                largestDrift = std::max(largestDrift, std::abs(result.drift));
            }
            EXPECT_GT(largestDrift, 0.001);
            EXPECT_NE(resultsDialog.Results().GetRow(2).noise, resultsDialog.Results().GetRow(5).noise);
            QVXSaveScreen(resultsDialog, "ktrtester-lowflow-results");
            ClickOk(resultsDialog);
        });
    const int status = Run(
        {"/MODE1", "--simulated-analyzer", cart.AnalyzerPath()},
        [&](CKTRTesterDlg& dialog)
        {
            dialog.resize(1100, 760);
            EXPECT_EQ(dialog.Mode(), 1);
            EXPECT_EQ(serials.Handled(), 1);
            EXPECT_EQ(dialog.SerialNumbers(),
                      (std::vector<std::string>{"", "T-200", "", "", "T/500", "", "", ""}));
            ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
            // The warm-up says so, with its time left of ten minutes.
            EXPECT_TRUE(dialog.windowTitle().startsWith("Banco trasduttori a basso flusso (Riscaldamento, "
                                                        "mancano 9:"))
                << dialog.windowTitle().toStdString();
            QVXSaveScreen(dialog, "ktrtester-lowflow-warmup");
            // Escape asks first, and No (the default) keeps the test.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            ASSERT_EQ(answers.Texts().size(), 1u);
            EXPECT_EQ(answers.Texts()[0], "Un test è in corso. Interromperlo e uscire?");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.TestStep(), 1);
            EXPECT_NE(dialog.Controller(), nullptr);
            answers.Clear();
            ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; }, 600000)) << dialog.TestStep();
            ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
            EXPECT_TRUE(dialog.windowTitle().contains("(Test, mancano 2"))
                << dialog.windowTitle().toStdString();
            QVXSaveScreen(dialog, "ktrtester-lowflow-run");
            ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 5; }, 600000)) << dialog.TestStep();
            EXPECT_EQ(results.Handled(), 1);
            EXPECT_EQ(dialog.Button(1044)->text(), "Avvio");
            QVXSaveScreen(dialog, "ktrtester-lowflow-done");
            Click(dialog, 1068);
        });
    EXPECT_EQ(status, 0);
    // One report per transducer, the typed serial made safe for a file name.
    const QStringList reports = QDir(QString::fromStdString(logFolder)).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 2) << reports.join(",").toStdString();
    EXPECT_TRUE(reports[0].startsWith("T-200_")) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].startsWith("T_500_")) << reports[1].toStdString();
    EXPECT_TRUE(answers.Texts().empty());
    QVXExpectPlatformNotStored(CKTRTesterApp::SimulatedAnalyzerComPort);
}

// `QVXAnalyzerSim --type 39`, `KTRTester -MODE2 --simulated-analyzer
// <path>`: the oxygen-sensor test: gases and serials, then soak and
// cool-down (no flush by default), one results line per sensor, over again.
TEST_F(KTRTesterProgramTest, TheOxygenTestSoaksCoolsDownAndWritesEachSensorsResultsOverAndOver)
{
    QVXSimulatedCart cart({39, QVXAnalyzerScenario::Kind::TidalBreathing, false, 4.0});
    ASSERT_TRUE(cart.IsReady());
    const std::string logFolder = QVXDataHome() + "O2Testing";
    QVXWhenOpened<QVXOxygenTestSetupDlg> setup(
        [](QVXOxygenTestSetupDlg& setupDialog)
        {
            EXPECT_EQ(setupDialog.GasGrid().item(1, 0)->text(), "21.00");
            TypeCell(setupDialog.SerialGrid(), 0, 0, "S1");
            TypeCell(setupDialog.SerialGrid(), 2, 0, "S3");
            QVXSaveScreen(setupDialog, "ktrtester-o2-setup");
            ClickOk(setupDialog);
        });
    const int status =
        Run({"-MODE2", "--simulated-analyzer", cart.AnalyzerPath()},
            [&](CKTRTesterDlg& dialog)
            {
                dialog.resize(1100, 760);
                EXPECT_EQ(dialog.Mode(), 2);
                ASSERT_EQ(setup.Handled(), 1);
                EXPECT_TRUE(dialog.windowTitle().endsWith("(Soak)")) << dialog.windowTitle().toStdString();
                ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= 200; }));
                QVXSaveScreen(dialog, "ktrtester-o2-soak");
                ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 3; }));
                EXPECT_TRUE(dialog.windowTitle().endsWith("(Cool Down)"))
                    << dialog.windowTitle().toStdString();
                QVXSaveScreen(dialog, "ktrtester-o2-cooldown");
                // The run ends and the same sensors soak again.
                ASSERT_TRUE(WaitFor([&] { return dialog.TestStep() == 1; }));

                // Esci asks first; No (the default) keeps the test.
                Click(dialog, 1068);
                ASSERT_EQ(answers.Texts().size(), 1u);
                EXPECT_EQ(answers.Texts()[0], "Un test è in corso. Interromperlo e uscire?");
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(dialog.IsRecording());

                // Interrompi asks too; Yes stops: no phase, no new set-up.
                EXPECT_EQ(dialog.Button(1044)->text(), "Interrompi");
                answers.AnswerNext(QMessageBox::Yes);
                Click(dialog, 1044);
                EXPECT_EQ(answers.Texts().back(), "Un test è in corso. Interromperlo?");
                EXPECT_FALSE(dialog.IsRecording());
                EXPECT_EQ(dialog.Button(1044)->text(), "Avvio");
                // The title names the bench by the serial number its set-up holds.
                EXPECT_EQ(dialog.windowTitle(), "Banco sensori O2 SIM-39");
                const int rows = dialog.Table().GetColumnLength(0);
                QTest::qWait(300);
                EXPECT_EQ(dialog.Table().GetColumnLength(0), rows);
                EXPECT_EQ(setup.Handled(), 1);
                // Avvio starts anew from the set-up.
                Click(dialog, 1044);
                EXPECT_EQ(setup.Handled(), 2);
                EXPECT_TRUE(dialog.IsRecording());
                EXPECT_TRUE(dialog.windowTitle().endsWith("(Soak)")) << dialog.windowTitle().toStdString();
                // Yes to the question ends it.
                answers.AnswerNext(QMessageBox::Yes);
                QTest::keyClick(&dialog, Qt::Key_Escape);
                EXPECT_FALSE(dialog.isVisible());
            });
    EXPECT_EQ(status, 0);
    const std::string results = QVXReadWholeFile(logFolder + "/S1_Results.txt");
    EXPECT_EQ(results.rfind(KTRTesterCalculations::OxygenResultsHeader, 0), 0u) << results;
    EXPECT_FALSE(QVXReadWholeFile(logFolder + "/S3_Results.txt").empty());
    EXPECT_EQ(answers.Texts().size(), 3u);
    QVXExpectPlatformNotStored(CKTRTesterApp::SimulatedAnalyzerComPort);
}

// A second program on the cart: a first one streams from the analyzer when
// `KTRTester --simulated-analyzer <path>` starts on the same line. The
// tester says, in its words, that the hardware is in use by another
// program; nothing of it reaches the analyzer, and the first program's
// stream goes on.
TEST_F(KTRTesterProgramTest, ASecondProgramOnTheCartIsToldTheHardwareIsInUseAndTheFirstStreamsOn)
{
    QVXSimulatedCart cart({21});
    ASSERT_TRUE(cart.IsReady());
    QVXFirstProgramOnCart first(21, cart.AnalyzerPath());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.FramesCome());
    cart.Analyzer().ClearCommands();

    answers.AnswerNext(QMessageBox::Cancel);
    const int status = Run({"--simulated-analyzer", cart.AnalyzerPath()},
                           [&](CKTRTesterDlg& dialog)
                           {
                               ASSERT_TRUE(WaitFor([&] { return !answers.Texts().empty(); }));
                               EXPECT_EQ(answers.Texts().front(),
                                         "Hardware in uso da un altro programma.\n"
                                         "Chiudere l'altro programma e riprovare.\nVKTR Series 21\n");
                               // The tester let the analyzer go.
                               EXPECT_EQ(dialog.Boss().GetDevice(0), nullptr);
                               EXPECT_TRUE(first.FramesCome());
                               Click(dialog, 1068);
                           });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answers.Texts().size(), 1u);
    EXPECT_TRUE(cart.Analyzer().CommandLetters().empty());
    EXPECT_TRUE(first.IsSampling());
    EXPECT_TRUE(first.FramesCome());
}
