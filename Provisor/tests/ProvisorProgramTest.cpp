// The set-up wizard as a technician runs it from the README: the program
// started as its main starts it (message boxes are real windows, answered by
// clicking), from an empty data home, on the simulated cart started with the
// README's options.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXEnvSetupPnl.h"
#include "QVXFlowSetupPnl.h"
#include "QVXGXAdjSetupPnl.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXGXSetupPnl.h"
#include "QVXHwSelectPnl.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVTKHardwarePnl.h"

#include "QVXDialogProgramRun.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXPlatformNotStored.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXCalSpreadPnl.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXFirstProgramOnCart.h"
#include "QVXSimulatedCart.h"
#pragma pop_macro("signals")
#include "QVXClock.h"
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Kind = QVXAnalyzerScenario::Kind;

constexpr int UNIT_TYPE = 49;
// The family the hardware page lists the unit under.
constexpr int UNIT_FAMILY = 30;
constexpr int STEP_LIMIT_MS = 120000;
const std::string PASSED = "Setup Passed.  Review results and hit \"Next\" to save to device.";

std::string Instruction(CProvisorDlg& dialog)
{
    return dialog.InstructionPane()->toPlainText().toStdString();
}

bool OnPage(CProvisorDlg& dialog, int step, int page, int limitMs = STEP_LIMIT_MS)
{
    return QVXWaitFor(
        [&] { return dialog.Wizard().GetCurrentStep() == step && dialog.Wizard().GetCurrentPage() == page; },
        limitMs);
}

void Click(QPushButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types into a field as a user does: all of it selected, then the keys.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The hardware page: the unit's family chosen with the keyboard, its port
// left as the program shows it.
void ChooseUnitFamily(CProvisorDlg& dialog)
{
    auto* page = dialog.findChild<QVXHwSelectPnl*>();
    ASSERT_NE(page, nullptr);
    QVXVTKComboBox& types = *page->HardwarePanel()->TypeList();
    types.setFocus();
    for (int step = 0; step < types.count() && types.currentData().toInt() != UNIT_FAMILY; ++step)
        QTest::keyClick(&types, Qt::Key_Down);
    ASSERT_EQ(types.currentData().toInt(), UNIT_FAMILY);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Registry().nHardwareType, UNIT_FAMILY);
}

// Setup pressed on the hardware page; the wizard connects the unit and
// opens its first step.
void PressSetup(CProvisorDlg& dialog)
{
    ChooseUnitFamily(dialog);
    QVXSaveScreen(dialog, "ProvisorHardwarePage");
    Click(dialog.SetupButton());
    ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::Environment, 0));
    EXPECT_EQ(dialog.Registry().nHardwareType, UNIT_TYPE);
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Environmental Sensors");
}

// Report pressed: the rows the report lists and its screen, every step's
// heading whole; Print writes its PDF into the data home's report folder
// and says so.
std::vector<LOG_ENTRY> ReportRows(CProvisorDlg& dialog, const std::string& name, std::string& pdf,
                                  QVXMessageBoxAnswers& answers)
{
    std::vector<LOG_ENTRY> rows;
    pdf = QVXDataHome() + "PDF Report/" + QVXCalLogDlg::PDF_FILE_NAME;
    QVXWhenOpened<QVXCalLogDlg> report(
        [&](QVXCalLogDlg& shown)
        {
            // As tall as its rows; as wide as it opens.
            shown.resize(shown.width(), 700);
            QVXSaveScreen(shown, name);
            rows = shown.Log().Rows();
            const QVXVTKSpreadSheet& grid = *shown.Panel()->Grid();
            const int last = QVXCalSpreadPnl::COLUMN_COUNT;
            EXPECT_LE(grid.columnViewportPosition(last) + grid.columnWidth(last), grid.viewport()->width());
            for (int row = 0; row <= grid.Sheet().GetMaxRows(); ++row)
            {
                const QString label = grid.model()->index(row, 1).data().toString();
                EXPECT_LE(grid.fontMetrics().horizontalAdvance(label), grid.columnWidth(1))
                    << label.toStdString();
            }
            QTest::mouseClick(shown.PrintButton(), Qt::LeftButton);
            EXPECT_TRUE(answers.Shown("PDF 已保存：\n" + pdf));
            QTest::mouseClick(shown.CloseButton(), Qt::LeftButton);
        });
    Click(dialog.ReportButton());
    EXPECT_EQ(report.Handled(), 1);
    return rows;
}

