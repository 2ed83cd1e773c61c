// The wizard's gas-exchange step on the simulated bench: the analyzer as
// device 0 and the gas-calibration unit beside it as device 1, driven as a
// technician would drive them.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXGXCalTestController.h"
#include "QVXGXAdjSetupPnl.h"
#include "QVXGXSetup.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXGXSetupPnl.h"
#include "QVXVTKEdit.h"
#include "QVXVTKGasCalResultsPnl.h"
#include "QVXChartData.h"

#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXGasCalUnitSim.h"
#pragma pop_macro("signals")
#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
constexpr int UNIT_TYPE = 49;
const QVXOleDateTime IMAGE_DATE(2026, 12, 1, 8, 0, 0);
// Long enough for the sample pump's warm-up on the analyzer's type.
constexpr std::chrono::minutes PUMP_WARM_UP{6};
// The calibration and the phase delay each sample for several seconds.
constexpr int STEP_LIMIT_MS = 120000;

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

// The bench: the analyzer with its own set-up in its memory, the unit with
// the cylinders given, the program started against both, the analyzer
// streaming on the clock.
class ProvisorGasStepProgramTest : public ::testing::Test
{
protected:
    explicit ProvisorGasStepProgramTest(QVXGasCalUnitSim::Gases gases = {}) : unit(analyzer, gases) {}

    static QVXAnalyzerSimulator::Config Analyzer()
    {
        QVXAnalyzerSimulator::Config config = QVXGasCalUnitSim::BenchAnalyzer(UNIT_TYPE);
        config.nvramMask = 0x5A;
        return config;
    }

    void SetUp() override
    {
        QVXEnsureApplication();
        QVXSetWallClock(m_wall);
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Common")
            .SetValue("nHardwareType", QVXSettingsValue::DWord(uint32_t(UNIT_TYPE)));
        ASSERT_TRUE(analyzer.IsReady());
        ASSERT_TRUE(unit.IsReady());
        QVXAnalyzerSimSetupImage::Install(analyzer, IMAGE_DATE);
        CProvisorApp::Options options;
        options.simulatedAnalyzerPath = analyzer.GetPortPath();
        options.simulatedGasCalUnitPath = unit.GetPortPath();
        m_app = std::make_unique<CProvisorApp>(options);
        m_dialog = &m_app->InitInstance();
        m_dialog->OnInitDialog();
        m_dialog->show();
        m_stream = std::thread([this] { analyzer.RunPaced(); });
    }
    void TearDown() override
    {
        analyzer.Stop();
        if (m_stream.joinable())
            m_stream.join();
        if (m_app)
            m_app->ExitInstance();
        QVXSetWallClock(nullptr);
    }

    // Setup, the earlier steps skipped, the gas step's serial numbers typed
    // and the sample pump warmed up; then the pages up to the results.
    void RunGasStep(const std::string& screenPrefix)
    {
        CProvisorDlg& dialog = *m_dialog;
        QVXGXSetup& gas = m_app->GXSetup();
        QVXCapturedMessages messages;
        dialog.SetupButton()->click();
        while (dialog.Wizard().GetCurrentStep() != QVXProvisorWizard::GasExchange &&
               dialog.Wizard().GetCurrentStep() != QVXProvisorWizard::HardwarePage)
            dialog.SkipButton()->click();
        ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::GasExchange);
        // The unit was found beside the analyzer.
        EXPECT_TRUE(messages.BoxTexts().empty()) << messages.BoxTexts().front();
        EXPECT_EQ(m_app->Boss().GetDeviceHwType(1), QVXGasCalUnitSim::UNIT_TYPE);
        EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Gas Exchange Sensors");
        EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(), "Enter GX setup information.");
        EXPECT_TRUE(m_app->Boss().GetSwitchState(IOSW_GXVacuum));

        QTest::keyClicks(gas.EntryDlg()->CO2Edit(), "CO2-0815");
        gas.EntryDlg()->O2Edit()->setFocus();
        gas.EntryDlg()->O2Edit()->selectAll();
        QTest::keyClicks(gas.EntryDlg()->O2Edit(), "O2-4711");
        QVXSaveScreen(dialog, screenPrefix + "Entry");
        m_wall->MoveOn(PUMP_WARM_UP);
        dialog.NextButton()->click();
        EXPECT_EQ(gas.CO2Serial(), "CO2-0815");
        EXPECT_EQ(gas.O2Serial(), "O2-4711");

        // The high sample flow: the sample pressure comes in live.
        ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 1);
        ASSERT_TRUE(QVXWaitFor([&] { return !gas.AdjustPnl()->Buddy()->text().isEmpty(); }, STEP_LIMIT_MS));
        dialog.NextButton()->click();
        ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 2);
        EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
                  "Connect umbilical to gas cal home port, and turn on gases.");
        QVXSaveScreen(dialog, screenPrefix + "Connect");

        // The gases through the unit's valves, then the phase delay; the
        // controller's reports turn the pages.
        dialog.NextButton()->click();
        ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 3);
        EXPECT_FALSE(dialog.NextButton()->isEnabled());
        ASSERT_TRUE(QVXWaitFor([&] { return unit.Peer().GetSwitchOutput(0); }, STEP_LIMIT_MS));
        QVXSaveScreen(dialog, screenPrefix + "Sampling");
        ASSERT_TRUE(QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == 5; }, STEP_LIMIT_MS))
            << dialog.InstructionPane()->toPlainText().toStdString();
        for (int tab : {QVXGXSetupPnl::PressureTab, QVXGXSetupPnl::O2Tab, QVXGXSetupPnl::CO2Tab})
        {
            gas.ResultsPnl()->SelectTab(tab);
            QVXSaveScreen(dialog, screenPrefix + "Results" + std::to_string(tab));
        }
        gas.ResultsPnl()->SelectTab(QVXGXSetupPnl::O2Tab);
        // Both gases came through the unit, each closed again.
        const std::vector<std::string> letters = unit.Peer().CommandLetters();
        EXPECT_GE(std::count(letters.begin(), letters.end(), "WFC"), 4);
        EXPECT_FALSE(unit.IsReferenceOpen());
        EXPECT_FALSE(unit.IsCalibrationOpen());
    }

    std::vector<uint8_t> Image() const
    {
        const size_t size = QVXAnalyzerSimSetupImage::Build(analyzer.GetConfig(), IMAGE_DATE).size();
        return analyzer.GetMemory(0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS, int(size));
    }

    QVXFreshSettings fresh;
    QVXAnalyzerSimulator analyzer{Analyzer()};
    QVXGasCalUnitSim unit;
    std::unique_ptr<CProvisorApp> m_app;
    CProvisorDlg* m_dialog = nullptr;

