// Every key and button that could end a running fixture test, in both
// fixture tests (MODE1: the low-flow transducers, MODE2: the oxygen
// sensors), as an operator presses them on the program started as its main
// starts it, from an empty data home, on the simulated fixture: none ends
// the run unasked, No keeps it, and a run cut short says so; a test's entry
// left with Escape starts nothing.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "QVXKTRTesterTestController.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXSerialNumberDlg.h"
#include "QVXStatusWindow.h"
#include "QVXTesterOptionsDlg.h"

#include "QVXChooseFile.h"
#include "QVXDialogProgramRun.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXSimulatedCart.h"
#pragma pop_macro("signals")
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The limit of a single wait, not of a whole test.
constexpr int STEP_LIMIT_MS = 120000;
// One button both starts and stops, and its text follows the state: Avvio when no test runs,
// Interrompi while one does.
constexpr int SampleButton = 1044;
constexpr int ExitButton = 1068;

bool WaitFor(const std::function<bool()>& condition)
{
    return QVXWaitFor(condition, STEP_LIMIT_MS);
}

// The OK button is found by its object name, "1". A failed ASSERT leaves only this function, so
// the caller carries on with the dialog still open.
void ClickOk(QDialog& dialog)
{
    QPushButton* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The grid takes ownership of the new item and deletes the one it replaces, so nothing is freed
// here.
void TypeCell(QTableWidget& grid, int row, const QString& text)
{
    grid.setCurrentCell(row, 0);
    grid.setItem(row, 0, new QTableWidgetItem(text));
}

// What would end the run, and the question it asks.
enum class Ending
{
    Escape,
    Exit,
    CloseBox,
    Interrompi,
};
struct EndingCase
{
    Ending ending;
    const char* name;
    const char* question;
};
// The first three would leave the program and share the exit question; Interrompi only stops the
// test and has a question of its own.
const EndingCase EndingCases[] = {
    {Ending::Escape, "Escape", CKTRTesterDlg::ExitQuestion},
    {Ending::Exit, "Esci", CKTRTesterDlg::ExitQuestion},
    {Ending::CloseBox, "close box", CKTRTesterDlg::ExitQuestion},
    {Ending::Interrompi, "Interrompi", CKTRTesterDlg::StopQuestion},
};

void Press(CKTRTesterDlg& dialog, Ending ending)
{
    switch (ending)
    {
    case Ending::Escape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Ending::Exit:
        QTest::mouseClick(dialog.Button(ExitButton), Qt::LeftButton);
        break;
    // close() sends the same close event as the window's close box, and the dialog may refuse it;
    // that is why callers check that it is still visible.
    case Ending::CloseBox:
        dialog.close();
        break;
    case Ending::Interrompi:
        QTest::mouseClick(dialog.Button(SampleButton), Qt::LeftButton);
        break;
    }
}

// The fixture test of a mode: its command line, its simulated fixture and
// the pace it plays at (the oxygen sensors' half-minute soak slowed, so that
// every key is pressed within it).
struct FixtureCase
{
    int mode;
    const char* argument;
    int hardwareType;
    // A factor on the fixture's time: at 0.2 a soak of 30 seconds lasts 30 / 0.2 = 150 seconds.
    double speed;
};

class KTRTesterRunningTestKeysTest : public ::testing::TestWithParam<FixtureCase>
{
protected:
    // Members are built in the order they are declared, so the application exists before the
    // answers that deal with its windows. The flag is there only to run this step first.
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

// One program run goes through the whole story: entry abandoned, test started, harmless keys,
// refused questions, the run cut short, then the exit. The order matters, since each part relies
// on the state the one before it left.
TEST_P(KTRTesterRunningTestKeysTest, NoKeyOrButtonEndsARunningTestUnaskedAndARunCutShortSaysSo)
{
    const FixtureCase fixture = GetParam();
    QVXSimulatedCart cart(
        {fixture.hardwareType, QVXAnalyzerScenario::Kind::TidalBreathing, false, fixture.speed});
    ASSERT_TRUE(cart.IsReady());
    // The test's first entry is left with Escape: nothing runs, Avvio asks
    // again; the second is filled in.
    int entries = 0;
    QVXWhenOpened<QVXSerialNumberDlg> serials(
        [&](QVXSerialNumberDlg& shown)
        {
            // The counter is raised after the comparison, so the first dialog sees 0 and is left
            // with Escape, and the next sees 1 and is filled in. Both dialog handlers share it,
            // which lets the checks below serve either mode.
            if (entries++ == 0)
                return QTest::keyClick(&shown, Qt::Key_Escape);
            TypeCell(shown.SerialGrid(), 0, "T1");
            ClickOk(shown);
        });
    QVXWhenOpened<QVXOxygenTestSetupDlg> setup(
        [&](QVXOxygenTestSetupDlg& shown)
        {
            if (entries++ == 0)
                return QTest::keyClick(&shown, Qt::Key_Escape);
            TypeCell(shown.SerialGrid(), 0, "S1");
            ClickOk(shown);
        });
    QString resultsTitle;
    std::vector<QString> resultCells;
    // Title and cells are copied while the dialog is open, because OK closes it before the
    // program's own checks go on.
    QVXWhenOpened<QVXLowFlowResultsDlg> results(
        [&](QVXLowFlowResultsDlg& shown)
        {
            resultsTitle = shown.windowTitle();
            // The first row belongs to the only serial typed, T1 in position 0.
            for (int column = 0; column < 3; ++column)
                resultCells.push_back(shown.Grid().item(0, column)->text());
            QVXSaveScreen(shown, "ktrtester-lowflow-cut-short");
            ClickOk(shown);
        });
    const int status = QVXRunDialogProgram<CKTRTesterApp, CKTRTesterDlg>(
        {fixture.argument, "--simulated-analyzer", cart.AnalyzerPath()}, "KTRTester",
        [&](CKTRTesterDlg& dialog)
        {
            dialog.resize(1100, 760);
            // The entry opens during start-up, so it has already been shown once and left by the
            // time this function is called.
            EXPECT_EQ(entries, 1);
            EXPECT_EQ(dialog.TestStep(), -1);
            EXPECT_FALSE(dialog.IsRecording());
            EXPECT_EQ(dialog.Button(SampleButton)->text(), "Avvio");
            QTest::mouseClick(dialog.Button(SampleButton), Qt::LeftButton);
            EXPECT_EQ(entries, 2);
            // Waiting for more than 100 rows makes sure the keys meet a run that is really
            // receiving data, not one just starting.
            ASSERT_TRUE(
                WaitFor([&] { return dialog.IsTestRunning() && dialog.Table().GetColumnLength(0) > 100; }));
            // Remembered once and compared after each press, so a key that pushed the test on to
            // another phase fails too. The fixture's pace must therefore keep the whole series of
            // presses within one phase.
            const int step = dialog.TestStep();
            const auto stillRunning = [&](const std::string& what)
            {
                EXPECT_TRUE(dialog.isVisible()) << what;
                EXPECT_TRUE(dialog.IsTestRunning()) << what;
                EXPECT_EQ(dialog.TestStep(), step) << what;
                EXPECT_NE(dialog.Controller(), nullptr) << what;
            };

            // Interrompi and Esci never hold the focus.
            for (int id : {SampleButton, ExitButton})
                EXPECT_EQ(dialog.Button(id)->focusPolicy(), Qt::NoFocus) << id;
            // Space and Enter on every button that takes the focus, and
            // Enter on the window: no question, the run goes on.
            int pressed = 0;
            // The search takes in nested buttons as well, so a button added later is tested
            // without a change here.
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            {
                if (!button->isVisible() || !button->isEnabled() || button->focusPolicy() == Qt::NoFocus)
                    continue;
                const std::string name = (button->objectName() + " " + button->text()).toStdString();
                button->setFocus();
                for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                    QTest::keyClick(button, key);
                // An empty list of texts means that no message box came up at all, not merely that
                // it was answered with No.
                EXPECT_TRUE(answers.Texts().empty()) << name;
                stillRunning(name);
                ++pressed;
            }
            // Without this, a window in which every button was skipped would pass with nothing
            // tested.
            EXPECT_GT(pressed, 0);
            // Space goes where a real key press would go, to the widget with the focus, or to the
            // window when none has it.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &dialog, Qt::Key_Space);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(&dialog, key);
            EXPECT_TRUE(answers.Texts().empty());
            stillRunning("the window");

            // What would end the run asks; No, the default, keeps it.
            for (const EndingCase& ending : EndingCases)
            {
                answers.Clear();
                Press(dialog, ending.ending);
                // The whole list is compared, so a second question after the first fails as well
                // as a missing one.
                EXPECT_EQ(answers.Texts(), std::vector<std::string>{ending.question}) << ending.name;
                stillRunning(ending.name);
            }

            // Yes to Interrompi cuts the run short, and it says so.
            answers.Clear();
            // The answer has to be lined up before the press, since the question is asked and
            // answered before Press returns.
            answers.AnswerNext(QMessageBox::Yes);
            Press(dialog, Ending::Interrompi);
            EXPECT_EQ(answers.Texts(), std::vector<std::string>{CKTRTesterDlg::StopQuestion});
            EXPECT_FALSE(dialog.IsTestRunning());
            EXPECT_EQ(dialog.Button(SampleButton)->text(), "Avvio");
            if (fixture.mode == 1)
            {
                EXPECT_EQ(results.Handled(), 1);
                // The title is matched only up to the minutes, as the seconds depend on how long
                // the key presses took. Zero minutes means the run was stopped within the first
                // minute of the warm-up.
                EXPECT_TRUE(resultsTitle.startsWith("Risultati - Test interrotto: Riscaldamento 0:"))
                    << resultsTitle.toStdString();
                // Noise and drift must read as not measured, for a figure here would pass off a
                // run stopped in its warm-up as a result.
                EXPECT_EQ(resultCells, (std::vector<QString>{"T1", "non misurato", "non misurato"}));
            }
            else
            {
                // The oxygen test has no results dialog to say it, so the notice comes in the
                // status window.
                ASSERT_NE(dialog.StatusWindow(), nullptr);
                EXPECT_EQ(dialog.StatusWindow()->Text(), CKTRTesterDlg::OxygenCutShortText);
            }

            // Nothing runs: Esci leaves unasked.
            answers.Clear();
            Press(dialog, Ending::Exit);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_TRUE(answers.Texts().empty());
        });
    EXPECT_EQ(status, 0);
    if (fixture.mode == 1)
    {
        // The report states the minutes the run ran and where it stopped.
        const QDir reports(QString::fromStdString(QVXDataHome() + "DresserPelkResults"));
        const QStringList names = reports.entryList(QDir::Files);
        // One serial was typed, so there must be exactly one report; names[0] below relies on it.
        ASSERT_EQ(names.size(), 1);
        const std::string report = QVXReadWholeFile(reports.filePath(names[0]).toStdString());
        // The labels are padded to one width, so the spaces count. The line with the stopping
        // point ends after the minutes because its seconds vary.
        for (const char* line : {"Minuti di riscal 0\n", "Minuti di test   0\n",
                                 "Test interrotto  Riscaldamento 0:", "Volt Noise       non misurato\n",
                                 "Volume Drift     non misurato\n"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    else
        EXPECT_TRUE(QVXReadWholeFile(QVXDataHome() + "O2Testing/S1_Results.txt").empty());
}

// The low-flow test runs at true pace, where its warm-up is long enough for all the presses; the
// oxygen test is slowed to a fifth. The name function gives Mode1 and Mode2.
INSTANTIATE_TEST_SUITE_P(FixtureTests, KTRTesterRunningTestKeysTest,
                         ::testing::Values(FixtureCase{1, "/MODE1", 36, 1.0},
                                           FixtureCase{2, "-MODE2", 39, 0.2}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info)
                         { return "Mode" + std::to_string(info.param.mode); });

namespace
{
constexpr int ZeroFlowButton = 1026;
constexpr int OpenButton = 1045;
constexpr int SaveButton = 1051;
constexpr int OptionsButton = 1038;
// Also the mark for a table begun anew: after a press that discards, fewer rows than before must
// be found, which is clear only if there were plenty.
constexpr int RecordedRows = 100;

// What would throw away the general or raw mode's recording, and whether it
// also leaves the program.
enum class Discarding
{
    Escape,
    Exit,
    CloseBox,
    Options,
    Open,
    Sample,
    ZeroFlow,
};
struct DiscardingCase
{
    Discarding key;
    const char* name;
    // Zero where the key isn't a button of the dialog; Press handles those cases without looking
    // at it.
    int button;
};
// The order is relied on elsewhere: LeavingCase::key is an index into this table, and LeavingName
// lists its names in the same order.
const DiscardingCase ExitKeys[] = {
    {Discarding::Escape, "Escape", 0},
    {Discarding::Exit, "Esci", ExitButton},
    {Discarding::CloseBox, "close box", 0},
};
// After these the program stays open, so one run can try them in turn; each of the exit keys needs
// a run of its own once it is answered with Yes.
const DiscardingCase StayingKeys[] = {
    {Discarding::Options, "Opzioni", OptionsButton},
    {Discarding::Open, "Apri File", OpenButton},
    {Discarding::Sample, "Esempio", SampleButton},
    {Discarding::ZeroFlow, "Flusso Zero", ZeroFlowButton},
};

void Press(CKTRTesterDlg& dialog, const DiscardingCase& key)
{
    switch (key.key)
    {
    case Discarding::Escape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Discarding::CloseBox:
        dialog.close();
        break;
    default:
        // A disabled button would ignore the click, and a check that nothing was lost would then
        // pass for the wrong reason.
        ASSERT_TRUE(dialog.Button(key.button)->isVisible() && dialog.Button(key.button)->isEnabled())
            << key.name;
        QTest::mouseClick(dialog.Button(key.button), Qt::LeftButton);
        break;
    }
}

const char* ModeArgument(int mode)
{
    return mode == 3 ? "/MODE3" : "";
}

class KTRTesterRecordingKeysTest : public ::testing::Test
{
protected:
    int Run(int mode, const std::function<void(CKTRTesterDlg&)>& drive)
    {
        std::vector<std::string> arguments = {"--simulated-analyzer", cart.AnalyzerPath()};
        // The mode goes in front, so the analyzer's path still follows directly after its option.
        // The general mode gets no mode argument at all.
        if (mode == 3)
            arguments.insert(arguments.begin(), ModeArgument(mode));
        return QVXRunDialogProgram<CKTRTesterApp, CKTRTesterDlg>(arguments, "KTRTester",
                                                                 [&](CKTRTesterDlg& dialog)
                                                                 {
                                                                     // A failed ASSERT inside the drive returns only from
                                                                     // the drive, so control comes back here with the
                                                                     // window possibly still open.
                                                                     drive(dialog);
                                                                     // A drive cut short leaves anyway.
                                                                     if (dialog.isVisible())
                                                                         answers.AnswerNext(QMessageBox::Yes);
                                                                 });
    }

    // Records afresh until rows came, then stops; saved to a file of its
    // own when asked.
    void Record(CKTRTesterDlg& dialog, bool save)
    {
        // A recording already under way, as after the start of the program, is used as it is.
        // Otherwise the button starts a new one, which first asks about an unsaved one; that
        // question is answered with Yes and cleared from the log, so callers see only the
        // questions of their own key.
        if (!dialog.IsRecording())
        {
            if (dialog.HasUnsavedRecording())
                answers.AnswerNext(QMessageBox::Yes);
            QTest::mouseClick(dialog.Button(SampleButton), Qt::LeftButton);
            answers.Clear();
            ASSERT_TRUE(dialog.IsRecording());
        }
        ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= RecordedRows; }));
        // The same button that started the recording now stops it, which leaves it complete but
        // unsaved.
        QTest::mouseClick(dialog.Button(SampleButton), Qt::LeftButton);
        ASSERT_FALSE(dialog.IsRecording());
        ASSERT_TRUE(dialog.HasUnsavedRecording());
        if (!save)
            return;
        // The number rises with each save, session1.txt, session2.txt and so on, so no save meets
        // an existing file. The path must be set before the click, because the file dialog's
        // handler reads it.
        m_savedPath = QString::fromStdString(folder.File("session" + std::to_string(++m_saves) + ".txt"));
        ASSERT_TRUE(WaitFor([&] { return dialog.Button(SaveButton)->isEnabled(); }));
        // Comparing the count before and after shows that the click opened the save dialog exactly
        // once.
        const int saves = m_savesChosen;
        QTest::mouseClick(dialog.Button(SaveButton), Qt::LeftButton);
        ASSERT_EQ(m_savesChosen, saves + 1);
        ASSERT_TRUE(QFile::exists(m_savedPath));
        ASSERT_FALSE(dialog.HasUnsavedRecording());
    }

    // Declared before the other members for the same reason as in the fixture class above: the
    // application must exist first.
    const bool application = []
    {
        QVXEnsureApplication();
        return true;
    }();
    QVXFreshSettings fresh;
    QVXTestFolder folder;
    QVXMessageBoxAnswers answers;
    QVXSimulatedCart cart{{21}};
    QString m_savedPath;
    int m_saves = 0;
    // Salva writes m_savedPath and Apri opens it.
    int m_savesChosen = 0;
    int m_opensChosen = 0;
    // Declared last, so the path and counters its handler uses are already built, and it is gone
    // before they are.
    QVXWhenOpened<QFileDialog> m_files{[this](QFileDialog& shown)
                                       {
                                           // The conditional yields the counter itself, not a
                                           // copy, so the increment lands on the one that matches
                                           // the dialog's kind.
                                           ++(shown.acceptMode() == QFileDialog::AcceptSave ? m_savesChosen
                                                                                            : m_opensChosen);
                                           EXPECT_TRUE(QVXChooseFile(shown, m_savedPath));
                                       }};
};

class KTRTesterRecordingKeysModeTest : public KTRTesterRecordingKeysTest,
                                       public ::testing::WithParamInterface<int>
{
};
} // namespace

// In the general and the raw mode, every key and button that would throw
// away a recording not saved asks first; No, the default, keeps it, Yes
// gives it up, and a recording saved is given up unasked.
TEST_P(KTRTesterRecordingKeysModeTest, NoKeyOrButtonThrowsAwayARecordingNotSavedUnasked)
{
    const int mode = GetParam();
    ASSERT_TRUE(cart.IsReady());
    int optionsShown = 0;
    // The dialog is turned down at once: what counts here is whether it was allowed to open.
    QVXWhenOpened<QVXTesterOptionsDlg> options(
        [&](QVXTesterOptionsDlg& shown)
        {
            ++optionsShown;
            shown.reject();
        });
    // A reference, so it follows the count as the file dialogs open.
    const int& filesShown = m_opensChosen;
    const int status = Run(
        mode,
        [&](CKTRTesterDlg& dialog)
        {
            dialog.resize(1100, 760);
            EXPECT_EQ(dialog.Mode(), mode);
            ASSERT_TRUE(dialog.IsRecording());
            ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) >= RecordedRows; }));
            for (int id : {SampleButton, ZeroFlowButton, OpenButton, OptionsButton, ExitButton})
                EXPECT_EQ(dialog.Button(id)->focusPolicy(), Qt::NoFocus) << id;
            // The exit keys can stand in the same list because they are answered with No here,
            // which keeps the window open. Flusso Zero joins only if its button is enabled.
            std::vector<DiscardingCase> keys(std::begin(ExitKeys), std::end(ExitKeys));
            for (const DiscardingCase& key : StayingKeys)
                if (key.key != Discarding::ZeroFlow || dialog.Button(ZeroFlowButton)->isEnabled())
                    keys.push_back(key);
            // Checks the questions of one press and empties the log, so that the next press is
            // judged alone.
            const auto asked = [&](const DiscardingCase& key, bool question)
            {
                EXPECT_EQ(answers.Texts(), question ? std::vector<std::string>{CKTRTesterDlg::DiscardQuestion}
                                                    : std::vector<std::string>{})
                    << key.name;
                answers.Clear();
            };

            // While it records: what can be pressed asks; No keeps it.
            for (const DiscardingCase& key : keys)
            {
                if (!dialog.Button(OpenButton)->isEnabled() && key.key == Discarding::Open)
                    continue;
                if (key.key == Discarding::Sample)
                    continue; // Interrompi, which keeps what was recorded
                // New rows may arrive during the press, so the table may grow but must not shrink.
                const int rows = dialog.Table().GetColumnLength(0);
                Press(dialog, key);
                asked(key, true);
                EXPECT_TRUE(dialog.isVisible()) << key.name;
                EXPECT_TRUE(dialog.IsRecording()) << key.name;
                EXPECT_GE(dialog.Table().GetColumnLength(0), rows) << key.name;
            }
            EXPECT_EQ(optionsShown, 0);

            // Stopped and not saved: No keeps it, Yes gives it up.
            for (const DiscardingCase& key : keys)
            {
                // The round before left its recording unsaved; Record gives that one up and makes
                // a new one for this key.
                Record(dialog, false);
                // A failed ASSERT inside Record returns only from Record, so the drive has to stop
                // itself here. Earlier EXPECT failures count too and also end it.
                ASSERT_FALSE(HasFailure()) << key.name;
                const int rows = dialog.Table().GetColumnLength(0);
                Press(dialog, key);
                asked(key, true);
                EXPECT_TRUE(dialog.isVisible()) << key.name;
                EXPECT_TRUE(dialog.HasUnsavedRecording()) << key.name;
                EXPECT_GE(dialog.Table().GetColumnLength(0), rows) << key.name;
            }
            EXPECT_EQ(optionsShown + filesShown, 0);
            for (const bool saved : {false, true})
                for (const DiscardingCase& key : StayingKeys)
                {
                    if (key.key == Discarding::ZeroFlow && !dialog.Button(ZeroFlowButton)->isEnabled())
                        continue;
                    const std::string name = std::string(key.name) + (saved ? " saved" : " not saved");
                    // Apri opens the file saved last.
                    Record(dialog, saved || m_savedPath.isEmpty());
                    ASSERT_FALSE(HasFailure()) << name;
                    // In the very first round no file exists yet, so the call above saves
                    // session1.txt for Apri to open later. This second recording is the unsaved
                    // one that the key is to discard.
                    if (!saved)
                        Record(dialog, false);
                    const int rows = dialog.Table().GetColumnLength(0);
                    const int shownBefore = optionsShown + filesShown;
                    // An answer is lined up only where a question is due; a saved recording must
                    // go without one.
                    if (!saved)
                        answers.AnswerNext(QMessageBox::Yes);
                    Press(dialog, key);
                    asked(key, !saved);
                    EXPECT_TRUE(dialog.isVisible()) << name;
                    switch (key.key)
                    {
                    case Discarding::Options:
                        EXPECT_EQ(optionsShown + filesShown, shownBefore + 1) << name;
                        // The dialog was turned down, yet the recording is gone: by then it had
                        // already been given up.
                        EXPECT_LT(dialog.Table().GetColumnLength(0), rows) << name;
                        break;
                    case Discarding::Open:
                        EXPECT_EQ(optionsShown + filesShown, shownBefore + 1) << name;
                        // This must hold before the next click, since the same button closes an
                        // open file but opens one when there is none.
                        ASSERT_EQ(dialog.SessionPath(), m_savedPath) << name;
                        // Chiudi File: what a file holds is saved.
                        QTest::mouseClick(dialog.Button(OpenButton), Qt::LeftButton);
                        asked(key, false);
                        EXPECT_TRUE(dialog.SessionPath().isEmpty()) << name;
                        break;
                    case Discarding::Sample:
                        EXPECT_TRUE(dialog.IsRecording()) << name;
                        EXPECT_LT(dialog.Table().GetColumnLength(0), rows) << name;
                        break;
                    default:
                        // The table isn't expected to be shorter at once after this key, so the
                        // check waits for it.
                        ASSERT_TRUE(WaitFor([&] { return dialog.Table().GetColumnLength(0) < rows; }))
                            << name;
                        break;
                    }
                }

            // Not saved, the program stays; saved, Esci leaves unasked.
            Record(dialog, true);
            ASSERT_FALSE(HasFailure());
            QTest::mouseClick(dialog.Button(ExitButton), Qt::LeftButton);
            EXPECT_TRUE(answers.Texts().empty());
            EXPECT_FALSE(dialog.isVisible());
        });
    EXPECT_EQ(status, 0);
}