// The set-up the unit's memory holds, as its I/O manager reads it.
QVXHwSetupSettings UnitSetup(QVXSimulatedCart& cart)
{
    const std::vector<uint8_t> image = cart.Analyzer().GetMemory(
        0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS,
        int(QVXAnalyzerSimSetupImage::Build(cart.Analyzer().GetConfig(), QVXOleDateTime(2026, 1, 1, 0, 0, 0))
                .size()));
    QVXHwSetupSettings setup;
    setup.AddEntries();
    EXPECT_TRUE(QVXDKTRNVRAMSetup(UNIT_TYPE).ParseImage(QVXDKTRNVRAMSetup::VERSION, image, &setup));
    return setup;
}

std::chrono::minutes Minutes(const QVXOleDateTime& date)
{
    return std::chrono::floor<std::chrono::minutes>(date.ToSysSeconds().time_since_epoch());
}

// The wall clock, which the test moves on while the sample pump warms up.
class AheadWallClock : public QVXWallClock
{
public:
    std::chrono::system_clock::time_point Now() const override
    {
        return std::chrono::system_clock::now() + std::chrono::seconds(m_aheadSeconds.load());
    }
    void MoveOn(std::chrono::seconds step) { m_aheadSeconds += step.count(); }

private:
    std::atomic<long long> m_aheadSeconds{0};
};

class ProvisorProgramTest : public ::testing::Test
{
protected:
    int Run(QVXSimulatedCart& cart, const std::function<void(CProvisorDlg&)>& drive)
    {
        std::vector<std::string> arguments{"--simulated-analyzer", cart.AnalyzerPath()};
        if (cart.GasCalUnit() != nullptr)
            arguments.insert(arguments.end(), {"--simulated-gas-cal-unit", cart.GasCalUnitPath()});
        return QVXRunDialogProgram<CProvisorApp, CProvisorDlg>(arguments, "Provisor", drive);
    }

    // The application first: the answers watch its windows.
    const bool application = []
    {
        QVXEnsureApplication();
        return true;
    }();
    QVXFreshSettings fresh;
    QVXMessageBoxAnswers answers;
};
} // namespace