private:
    std::shared_ptr<AheadWallClock> m_wall = std::make_shared<AheadWallClock>();
    std::thread m_stream;
};

class ProvisorGasStepEmptyCylinderTest : public ProvisorGasStepProgramTest
{
protected:
    ProvisorGasStepEmptyCylinderTest()
        : ProvisorGasStepProgramTest(QVXGasCalUnitSim::EmptyCalibrationCylinder())
    {
    }
};

// Keeps a copy of the report where the run's reports are looked at.
void KeepGasReport(const std::string& path)
{
    const char* folder = std::getenv("QVX_REPORTS_DIR");
    if (folder == nullptr || *folder == '\0' || path.empty())
        return;
    QDir().mkpath(folder);
    const QString target = QString::fromUtf8(folder) + "/ProvisorGasStepReport.pdf";
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path), target);
}

std::chrono::minutes ToMinutes(const QVXOleDateTime& date)
{
    return std::chrono::floor<std::chrono::minutes>(date.ToSysSeconds().time_since_epoch());
}
} // namespace

TEST_F(ProvisorGasStepProgramTest, TheGasesThroughTheUnitPassAndTheSetUpIsStoredReadBackAndReported)
{
    RunGasStep("ProvisorGasStep");
    CProvisorDlg& dialog = *m_dialog;
    QVXGXSetup& gas = m_app->GXSetup();
    ASSERT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup Passed.  Review results and hit \"Next\" to save to device.");
    EXPECT_FALSE(gas.HasFailed());
    // The graphs: each gas's step from the reference to the calibration gas,
    // its three markers on the way.
    using Panel = QVXVTKGasCalResultsPnl;
    for (Panel* panel : {gas.ResultsPnl()->O2(), gas.ResultsPnl()->CO2()})
    {
        const bool o2 = panel == gas.ResultsPnl()->O2();
        const std::vector<double>& measured = *panel->ChartData()->YData(Panel::MEASURED_SERIES);
        ASSERT_GT(measured.size(), 100u);
        EXPECT_NEAR(measured.front(), o2 ? 21.0 : 0.0, 0.1);
        EXPECT_NEAR(measured.back(), o2 ? 12.0 : 5.0, 0.1);
        const std::vector<double>& markers = *panel->ChartData()->YData(Panel::MARKER_SERIES);
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_TRUE(o2 ? markers[0] > markers[1] && markers[1] > markers[2]
                       : markers[0] < markers[1] && markers[1] < markers[2]);
    }

    QVXCapturedMessages messages;
    dialog.NextButton()->click();
    EXPECT_TRUE(messages.BoxTexts().empty());
    EXPECT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);

    // What the analyzer's memory holds now, as its I/O manager reads it, is
    // what the step found.
    QVXHwSetupSettings stored;
    stored.AddEntries();
    ASSERT_TRUE(QVXDKTRNVRAMSetup(UNIT_TYPE).ParseImage(QVXDKTRNVRAMSetup::VERSION, Image(), &stored));
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_CO2SetupDate)), ToMinutes(gas.GetSetupDate()));
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_O2SetupDate)), ToMinutes(gas.GetSetupDate()));
    EXPECT_EQ(stored.GetString(HWS_CO2SerialNum), "CO2-0815");
    EXPECT_EQ(stored.GetString(HWS_O2SerialNum), "O2-4711");
    QVXVKTRBoss& boss = m_app->Boss();
    for (int id : {HWS_CO2SetupBarommHg, HWS_O2SetupBarommHg, HWS_CO2HiSampPr, HWS_O2HiSampPr,
                   HWS_CO2HiRespTime, HWS_CO2HiPhaseDelay, HWS_O2HiRespTime, HWS_O2HiPhaseDelay,
                   HWS_CO2HiGain, HWS_O2HiGain, HWS_O2HiOffset, HWS_CO2HiRefDimV, HWS_CO2HiCalV})
        EXPECT_FLOAT_EQ(float(stored.GetDouble(id)), float(boss.GetDevSpecDouble(0, id))) << id;
    // The memory keeps values to a fixed resolution.
    EXPECT_NEAR(stored.GetDouble(HWS_O2HiOffset), gas.O2Offset(), 1e-4);
    EXPECT_NEAR(stored.GetDouble(HWS_CO2HiCalV), gas.CO2CalV(), 1e-4);
    // The bench's sample line: half a second's transit on both analyzers,
    // the cell pumped down from the room's 760 mmHg.
    EXPECT_NEAR(stored.GetDouble(HWS_O2HiPhaseDelay), QVXGasCalUnitSim::BENCH_LINE_DELAY_SECONDS, 0.15);
    EXPECT_NEAR(stored.GetDouble(HWS_CO2HiPhaseDelay), QVXGasCalUnitSim::BENCH_LINE_DELAY_SECONDS, 0.15);
    EXPECT_NEAR(stored.GetDouble(HWS_O2HiSampPr), 760.0 - QVXGasCalUnitSim::BENCH_PUMP_DROP_MMHG, 2.0);
    // The environmental set-up the analyzer came with is untouched.
    EXPECT_EQ(ToMinutes(stored.GetDateTime(HWS_EnvSetupDate)), ToMinutes(IMAGE_DATE));

    // The report reads the set-up back from the analyzer.
    std::vector<LOG_ENTRY> rows;
    std::string pdf;
    dialog.SetReportHook(
        [&](QVXCalLogDlg& report)
        {
            report.resize(525, 700);
            QVXSaveScreen(report, "ProvisorGasStepReport");
            rows = report.Log().Rows();
            pdf = report.OnPrint();
            report.CloseButton()->click();
        });
    dialog.ReportButton()->click();
    ASSERT_FALSE(pdf.empty());
    KeepGasReport(pdf);
    const auto header =
        std::find_if(rows.begin(), rows.end(),
                     [](const LOG_ENTRY& row) { return row.label.rfind("Gas Exchange Sensors", 0) == 0; });
    ASSERT_NE(header, rows.end());
    ASSERT_EQ(rows.end() - header, 13);
    EXPECT_EQ(header[3].label, "O2   O2-4711");
    EXPECT_EQ(header[8].label, "CO2   CO2-0815");
    for (auto row = header + 1; row != rows.end(); ++row)
        EXPECT_FALSE(row->failed) << row->label << " " << row->value;
    dialog.reject();
}