// Modes 0 and 3 run the same checks as Mode0 and Mode3.
INSTANTIATE_TEST_SUITE_P(GeneralAndRawModes, KTRTesterRecordingKeysModeTest, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Mode" + std::to_string(info.param); });

// A link lost while a recording is not saved: Riprova, which connects
// again on a new table, asks first; No keeps the recording offline to be
// saved, Yes connects again. A saved recording goes unasked.
TEST_P(KTRTesterRecordingKeysModeTest, RetryAfterALostLinkKeepsARecordingNotSavedUntilYes)
{
    const int mode = GetParam();
    ASSERT_TRUE(cart.IsReady());
    // The loss is reported straight to the dialog's handler while the simulated cart keeps
    // running, so that a retry finds an analyzer to connect to.
    const auto loseLink = [](CKTRTesterDlg& dialog)
    {
        dialog.OnTesterMessage(quint32(KTRTesterMessage::Status),
                               QVXKTRTesterTestController::StatusNoConnection, 1);
    };
    const int status =
        Run(mode,
            [&](CKTRTesterDlg& dialog)
            {
                struct Case
                {
                    bool saved;
                    QMessageBox::StandardButton discard;
                };
                // The order matters: No comes first and leaves the dialog offline, which the next
                // round has to undo before it can record. NoButton marks the saved case, where no
                // second question is expected.
                for (const Case& retry : {Case{false, QMessageBox::No}, Case{false, QMessageBox::Yes},
                                          Case{true, QMessageBox::NoButton}})
                {
                    const std::string name = retry.saved                        ? "saved"
                                             : retry.discard == QMessageBox::No ? "not saved, No"
                                                                                : "not saved, Yes";
                    // Reached in the round after No. Its recording was saved at the end of that
                    // round, so Riprova connects without the discard question and a single answer
                    // is enough.
                    if (dialog.Controller() == nullptr)
                    {
                        // Offline after No, the recording saved: Riprova again.
                        answers.AnswerNext(QMessageBox::Retry);
                        loseLink(dialog);
                        answers.Clear();
                        ASSERT_NE(dialog.Controller(), nullptr) << name;
                    }
                    Record(dialog, retry.saved);
                    ASSERT_FALSE(HasFailure()) << name;
                    const int rows = dialog.Table().GetColumnLength(0);
                    // Answers are used in the order they were added: Retry for the box about the
                    // lost link, then the one for the discard question.
                    answers.AnswerNext(QMessageBox::Retry);
                    if (!retry.saved)
                        answers.AnswerNext(retry.discard);
                    loseLink(dialog);
                    // The next check steps past the first text, which is only valid if there is
                    // one.
                    ASSERT_FALSE(answers.Texts().empty()) << name;
                    // The first text is the message about the lost link; only what was asked after
                    // it is compared.
                    EXPECT_EQ(std::vector<std::string>(answers.Texts().begin() + 1, answers.Texts().end()),
                              retry.saved ? std::vector<std::string>{}
                                          : std::vector<std::string>{CKTRTesterDlg::DiscardQuestion})
                        << name;
                    answers.Clear();
                    if (retry.discard == QMessageBox::No)
                    {
                        EXPECT_EQ(dialog.Controller(), nullptr) << name;
                        // Equal, not merely at least as many: offline, no further rows come in.
                        EXPECT_EQ(dialog.Table().GetColumnLength(0), rows) << name;
                        EXPECT_TRUE(dialog.HasUnsavedRecording()) << name;
                        // Salva still writes it.
                        m_savedPath = QString::fromStdString(folder.File("offline.txt"));
                        ASSERT_TRUE(dialog.Button(SaveButton)->isEnabled()) << name;
                        QTest::mouseClick(dialog.Button(SaveButton), Qt::LeftButton);
                        EXPECT_TRUE(QFile::exists(m_savedPath)) << name;
                        EXPECT_FALSE(dialog.HasUnsavedRecording()) << name;
                    }
                    else
                    {
                        EXPECT_NE(dialog.Controller(), nullptr) << name;
                        // Fewer rows than before show that the new connection began a new table
                        // instead of adding to the old one.
                        EXPECT_LT(dialog.Table().GetColumnLength(0), rows) << name;
                    }
                }
            });
    EXPECT_EQ(status, 0);
}

// Each key that leaves the program, in both modes: a recording not saved
// is given up after Yes, a saved one unasked; the program ends as usual.
struct LeavingCase
{
    int mode;
    // An index into ExitKeys: 0 is Escape, 1 Esci, 2 the close box.
    size_t key;
    bool saved;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the same namespace as
// LeavingCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LeavingCase& leaving, std::ostream* out)
{
    *out << "mode " << leaving.mode << ", key " << leaving.key << (leaving.saved ? ", saved" : ", not saved");
}

class KTRTesterLeavingKeysTest : public KTRTesterRecordingKeysTest,
                                 public ::testing::WithParamInterface<LeavingCase>
{
};

TEST_P(KTRTesterLeavingKeysTest, ARecordingIsLeftOnlyAfterYesOrOnceSaved)
{
    const LeavingCase leaving = GetParam();
    const DiscardingCase& key = ExitKeys[leaving.key];
    ASSERT_TRUE(cart.IsReady());
    const int status =
        Run(leaving.mode,
            [&](CKTRTesterDlg& dialog)
            {
                // Uses the recording the program began at its start: rows are awaited, it is
                // stopped, and it is saved if the case says so.
                Record(dialog, leaving.saved);
                ASSERT_FALSE(HasFailure());
                if (!leaving.saved)
                    answers.AnswerNext(QMessageBox::Yes);
                Press(dialog, key);
                // The comparison holds both ways: exactly one question when unsaved, none when
                // saved.
                EXPECT_EQ(answers.Texts(), leaving.saved
                                               ? std::vector<std::string>{}
                                               : std::vector<std::string>{CKTRTesterDlg::DiscardQuestion});
                EXPECT_FALSE(dialog.isVisible());
            });
    EXPECT_EQ(status, 0);
}

// Builds names such as Mode3CloseBoxSaved from {3, 2, true}. They must be unique and hold only
// letters, digits and underscores, hence CloseBox without a space.
std::string LeavingName(const ::testing::TestParamInfo<LeavingCase>& info)
{
    static const char* const names[] = {"Escape", "Esci", "CloseBox"};
    return "Mode" + std::to_string(info.param.mode) + names[info.param.key] +
           (info.param.saved ? "Saved" : "NotSaved");
}

// Two modes, three keys, saved or not: 2 x 3 x 2 = 12 cases. Each is a test of its own because its
// key press ends the program.
INSTANTIATE_TEST_SUITE_P(EveryWayOut, KTRTesterLeavingKeysTest,
                         ::testing::Values(LeavingCase{0, 0, false}, LeavingCase{0, 0, true},
                                           LeavingCase{0, 1, false}, LeavingCase{0, 1, true},
                                           LeavingCase{0, 2, false}, LeavingCase{0, 2, true},
                                           LeavingCase{3, 0, false}, LeavingCase{3, 0, true},
                                           LeavingCase{3, 1, false}, LeavingCase{3, 1, true},
                                           LeavingCase{3, 2, false}, LeavingCase{3, 2, true}),
                         LeavingName);