// `QVXAnalyzerSim --type 49`, `Provisor --simulated-analyzer <path>`: the
// unit's family on the hardware page, Setup, the room's conditions typed,
// measured and passed; Next writes the environmental set-up into the unit;
// the other steps skipped; Report lists it, Print makes its PDF; Exit. The
// unit stands in the room the settings hold (23 degrees C, 740 mmHg, 26 %
// on a fresh data home) and reads it back as its own set-up says; the run
// stores the room typed, so a second run on the same data home gives the
// same figures.
TEST_F(ProvisorProgramTest, TheEnvironmentalSetUpInTheSimulatedRoomPassesIsWrittenIntoTheUnitAndReported)
{
    for (const char* run : {"on a fresh data home", "a second run"})
    {
        SCOPED_TRACE(run);
        answers.Clear();
        QVXSimulatedCart cart({UNIT_TYPE});
        ASSERT_TRUE(cart.IsReady());
        QVXOleDateTime setupDate;
        const int status = Run(
            cart,
            [&](CProvisorDlg& dialog)
            {
                PressSetup(dialog);
                auto* panel = dialog.findChild<QVXEnvSetupPnl*>();
                ASSERT_NE(panel, nullptr);
                Type(panel->TemperatureEdit(), "23");
                Type(panel->PressureEdit(), "740");
                Type(panel->HumidityEdit(), "26");
                QVXSaveScreen(dialog, "ProvisorEnvironmentEntry");
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::Environment, 1));
                // The readings show once settled.
                ASSERT_TRUE(QVXWaitFor([&] { return !panel->Buddy(1)->text().isEmpty(); }, STEP_LIMIT_MS));
                QVXSaveScreen(dialog, "ProvisorEnvironmentMeasuring");
                // The readings the README gives: the room, as the
                // unit's 16-bit converter shows 0.23 V.
                EXPECT_EQ(panel->Buddy(0)->text().toStdString(), "23.01");
                EXPECT_EQ(panel->Buddy(1)->text().toStdString(), "740.0");
                EXPECT_EQ(panel->Buddy(2)->text().toStdString(), "26.00");
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::Environment, 2));
                EXPECT_EQ(Instruction(dialog), PASSED);
                QVXSaveScreen(dialog, "ProvisorEnvironmentPassed");
                setupDate = QVXSetup::Now();

                // Next writes it into the unit; the flow and
                // gas steps are skipped. The gas step finds
                // no gas-calibration unit and says so.
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                EXPECT_TRUE(answers.Texts().empty());
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 0));
                EXPECT_TRUE(answers.Shown("Can't find required device:"));
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::HardwarePage, 0));

                std::string pdf;
                const std::vector<LOG_ENTRY> rows =
                    ReportRows(dialog, "ProvisorEnvironmentReport", pdf, answers);
                ASSERT_GE(rows.size(), 5u);
                EXPECT_EQ(rows[0].label.rfind("Environmental Sensors", 0), 0u);
                for (size_t row = 1; row < 5; ++row)
                    EXPECT_FALSE(rows[row].failed) << rows[row].label;
                // The room typed as the unit reads it: the offsets and
                // the humidity's as the unit's own set-up has them, to a
                // step of the converter (the barometer's a hair below 0).
                EXPECT_EQ(rows[1].label, "Temp Offset (V)");
                EXPECT_EQ(rows[1].value, "0.000");
                EXPECT_EQ(rows[2].label, "Baro Offset (V)");
                EXPECT_EQ(rows[2].value, "-0.000");
                EXPECT_EQ(rows[3].value, "0.800");
                EXPECT_EQ(rows[4].value, "32.26");
                EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf))) << pdf;
                // Each step's heading says when its set-up was made: the
                // environmental one today, in this run; the skipped steps
                // show the unit's factory set-up, dated as such.
                const auto heading = [&](const std::string& title)
                {
                    for (const LOG_ENTRY& row : rows)
                        if (row.kind == LOG_ENTRY::Header && row.label.rfind(title, 0) == 0)
                            return row.label;
                    return std::string();
                };
                const std::string factory = QVXCalLog::FormatDate(QVXAnalyzerSimStart::FactoryDate());
                const std::string before = " " + factory + " (set up before this run)";
                EXPECT_EQ(heading("Environmental Sensors"),
                          "Environmental Sensors " +
                              QVXCalLog::FormatDate(UnitSetup(cart).GetDateTime(HWS_EnvSetupDate)) +
                              " (set up in this run)");
                EXPECT_EQ(heading("Flow Sensor (Taquel)"), "Flow Sensor (Taquel)" + before);
                EXPECT_EQ(heading("Gas Exchange Sensors"), "Gas Exchange Sensors" + before);

                // The pump the gas step switched on is left
                // running by the question's default.
                answers.Clear();
                Click(dialog.ExitButton());
            });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Would you like to turn the pump off?"});
        const QVXHwSetupSettings stored = UnitSetup(cart);
        EXPECT_EQ(Minutes(stored.GetDateTime(HWS_EnvSetupDate)), Minutes(setupDate));
        QVXExpectPlatformNotStored(CProvisorApp::SIMULATED_COM_PORT);
    }
}

