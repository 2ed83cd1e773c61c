// The wizard program on the simulated analyzer, driven as a technician
// would drive it.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXCalSpreadPnl.h"
#include "QVXEnvSetup.h"
#include "QVXFlowSetup.h"
#include "QVXFlowSetupPnl.h"
#include "QVXFlowSetupTables.h"
#include "QVXGXSetup.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXEnvSetupPnl.h"
#include "QVXVTKEdit.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"
#include "QVXIOMan.h"
#include "QVXVKTR.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
constexpr int SIMULATED_TYPE = 21;

void ChooseHardwareType(int type)
{
    QVXSettingsValue value;
    value.type = QVX_REG_DWORD;
    value.dword = uint32_t(type);
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Common")
        .SetValue("nHardwareType", value);
}

// Keeps a copy of the report where the run's reports are looked at.
void KeepReport(const std::string& path, const std::string& name)
{
    const char* folder = std::getenv("QVX_REPORTS_DIR");
    if (folder == nullptr || *folder == '\0' || path.empty())
        return;
    QDir().mkpath(folder);
    const QString target = QString::fromUtf8(folder) + "/" + QString::fromStdString(name);
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path), target);
}
} // namespace

TEST(ProvisorProgramTest, AUnitWithoutSetupStepsGoesBackToTheHardwarePageAndReportsItsHeaderAlone)
{
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    ChooseHardwareType(SIMULATED_TYPE);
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
// The analyzer streams on the clock, as a real one does; nothing here
// reads the program's devices, which its own thread attaches and detaches.
class PacedStream
{
public:
    explicit PacedStream(QVXAnalyzerSimulator& simulator)
        : m_simulator(simulator), m_thread([&simulator] { simulator.RunPaced(); })
    {
    }
    ~PacedStream()
    {
        m_simulator.Stop();
        m_thread.join();
    }

private:
    QVXAnalyzerSimulator& m_simulator;
    std::thread m_thread;
};
} // namespace

namespace
{
constexpr int ENVIRONMENT_TYPE = 49;
const QVXOleDateTime IMAGE_DATE(2026, 12, 1, 8, 0, 0);

QVXAnalyzerSimulator::Config UnitWithSetupInMemory(int type)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(type);
    // The unit is being set up: the syringe's strokes are read as the flow
    // step reads them.
    config.flow = QVXAnalyzerSimCalibration::ForFlowSetupStrokes(type, 0);
    config.nvramMask = 0x5A;
    return config;
}

// The image keeps set-up dates to the minute.
std::chrono::minutes ToMinutes(const QVXOleDateTime& date)
{
    return std::chrono::floor<std::chrono::minutes>(date.ToSysSeconds().time_since_epoch());
}

size_t ImageSize(const QVXAnalyzerSimulator& simulator)
{
    return QVXAnalyzerSimSetupImage::Build(simulator.GetConfig(), IMAGE_DATE).size();
}

std::vector<uint8_t> Image(const QVXAnalyzerSimulator& simulator)
{
    return simulator.GetMemory(0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS, int(ImageSize(simulator)));
}

// The set-up the unit's memory holds, as its I/O manager reads it.
QVXHwSetupSettings ParsedImage(const QVXAnalyzerSimulator& simulator)
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    EXPECT_TRUE(QVXDKTRNVRAMSetup(simulator.GetConfig().hwType)
                    .ParseImage(QVXDKTRNVRAMSetup::VERSION, Image(simulator), &setup));
    return setup;
}

// A type-49 unit on the simulator, its own set-up in its memory, and the
// program started against it.
class ProvisorUnitProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        ChooseHardwareType(ENVIRONMENT_TYPE);
        ASSERT_TRUE(simulator.IsReady());
        QVXAnalyzerSimSetupImage::Install(simulator, IMAGE_DATE);
        CProvisorApp::Options options;
        options.simulatedAnalyzerPath = simulator.GetPortPath();
        m_app = std::make_unique<CProvisorApp>(options);
        m_dialog = &m_app->InitInstance();
        m_dialog->OnInitDialog();
        m_dialog->show();
        m_stream = std::make_unique<PacedStream>(simulator);
    }
    void TearDown() override
    {
        m_stream.reset();
        if (m_app)
            m_app->ExitInstance();
    }
    CProvisorApp& App() { return *m_app; }
    CProvisorDlg& Dialog() { return *m_dialog; }

    QVXFreshSettings fresh;
    QVXAnalyzerSimulator simulator{UnitWithSetupInMemory(ENVIRONMENT_TYPE)};

