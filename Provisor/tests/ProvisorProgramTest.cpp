// The wizard program on the simulated analyzer, driven as a technician
// would drive it.
#include "QVXProvisorUnitProgramTest.h"

#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXCalSpreadPnl.h"
#include "QVXEnvSetup.h"
#include "QVXFlowSetupPnl.h"
#include "QVXGXSetup.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXCapturedReports.h"
#include "QVXVKTRBoss.h"

#include <cmath>

namespace
{
constexpr int SIMULATED_TYPE = 21;
} // namespace

TEST(ProvisorProgramTest, AUnitWithoutSetupStepsGoesBackToTheHardwarePageAndReportsItsHeaderAlone)
{
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXChooseHardwareType(SIMULATED_TYPE);
    QVXAnalyzerSimulator simulator(QVXAnalyzerSimulator::ForHardwareType(SIMULATED_TYPE));
    ASSERT_TRUE(simulator.IsReady());

    CProvisorApp::Options options;
    std::string error;
    ASSERT_TRUE(CProvisorApp::ParseCommandLine({"--simulated-analyzer", simulator.GetPortPath(), "/MODE1"},
                                               options, error));
    EXPECT_EQ(options.mode, 1);
    CProvisorApp app(options);
    CProvisorDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Hardware ID");
    EXPECT_TRUE(dialog.SetupButton()->isVisible());
    EXPECT_FALSE(dialog.NextButton()->isVisible());
    QVXSaveScreen(dialog, "ProvisorHardwarePage");

    dialog.SetupButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    EXPECT_TRUE(dialog.SetupButton()->isVisible());
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Set the hardware platform and select Setup or Print.");
    EXPECT_EQ(app.Boss().GetDeviceHwType(0), SIMULATED_TYPE);

    std::string pdf;
    dialog.SetReportHook(
        [&pdf](QVXCalLogDlg& report)
        {
            EXPECT_EQ(report.Panel()->Grid()->Sheet().GetMaxRows(), 1);
            pdf = report.OnPrint();
            report.CloseButton()->click();
        });
    dialog.ReportButton()->click();
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));

    dialog.ExitButton()->click();
    EXPECT_TRUE(messages.BoxTexts().empty());
    app.ExitInstance();
}

namespace
{
constexpr int ENVIRONMENT_TYPE = 49;

// A type-49 unit on the simulator, its own set-up in its memory, and the
// program started against it.
class ProvisorUnitProgramTest : public QVXProvisorUnitProgramTest
{
protected:
    ProvisorUnitProgramTest() : QVXProvisorUnitProgramTest(ENVIRONMENT_TYPE, QVXFlowSetup::TAQUEL) {}
};
} // namespace

TEST_F(ProvisorUnitProgramTest, AnEnvironmentalSetUpInTheSimulatorsRoomPassesAndIsWrittenIntoTheUnit)
{

    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();
    const QVXAnalyzerSimulator::Room room;
    QVXRunEnvironmentStep(dialog, app, room.temperatureCelsius, "ProvisorEnvironment");
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup Passed.  Review results and hit \"Next\" to save to device.");
    QVXSaveScreen(dialog, "ProvisorEnvironmentPassed");
    const auto results = app.EnvSetup().Results();
    const QVXOleDateTime setupDate = app.EnvSetup().GetSetupDate();

    QVXCapturedMessages messages;
    dialog.NextButton()->click();
    EXPECT_TRUE(messages.BoxTexts().empty());
    EXPECT_NE(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    // What the unit's memory holds now is what the step found.
    const QVXHwSetupSettings stored = ParsedImage();
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_EnvSetupDate)), ToMinutes(setupDate));
    for (int sensor = 0; sensor < 3; ++sensor)
    {
        EXPECT_FLOAT_EQ(float(stored.GetDouble(HWS_EnvTempOffsetV + sensor)),
                        float(results[size_t(sensor)].offset));
        EXPECT_FLOAT_EQ(float(stored.GetDouble(HWS_EnvTempGain + sensor)),
                        float(results[size_t(sensor)].gain));
    }
    // The flow set-up the simulator came with is untouched.
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_FlowSetupDate)), ToMinutes(IMAGE_DATE));
    dialog.reject();
}

