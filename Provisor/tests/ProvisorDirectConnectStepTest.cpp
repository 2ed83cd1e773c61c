// The direct-connect pneumotach's flow set-up on a unit that has one: the
// wizard's window built in the test on the simulated analyzer, each stroke
// queued as the page asks for it. (The README's runs of the whole program
// are ProvisorProgramTest.)
#include "QVXProvisorUnitProgramTest.h"

#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXCapturedReports.h"
#include "QVXFlowSetupPnl.h"

#include <cmath>

namespace
{
constexpr int DIRECT_CONNECT_TYPE = 32;

class ProvisorDirectConnectStepTest : public QVXProvisorUnitProgramTest
{
protected:
    ProvisorDirectConnectStepTest()
        : QVXProvisorUnitProgramTest(DIRECT_CONNECT_TYPE, QVXFlowSetup::DIRECT_CONNECT)
    {
    }
};
} // namespace

TEST_F(ProvisorDirectConnectStepTest, FiveTargetsAreStrokedStoredInTheUnitReadBackAndReported)
{
    QVXCapturedReports reports;
    QVXCapturedMessages messages;
    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();

    // The environmental step comes first on this unit; it is skipped.
    dialog.SetupButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    dialog.SkipButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::FlowDirectConnect);
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Flow Sensor (Direct Connect)");
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Enter volume of syringe to be used.\n"
              "Connect a Direct Connect pneumotach and fully inject the syringe.");

    // A litre syringe keeps the slow target's strokes short.
    QVXFlowSetup& flow = app.FlowDCSetup();
    flow.EntryPnl()->SyringeEdit()->SetEditFPVal(1.0, 1);
    flow.EntryPnl()->EffortsEdit()->SetEditVal(1);
    EXPECT_DOUBLE_EQ(dialog.Registry().syringeVol, 1.0);
    QVXSaveScreen(dialog, "ProvisorDirectConnectEntry");
    const std::vector<double> targets{0.1, 0.3, 0.5, 0.8, 3.0};
    QVXRunFlowStrokes(dialog, flow, simulator, {0.5, targets, 1.0, "ProvisorDirectConnect"});
    if (HasFatalFailure())
    {
        for (const std::string& text : messages.BoxTexts())
            ADD_FAILURE() << text;
        for (const std::string& message : reports.Messages())
            ADD_FAILURE() << message;
        return;
    }

    // Saved on Next; the gas-exchange step follows and is skipped.
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::GasExchange);
    dialog.SkipButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    // No zeroing or writing went wrong; the gas-calibration unit is not there.
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{"Can't find required device: VKTR Analyzer 37"}));

    // The unit's memory holds the direct-connect set-up the step found.
    const QVXHwSetupSettings stored = ParsedImage();
    QVXExpectStoredFlowSetup(stored, flow, true, 1.0, {100, 300, 500, 800, 3000});

    const std::vector<LOG_ENTRY> rows = QVXReportRows(dialog, "ProvisorDirectConnectReport");
    // The environmental set-up the unit came with (five rows); the new
    // direct-connect set-up: header, syringe, two alignments, then volumes,
    // volts and transfer factors of the five targets each way; no gas set-up.
    ASSERT_EQ(rows.size(), 5u + 12u + 3u * 11u);
    EXPECT_EQ(rows[5].label.rfind("Flow Sensor (Direct Connect)", 0), 0u);
    EXPECT_EQ(rows[6].value, "1.0");
    EXPECT_EQ(rows[17].label, "Vol (L)");
    EXPECT_EQ(rows[18].label, "   -0.100 L/S");
    EXPECT_EQ(rows[22].label, "   -3.000 L/S");
    EXPECT_EQ(rows[23].label, "   0.100 L/S");
    EXPECT_EQ(rows[39].label, "STF");
    for (size_t row = 40; row < rows.size(); ++row)
        EXPECT_FALSE(rows[row].failed) << rows[row].label << " " << rows[row].value;
    for (const std::string& message : reports.Messages())
        ADD_FAILURE() << message;
    dialog.reject();
}