// `QVXAnalyzerSim --type 49 --scenario syringe`: the flow step with the
// syringe and efforts it proposes; the technician strokes as each page
// asks; Escape at the results: the passed set-up is saved by the
// question's default answer.
TEST_F(ProvisorProgramTest, TheTaquelFlowSetUpWithTheSyringePassesAndIsKeptAtExit)
{
    QVXSimulatedCart cart({UNIT_TYPE, Kind::SyringeStroke, false, 3.0});
    ASSERT_TRUE(cart.IsReady());
    std::vector<std::string> seen;
    const int status = Run(
        cart,
        [&](CProvisorDlg& dialog)
        {
            PressSetup(dialog);
            Click(dialog.SkipButton());
            ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
            EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Flow Sensor (Taquel)");
            auto* entry = dialog.findChild<QVXFlowSetupPnl*>();
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->SyringeEdit()->text().toStdString(), "3.0");
            EXPECT_EQ(entry->EffortsEdit()->GetEditVal(), 3);
            QVXSaveScreen(dialog, "ProvisorFlowEntry");
            // Next from the keyboard; then keys on whatever holds the focus
            // change nothing of the strokes the page just left asked for.
            dialog.NextButton()->setFocus();
            QTest::keyClick(dialog.NextButton(), Qt::Key_Space);
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_7, Qt::Key_Backspace})
            {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr ? focus : &dialog, key);
            }
            EXPECT_EQ(entry->SyringeEdit()->text().toStdString(), "3.0");
            // Zeroing, then the alignment strokes turn the pages by
            // themselves up to the review.
            ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 3)) << Instruction(dialog);
            QVXSaveScreen(dialog, "ProvisorFlowAlignment");
            ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 6)) << Instruction(dialog);
            QVXSaveScreen(dialog, "ProvisorFlowAlignmentReview");
            Click(dialog.NextButton());
            ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, QVXFlowSetup::FIRST_SHAPE_PAGE));
            QVXSaveScreen(dialog, "ProvisorFlowSlowTarget");
            // One key does not end minutes of strokes: No, the default,
            // and the technician strokes on.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            ASSERT_EQ(answers.Texts(),
                      std::vector<std::string>{"A measurement is running. Stop it and exit?"});
            EXPECT_TRUE(dialog.isVisible());
            answers.Clear();
            ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, QVXFlowSetup::PAGE_COUNT - 1, 400000))
                << Instruction(dialog) << " (strokes done: " << cart.Analyzer().GetSyringeStrokesDone()
                << ")";
            EXPECT_EQ(Instruction(dialog), PASSED);
            QVXSaveScreen(dialog, "ProvisorFlowResults");
            // No stroke was refused.
            seen = answers.Texts();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts()[0], "The following setups were successful:\nFlow Sensor (Taquel)\n\n"
                                  "Would you like to save passing setups to the device?");
    // Saved: the unit holds the new flow set-up, its four targets and the
    // syringe.
    const QVXHwSetupSettings stored = UnitSetup(cart);
    EXPECT_EQ(stored.GetInt(HWS_FSTAlgorithm), 1);
    EXPECT_DOUBLE_EQ(stored.GetDouble(HWS_FSTSyringeVol), 3.0);
    std::vector<int32_t> targets;
    stored.GetIntArray(HWS_FSTTargFlows, targets);
    targets.resize(4);
    EXPECT_EQ(targets, (std::vector<int32_t>{200, 700, 1700, 3100}));
    EXPECT_GT(stored.GetDouble(HWS_FlowInsLoSqrtGain), 0.0);
    QVXExpectPlatformNotStored(CProvisorApp::SIMULATED_COM_PORT);
}

