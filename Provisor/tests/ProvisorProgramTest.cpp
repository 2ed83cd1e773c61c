// The wizard program on the simulated analyzer, driven as a technician
// would drive it.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXCalLogDlg.h"
#include "QVXCalSpreadPnl.h"
#include "QVXEnvSetupPnl.h"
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
#include "QVXIOMan.h"
#include "QVXVKTR.h"
#include "QVXCapturedMessages.h"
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
// Streams while the program samples, a little ahead of it.
class Feeder
{
public:
    Feeder(QVXAnalyzerSimulator& simulator, QVXVKTRBoss& boss)
        : m_thread(
              [this, &simulator, &boss]
              {
                  while (m_running)
                  {
                      QVXVKTR* device = boss.GetDevice(0);
                      QVXIOMan* manager = device != nullptr ? device->GetIOMan() : nullptr;
                      if (manager != nullptr && boss.IsSampling() && simulator.IsStreaming() &&
                          manager->GetPendingCount() < 50)
                          simulator.EmitPackets(4);
                      std::this_thread::yield();
                  }
              })
    {
    }
    ~Feeder()
    {
        m_running = false;
        m_thread.join();
    }

private:
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};
} // namespace

TEST(ProvisorProgramTest, AnEnvironmentalSetUpOutOfItsLimitsLeavesTheUnitsSetUpAsItWas)
{
    constexpr int UNIT_TYPE = 49;
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    ChooseHardwareType(UNIT_TYPE);
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(UNIT_TYPE);
    config.flow = QVXAnalyzerSimCalibration::FromSettings(UNIT_TYPE, false);
    config.nvramMask = 0x5A;
    QVXAnalyzerSimulator simulator(config);
    ASSERT_TRUE(simulator.IsReady());
    QVXAnalyzerSimSetupImage::Install(simulator, QVXOleDateTime(2026, 12, 1, 8, 0, 0));
    const size_t imageSize =
        QVXAnalyzerSimSetupImage::Build(simulator.GetConfig(), QVXOleDateTime(2026, 12, 1, 8, 0, 0)).size();
    ASSERT_GT(imageSize, 0u);
    const std::vector<uint8_t> before =
        simulator.GetMemory(0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS, int(imageSize));

    CProvisorApp::Options options;
    options.simulatedAnalyzerPath = simulator.GetPortPath();
    CProvisorApp app(options);
    CProvisorDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    dialog.show();
    Feeder feeder(simulator, app.Boss());

    // The report of what the unit holds: the simulator's environmental
    // set-up, whose humidity gain lies below the limits.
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

    dialog.SetupButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment) << messages.BoxTexts().size();
    for (const std::string& text : messages.BoxTexts())
        ADD_FAILURE() << text;

    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Environmental Sensors");
    QVXSaveScreen(dialog, "ProvisorEnvironmentEntry");
    dialog.NextButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 1);
    // The live readings arrive; Next asks the controller to finish, and its
    // report opens the results page.
    ASSERT_TRUE(
        QVXWaitFor([&] { return dialog.InstructionPane()->toPlainText().startsWith("Adjust"); }, 5000));
    ASSERT_TRUE(QVXWaitFor([&] { return !app.EnvSetup().Panel()->Buddy(1)->text().isEmpty(); }, 60000));
    QVXSaveScreen(dialog, "ProvisorEnvironmentMeasuring");
    dialog.NextButton()->click();
    ASSERT_TRUE(QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == 2; }, 60000));
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup FAILED and cannot be saved to the device!");
    QVXSaveScreen(dialog, "ProvisorEnvironmentFailed");

    dialog.NextButton()->click();
    EXPECT_NE(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    EXPECT_EQ(simulator.GetMemory(0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS, int(imageSize)), before);
    // Escape, as the step pages have no Exit button.
    dialog.reject();
    app.ExitInstance();
}