private:
    std::unique_ptr<CProvisorApp> m_app;
    CProvisorDlg* m_dialog = nullptr;
    std::unique_ptr<PacedStream> m_stream;
};

// Setup, then the environmental step with the room entered, measured and
// judged: the wizard ends on the step's results page.
void RunEnvironmentStep(CProvisorDlg& dialog, CProvisorApp& app, double temperatureC,
                        const std::string& screenPrefix)
{
    QVXCapturedMessages messages;
    dialog.SetupButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    for (const std::string& text : messages.BoxTexts())
        ADD_FAILURE() << text;
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Environmental Sensors");
    const QVXAnalyzerSimulator::Room room;
    QVXEnvSetupPnl& panel = *app.EnvSetup().Panel();
    panel.TemperatureEdit()->SetEditFPVal(temperatureC, 2);
    panel.PressureEdit()->SetEditFPVal(room.pressureMmHg, 1);
    panel.HumidityEdit()->SetEditFPVal(room.humidityPercent, 2);
    QVXSaveScreen(dialog, screenPrefix + "Entry");
    dialog.NextButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 1);
    // The live readings arrive; Next asks the controller to finish, and its
    // report opens the results page.
    ASSERT_TRUE(QVXWaitFor([&] { return !panel.Buddy(1)->text().isEmpty(); }, 60000));
    QVXSaveScreen(dialog, screenPrefix + "Measuring");
    dialog.NextButton()->click();
    ASSERT_TRUE(QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == 2; }, 60000));
}

// The syringe stroked as each page asks: the analyzer's stream starts twice
// for zeroing, then once a stroke; the unit is still while it zeroes.
void RunTaquelFlowStep(CProvisorDlg& dialog, QVXFlowSetup& flow, QVXAnalyzerSimulator& simulator)
{
    using Scenario = QVXAnalyzerScenario;
    // Each stroke a tenth under its guideline: the syringe's half sine
    // peaks at pi / 2 x its mean, which must stay below the low range's full
    // scale, and its tails under the low range's noise threshold read as no
    // flow, which lifts the slow strokes' mean.
    const auto stroke = [](double target) { return Scenario::SyringeStrokeAt(0.9 * target); };
    const double alignment = 2.0;
    const std::vector<double> targets{0.2, 0.7, 1.7, 3.1};
    std::vector<Scenario> strokes{Scenario(), Scenario(), stroke(-alignment), stroke(alignment)};
    for (double target : targets)
    {
        strokes.push_back(stroke(-target));
        strokes.push_back(stroke(target));
    }
    simulator.QueueScenarios(strokes);
    dialog.NextButton()->click();
    // A stroke of the slow target lasts over fifteen seconds.
    const auto onPage = [&](int page)
    { return QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == page; }, 60000); };
    ASSERT_TRUE(onPage(3)) << dialog.InstructionPane()->toPlainText().toStdString();
    ASSERT_TRUE(onPage(6)) << dialog.InstructionPane()->toPlainText().toStdString();
    QVXSaveScreen(dialog, "ProvisorFlowAlignment");
    dialog.NextButton()->click();
    ASSERT_TRUE(onPage(9)) << dialog.InstructionPane()->toPlainText().toStdString();
    QVXSaveScreen(dialog, "ProvisorFlowSlowTarget");
    for (int page : {10, 12, 14, 26})
        ASSERT_TRUE(onPage(page)) << page << ": " << dialog.InstructionPane()->toPlainText().toStdString();
    ASSERT_TRUE(onPage(26)) << dialog.InstructionPane()->toPlainText().toStdString();
    QVXSaveScreen(dialog, "ProvisorFlowResults");
    EXPECT_EQ(flow.TargetFlows(), targets);
    // Every accepted stroke kept to its guideline and moved the whole syringe.
    ASSERT_EQ(flow.StrokeStats().size(), 2 * targets.size());
    for (size_t index = 0; index < flow.StrokeStats().size(); ++index)
    {
        const STROKE_STATS& stats = flow.StrokeStats()[index];
        const double target = (index % 2 == 0 ? -1.0 : 1.0) * targets[index / 2];
        EXPECT_NEAR(stats.flowAvg, target, 0.15 * targets[index / 2]) << index;
        EXPECT_NEAR(stats.volume, 3.0, 0.15) << index;
    }
    EXPECT_GT(flow.InsAlign().loGain, 0.0);
    EXPECT_GT(flow.ExpAlign().loGain, 0.0);
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup Passed.  Review results and hit \"Next\" to save to device.");
    dialog.NextButton()->click();
}
} // namespace