// `QVXAnalyzerSim --type 49 --gas-cal-unit`, `Provisor --simulated-analyzer
// <first> --simulated-gas-cal-unit <second>`: the gas step from the serial
// numbers to its results, Next writes it into the unit, Report lists it.
TEST_F(ProvisorProgramTest, TheGasExchangeSetUpThroughTheGasCalibrationUnitPassesAndIsReported)
{
    auto wall = std::make_shared<AheadWallClock>();
    QVXSetWallClock(wall);
    QVXSimulatedCart cart({UNIT_TYPE, Kind::TidalBreathing, true});
    ASSERT_TRUE(cart.IsReady());
    QVXOleDateTime setupDate;
    const int status =
        Run(cart,
            [&](CProvisorDlg& dialog)
            {
                PressSetup(dialog);
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 0));
                EXPECT_TRUE(answers.Texts().empty());
                EXPECT_EQ(Instruction(dialog), "Enter GX setup information.");
                auto* entry = dialog.findChild<QVXGXSetupEntryDlg*>();
                ASSERT_NE(entry, nullptr);
                // A serial number with a blank is refused with its reason.
                Type(entry->CO2Edit(), "CO2 0815");
                Type(entry->O2Edit(), "O2-4711");
                Click(dialog.NextButton());
                EXPECT_EQ(dialog.Wizard().GetCurrentPage(), 0);
                EXPECT_TRUE(answers.Shown("Serial numbers cannot contain spaces."));
                Type(entry->CO2Edit(), "CO2-0815");
                QVXSaveScreen(dialog, "ProvisorGasEntry");
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 1));
                // The sample pump's five minutes of warm-up: the time left
                // shows, Next waits for it, Skip does not.
                ASSERT_TRUE(QVXWaitFor(
                    [&] { return Instruction(dialog).rfind("Waiting for device to be ready: 04:", 0) == 0; },
                    STEP_LIMIT_MS))
                    << Instruction(dialog);
                EXPECT_FALSE(dialog.NextButton()->isEnabled());
                EXPECT_TRUE(dialog.SkipButton()->isEnabled());
                QVXSaveScreen(dialog, "ProvisorGasWarmUp");
                wall->MoveOn(std::chrono::minutes(6));
                ASSERT_TRUE(QVXWaitFor([&] { return dialog.NextButton()->isEnabled(); }, STEP_LIMIT_MS));
                // The high sample flow is adjusted on the unit itself.
                EXPECT_EQ(Instruction(dialog), "\nAdjust the high GX sample flow to 120ccm.");
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 2));
                QVXSaveScreen(dialog, "ProvisorGasConnect");
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 5)) << Instruction(dialog);
                EXPECT_EQ(Instruction(dialog), PASSED);
                auto* results = dialog.findChild<QVXGXSetupPnl*>();
                ASSERT_NE(results, nullptr);
                for (int tab : {QVXGXSetupPnl::PressureTab, QVXGXSetupPnl::O2Tab, QVXGXSetupPnl::CO2Tab})
                {
                    results->SelectTab(tab);
                    QVXSaveScreen(dialog, "ProvisorGasResults" + std::to_string(tab));
                }
                setupDate = QVXSetup::Now();
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::HardwarePage, 0));

                std::string pdf;
                const std::vector<LOG_ENTRY> rows = ReportRows(dialog, "ProvisorGasReport", pdf, answers);
                const auto header = std::find_if(rows.begin(), rows.end(),
                                                 [](const LOG_ENTRY& row)
                                                 { return row.label.rfind("Gas Exchange Sensors", 0) == 0; });
                ASSERT_NE(header, rows.end());
                ASSERT_EQ(rows.end() - header, 13);
                EXPECT_EQ(header[3].label, "O2   O2-4711");
                EXPECT_EQ(header[8].label, "CO2   CO2-0815");
                for (auto row = header + 1; row != rows.end(); ++row)
                    EXPECT_FALSE(row->failed) << row->label << " " << row->value;
                EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf))) << pdf;
                answers.Clear();
                // The pump off this time.
                answers.AnswerNext(QMessageBox::Yes);
                Click(dialog.ExitButton());
            });
    QVXSetWallClock(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Would you like to turn the pump off?"});
    const QVXHwSetupSettings stored = UnitSetup(cart);
    EXPECT_EQ(Minutes(stored.GetDateTime(HWS_O2SetupDate)), Minutes(setupDate));
    EXPECT_EQ(stored.GetString(HWS_O2SerialNum), "O2-4711");
    EXPECT_EQ(stored.GetString(HWS_CO2SerialNum), "CO2-0815");
    QVXExpectPlatformNotStored(CProvisorApp::SIMULATED_COM_PORT);
}