TEST_F(ProvisorGasStepEmptyCylinderTest, ACalibrationGasThatNeverArrivesFailsAndLeavesTheAnalyzerAsItWas)
{
    const std::vector<uint8_t> before = Image();
    RunGasStep("ProvisorGasStepEmpty");
    CProvisorDlg& dialog = *m_dialog;
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup FAILED and cannot be saved to the device!");
    EXPECT_TRUE(m_app->GXSetup().HasFailed());
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    EXPECT_EQ(Image(), before);
    dialog.reject();
}

TEST(ProvisorGasStepCommandLineTest, TheSimulatedUnitsPathFollowsItsOptionAndIsRequired)
{
    CProvisorApp::Options options;
    std::string error;
    ASSERT_TRUE(CProvisorApp::ParseCommandLine(
        {"--simulated-analyzer", "/dev/pts/7", "--simulated-gas-cal-unit", "/dev/pts/8", "/MODE1"}, options,
        error));
    EXPECT_EQ(options.simulatedAnalyzerPath, "/dev/pts/7");
    EXPECT_EQ(options.simulatedGasCalUnitPath, "/dev/pts/8");
    EXPECT_EQ(options.mode, 1);
    EXPECT_FALSE(CProvisorApp::ParseCommandLine({"--simulated-gas-cal-unit"}, options, error));
    EXPECT_EQ(error, "--simulated-gas-cal-unit needs a device path.");
}