TEST_F(ProvisorUnitProgramTest, AnEnvironmentalSetUpOutOfItsLimitsLeavesTheUnitsSetUpAsItWas)
{
    ASSERT_GT(ImageSize(), 0u);
    const std::vector<uint8_t> before = Image();

    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();
    QVXCapturedReports reports;

    // The report of what the unit holds: the simulator's own set-up.
    std::string pdf;
    dialog.SetReportHook(
        [&pdf](QVXCalLogDlg& report)
        {
            report.resize(525, 479);
            QVXSaveScreen(report, "ProvisorReport");
            pdf = report.OnPrint();
            report.CloseButton()->click();
        });
    dialog.ReportButton()->click();
    ASSERT_FALSE(pdf.empty());
    QVXKeepReport(pdf, "ProvisorSetupReport.pdf");
    for (const std::string& message : reports.Messages())
        ADD_FAILURE() << message;

    // A room 10 degrees warmer than the sensor says: its offset leaves the
    // limits.
    const QVXAnalyzerSimulator::Room room;
    QVXRunEnvironmentStep(dialog, app, room.temperatureCelsius + 10.0, "ProvisorEnvironmentWarm");
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup FAILED and cannot be saved to the device!");
    QVXSaveScreen(dialog, "ProvisorEnvironmentFailed");

    dialog.NextButton()->click();
    EXPECT_NE(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    EXPECT_EQ(Image(), before);
    // Escape, as the step pages have no Exit button.
    dialog.reject();
}

TEST_F(ProvisorUnitProgramTest, EveryStepOfAUnitIsEnteredOnTheSimulatorAndItsSetUpIsReadBackAndReported)
{
    QVXCapturedReports reports;

    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();

    const QVXAnalyzerSimulator::Room room;
    QVXRunEnvironmentStep(dialog, app, room.temperatureCelsius, "ProvisorEndToEndEnvironment");
    ASSERT_TRUE(dialog.InstructionPane()->toPlainText().startsWith("Setup Passed."));
    QVXSaveScreen(dialog, "ProvisorEndToEndEnvironmentPassed");
    dialog.NextButton()->click();

    // The Taquel flow sensor's entry: the settings' syringe and efforts.
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::FlowTaquel);
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Flow Sensor (Taquel)");
    QVXFlowSetup& flow = app.FlowSetup();
    EXPECT_EQ(flow.EntryPnl()->SyringeEdit()->text().toStdString(), "3.0");
    flow.EntryPnl()->EffortsEdit()->SetEditVal(1);
    EXPECT_EQ(dialog.Registry().numEfforts, 1);
    QVXSaveScreen(dialog, "ProvisorFlowEntry");
    QVXRunFlowStrokes(dialog, flow, simulator, {2.0, {0.2, 0.7, 1.7, 3.1}, 3.0, "ProvisorFlow"});

    // The gas-exchange sensors: the gas-calibration unit is not there, and
    // the wizard goes on without it.
    QVXCapturedMessages messages;
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::GasExchange);
    QVXGXSetup& gas = app.GXSetup();
    gas.EntryDlg()->SetO2Serial("O2-4711");
    gas.EntryDlg()->SetCO2Serial("CO2 0815");
    QVXSaveScreen(dialog, "ProvisorGasEntry");
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentPage(), 0);
    gas.EntryDlg()->SetCO2Serial("CO2-0815");
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentPage(), 1);
    EXPECT_EQ(gas.CO2Serial(), "CO2-0815");
    dialog.SkipButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    EXPECT_EQ(messages.BoxTexts(), (std::vector<std::string>{"Serial numbers cannot contain spaces."}));

    // The environmental and the Taquel flow set-ups were passed and saved;
    // the report reads what the unit holds.
    const QVXHwSetupSettings stored = ParsedImage();
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_EnvSetupDate)), ToMinutes(app.EnvSetup().GetSetupDate()));
    QVXExpectStoredFlowSetup(stored, flow, false, 3.0, {200, 700, 1700, 3100});
    const std::vector<LOG_ENTRY> rows = QVXReportRows(dialog, "ProvisorEndToEndReport");
    // The environmental step's five rows; the new flow set-up: header,
    // syringe, two alignments, then volumes, volts and transfer factors of
    // the four targets each way; no gas set-up.
    ASSERT_EQ(rows.size(), 5u + 12u + 3u * 9u);
    EXPECT_EQ(rows[0].label.rfind("Environmental Sensors", 0), 0u);
    EXPECT_FALSE(rows[4].failed);
    EXPECT_EQ(rows[5].label.rfind("Flow Sensor (Taquel)", 0), 0u);
    EXPECT_EQ(rows[17].label, "Vol (L)");
    EXPECT_EQ(rows[18].label, "   -0.200 L/S");
    EXPECT_EQ(rows[35].label, "STF");
    for (size_t row = 36; row < rows.size(); ++row)
        EXPECT_FALSE(rows[row].failed) << rows[row].label << " " << rows[row].value;
    for (const std::string& message : reports.Messages())
        ADD_FAILURE() << message;
    dialog.reject();
}