TEST_F(ProvisorUnitProgramTest, AnEnvironmentalSetUpInTheSimulatorsRoomPassesAndIsWrittenIntoTheUnit)
{

    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();
    const QVXAnalyzerSimulator::Room room;
    RunEnvironmentStep(dialog, app, room.temperatureCelsius, "ProvisorEnvironment");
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
    const QVXHwSetupSettings stored = ParsedImage(simulator);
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
    ASSERT_GT(ImageSize(simulator), 0u);
    const std::vector<uint8_t> before = Image(simulator);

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
    KeepReport(pdf, "ProvisorSetupReport.pdf");
    for (const std::string& message : reports.Messages())
        ADD_FAILURE() << message;

    // A room 10 degrees warmer than the sensor says: its offset leaves the
    // limits.
    const QVXAnalyzerSimulator::Room room;
    RunEnvironmentStep(dialog, app, room.temperatureCelsius + 10.0, "ProvisorEnvironmentWarm");
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup FAILED and cannot be saved to the device!");
    QVXSaveScreen(dialog, "ProvisorEnvironmentFailed");

    dialog.NextButton()->click();
    EXPECT_NE(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    EXPECT_EQ(Image(simulator), before);
    // Escape, as the step pages have no Exit button.
    dialog.reject();
}

TEST_F(ProvisorUnitProgramTest, EveryStepOfAUnitIsEnteredOnTheSimulatorAndItsSetUpIsReadBackAndReported)
{
    QVXCapturedReports reports;

    CProvisorApp& app = App();
    CProvisorDlg& dialog = Dialog();

    const QVXAnalyzerSimulator::Room room;
    RunEnvironmentStep(dialog, app, room.temperatureCelsius, "ProvisorEndToEndEnvironment");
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
    RunTaquelFlowStep(dialog, flow, simulator);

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
    const QVXHwSetupSettings stored = ParsedImage(simulator);
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_EnvSetupDate)), ToMinutes(app.EnvSetup().GetSetupDate()));
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_FlowSetupDate)), ToMinutes(flow.GetSetupDate()));
    EXPECT_EQ(stored.GetInt(HWS_FSTAlgorithm), 1);
    EXPECT_DOUBLE_EQ(stored.GetDouble(HWS_FSTSyringeVol), 3.0);
    const auto thousandths = [&](int id)
    {
        std::vector<int32_t> values;
        stored.GetIntArray(id, values);
        values.resize(flow.TargetFlows().size());
        return values;
    };
    const auto scaled = [](const std::vector<double>& values)
    {
        std::vector<int32_t> result;
        for (double value : values)
            result.push_back(int32_t(std::fabs(value) * 1000.0 + 0.5));
        return result;
    };
    EXPECT_EQ(thousandths(HWS_FSTTargFlows), (std::vector<int32_t>{200, 700, 1700, 3100}));
    EXPECT_EQ(thousandths(HWS_FSTInsStrokeVols), scaled(flow.InsShape().volumes));
    EXPECT_EQ(thousandths(HWS_FSTInsStrokeVolts), scaled(flow.InsShape().volts));
    EXPECT_EQ(thousandths(HWS_FSTExpStrokeVolts), scaled(flow.ExpShape().volts));
    EXPECT_FLOAT_EQ(float(stored.GetDouble(HWS_FlowInsLoSqrtGain)), float(flow.InsAlign().loGain));
    EXPECT_FLOAT_EQ(float(stored.GetDouble(HWS_FlowExpHiSqrtGain)), float(flow.ExpAlign().hiGain));
    EXPECT_FLOAT_EQ(float(stored.GetDouble(HWS_FlowInsPhaseDiff)), float(flow.InsAlign().phaseDiff));
    std::vector<LOG_ENTRY> rows;
    std::string pdf;
    dialog.SetReportHook(
        [&](QVXCalLogDlg& report)
        {
            report.resize(525, 700);
            QVXSaveScreen(report, "ProvisorEndToEndReport");
            rows = report.Log().Rows();
            pdf = report.OnPrint();
            report.CloseButton()->click();
        });
    dialog.ReportButton()->click();
    ASSERT_FALSE(pdf.empty());
    KeepReport(pdf, "ProvisorEndToEndReport.pdf");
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
