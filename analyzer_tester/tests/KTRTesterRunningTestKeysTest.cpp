// Every key and button that could end a running fixture test, in both
// fixture tests (MODE1: the low-flow transducers, MODE2: the oxygen
// sensors), as an operator presses them on the program started as its main
// starts it, from an empty data home, on the simulated fixture: none ends
// the run unasked, No keeps it, and a run cut short says so; a test's entry
// left with Escape starts nothing.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXSerialNumberDlg.h"
#include "QVXStatusWindow.h"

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
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int STEP_LIMIT_MS = 120000;
constexpr int SampleButton = 1044;
constexpr int ExitButton = 1068;

bool WaitFor(const std::function<bool()>& condition)
{
    return QVXWaitFor(condition, STEP_LIMIT_MS);
}

void ClickOk(QDialog& dialog)
{
    QPushButton* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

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
    double speed;
};

class KTRTesterRunningTestKeysTest : public ::testing::TestWithParam<FixtureCase>
{
protected:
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
    QVXWhenOpened<QVXLowFlowResultsDlg> results(
        [&](QVXLowFlowResultsDlg& shown)
        {
            resultsTitle = shown.windowTitle();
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
            EXPECT_EQ(entries, 1);
            EXPECT_EQ(dialog.TestStep(), -1);
            EXPECT_FALSE(dialog.IsRecording());
            EXPECT_EQ(dialog.Button(SampleButton)->text(), "Avvio");
            QTest::mouseClick(dialog.Button(SampleButton), Qt::LeftButton);
            EXPECT_EQ(entries, 2);
            ASSERT_TRUE(
                WaitFor([&] { return dialog.IsTestRunning() && dialog.Table().GetColumnLength(0) > 100; }));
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
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            {
                if (!button->isVisible() || !button->isEnabled() || button->focusPolicy() == Qt::NoFocus)
                    continue;
                const std::string name = (button->objectName() + " " + button->text()).toStdString();
                button->setFocus();
                for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                    QTest::keyClick(button, key);
                EXPECT_TRUE(answers.Texts().empty()) << name;
                stillRunning(name);
                ++pressed;
            }
            EXPECT_GT(pressed, 0);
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
                EXPECT_EQ(answers.Texts(), std::vector<std::string>{ending.question}) << ending.name;
                stillRunning(ending.name);
            }

            // Yes to Interrompi cuts the run short, and it says so.
            answers.Clear();
            answers.AnswerNext(QMessageBox::Yes);
            Press(dialog, Ending::Interrompi);
            EXPECT_EQ(answers.Texts(), std::vector<std::string>{CKTRTesterDlg::StopQuestion});
            EXPECT_FALSE(dialog.IsTestRunning());
            EXPECT_EQ(dialog.Button(SampleButton)->text(), "Avvio");
            if (fixture.mode == 1)
            {
                EXPECT_EQ(results.Handled(), 1);
                EXPECT_TRUE(resultsTitle.startsWith("Risultati - Test interrotto: Riscaldamento 0:"))
                    << resultsTitle.toStdString();
                EXPECT_EQ(resultCells, (std::vector<QString>{"T1", "non misurato", "non misurato"}));
            }
            else
            {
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
        ASSERT_EQ(names.size(), 1);
        const std::string report = QVXReadWholeFile(reports.filePath(names[0]).toStdString());
        for (const char* line : {"Minuti di riscal 0\n", "Minuti di test   0\n",
                                 "Test interrotto  Riscaldamento 0:", "Volt Noise       non misurato\n",
                                 "Volume Drift     non misurato\n"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    else
        EXPECT_TRUE(QVXReadWholeFile(QVXDataHome() + "O2Testing/S1_Results.txt").empty());
}

INSTANTIATE_TEST_SUITE_P(FixtureTests, KTRTesterRunningTestKeysTest,
                         ::testing::Values(FixtureCase{1, "/MODE1", 36, 1.0},
                                           FixtureCase{2, "-MODE2", 39, 0.2}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info)
                         { return "Mode" + std::to_string(info.param.mode); });