// What goes wrong is shown as a real message: a zero of the flow while the
// patient of the tidal scenario breathes through leaking solenoids fails ("Error zeroing flow!") and
// the step goes back to its entry page; an analyzer that goes away while the
// room is read is a communication error, and Cancel returns to the hardware
// page.
TEST_F(ProvisorProgramTest, AFailedZeroAndALostLinkAreShownAsMessages)
{
    QVXSimulatedCart::Options faulty{UNIT_TYPE, Kind::TidalBreathing};
    faulty.leakingSolenoids = true;
    QVXSimulatedCart cart(faulty);
    ASSERT_TRUE(cart.IsReady());
    const int status =
        Run(cart,
            [&](CProvisorDlg& dialog)
            {
                PressSetup(dialog);
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                Click(dialog.NextButton());
                ASSERT_TRUE(QVXWaitFor([&] { return answers.Shown("Error zeroing flow!"); }, STEP_LIMIT_MS));
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                QVXSaveScreen(dialog, "ProvisorFlowZeroFailed");

                // Back to the hardware page and Setup again.
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 0));
                Click(dialog.SkipButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::HardwarePage, 0));
                Click(dialog.SetupButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::Environment, 0));
                Click(dialog.NextButton());
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::Environment, 1));
                answers.Clear();
                answers.AnswerNext(QMessageBox::Cancel);
                cart.Analyzer().Disappear();
                ASSERT_TRUE(QVXWaitFor([&] { return answers.Shown("硬件通信错误"); }, STEP_LIMIT_MS));
                ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::HardwarePage, 0));
                QVXSaveScreen(dialog, "ProvisorLostLink");
                Click(dialog.ExitButton());
            });
    EXPECT_EQ(status, 0);
}

// A second program on the cart: a first one streams from the unit when
// Setup is pressed. The wizard says the hardware is in use by another
// program and stays on the hardware page; nothing of it reaches the unit,
// and the first program's stream goes on.
TEST_F(ProvisorProgramTest, ASecondProgramOnTheCartIsToldTheHardwareIsInUseAndTheFirstStreamsOn)
{
    QVXSimulatedCart cart({UNIT_TYPE});
    ASSERT_TRUE(cart.IsReady());
    QVXFirstProgramOnCart first(UNIT_TYPE, cart.AnalyzerPath());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.FramesCome());
    cart.Analyzer().ClearCommands();

    const int status =
        Run(cart,
            [&](CProvisorDlg& dialog)
            {
                ChooseUnitFamily(dialog);
                Click(dialog.SetupButton());
                ASSERT_TRUE(QVXWaitFor([&] { return !answers.Texts().empty(); }, STEP_LIMIT_MS));
                EXPECT_EQ(answers.Texts().front(),
                          "The hardware is in use by another program. Close that program and "
                          "try again.\n" +
                              GetHwTypeName(HARDWARE_TYPE(UNIT_FAMILY), true) + "\n");
                EXPECT_TRUE(OnPage(dialog, QVXProvisorWizard::HardwarePage, 0));
                EXPECT_TRUE(first.FramesCome());
                answers.Clear();
                Click(dialog.ExitButton());
            });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(cart.Analyzer().CommandLetters().empty());
    EXPECT_TRUE(first.IsSampling());
    EXPECT_TRUE(first.FramesCome());
}

// Exit from the gas step, on its entry page and while a measurement runs
// (asked first, and answered Yes): the step stops, its channels are let go
// and the devices detach without a report; the only other question is the
// pump's, and nothing of the stopped measurement comes up behind it.
TEST_F(ProvisorProgramTest, LeavingFromTheGasStepStopsItAndDetachesCleanly)
{
    for (const bool measuring : {false, true})
    {
        SCOPED_TRACE(measuring ? "during the measurement" : "on the entry page");
        answers.Clear();
        auto wall = std::make_shared<AheadWallClock>();
        QVXSetWallClock(wall);
        QVXSimulatedCart cart({UNIT_TYPE, Kind::TidalBreathing, true});
        ASSERT_TRUE(cart.IsReady());
        const int status =
            Run(cart,
                [&](CProvisorDlg& dialog)
                {
                    PressSetup(dialog);
                    Click(dialog.SkipButton());
                    ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                    Click(dialog.SkipButton());
                    ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 0));
                    if (measuring)
                    {
                        auto* entry = dialog.findChild<QVXGXSetupEntryDlg*>();
                        ASSERT_NE(entry, nullptr);
                        Type(entry->CO2Edit(), "CO2-0815");
                        Type(entry->O2Edit(), "O2-4711");
                        wall->MoveOn(std::chrono::minutes(6));
                        Click(dialog.NextButton());
                        ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 1));
                        Click(dialog.NextButton());
                        ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 2));
                        Click(dialog.NextButton());
                        ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 3));
                        ASSERT_TRUE(QVXWaitFor(
                            [&] { return Instruction(dialog).find("Measuring") != std::string::npos; },
                            STEP_LIMIT_MS))
                            << Instruction(dialog);
                        answers.AnswerNext(QMessageBox::Yes);
                    }
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                    EXPECT_FALSE(dialog.isVisible());
                });
        QVXSetWallClock(nullptr);
        EXPECT_EQ(status, 0);
        std::vector<std::string> asked{"Would you like to turn the pump off?"};
        if (measuring)
            asked.insert(asked.begin(), "A measurement is running. Stop it and exit?");
        EXPECT_EQ(answers.Texts(), asked);
    }
}

// Without the gas-calibration unit the gas step still runs its pages, as the
// question on entering it lets it; each measurement that fails for want of
// the unit says so.
TEST_F(ProvisorProgramTest, AGasMeasurementWithoutTheCalibrationUnitSaysWhyItFailed)
{
    auto wall = std::make_shared<AheadWallClock>();
    QVXSetWallClock(wall);
    QVXSimulatedCart cart({UNIT_TYPE, Kind::TidalBreathing});
    ASSERT_TRUE(cart.IsReady());
    const std::string reason = "Failed!\nCan't find required device: ";
    const int status = Run(cart,
                           [&](CProvisorDlg& dialog)
                           {
                               PressSetup(dialog);
                               Click(dialog.SkipButton());
                               ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::FlowTaquel, 0));
                               Click(dialog.SkipButton());
                               ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 0));
                               wall->MoveOn(std::chrono::minutes(6));
                               Click(dialog.NextButton());
                               ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 1));
                               Click(dialog.NextButton());
                               ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 2));
                               answers.Clear();
                               Click(dialog.NextButton());
                               ASSERT_TRUE(OnPage(dialog, QVXProvisorWizard::GasExchange, 5));
                               QVXSaveScreen(dialog, "ProvisorGasWithoutUnit");
                           });
    QVXSetWallClock(nullptr);
    EXPECT_EQ(status, 0);
    ASSERT_GE(answers.Texts().size(), 2u);
    EXPECT_EQ(answers.Texts()[0].rfind("Measuring phase delay.\n" + reason, 0), 0u) << answers.Texts()[0];
    EXPECT_EQ(answers.Texts()[1].rfind("Sampling reference gas (21% O2, 0% CO2).\n" + reason, 0), 0u)
        << answers.Texts()[1];
}
