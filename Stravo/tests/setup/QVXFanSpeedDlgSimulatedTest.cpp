// The fan-speed screen on the simulated analyzer breathing room air, opened
// on the workstation's hardware (no way leads to it from the program on a
// fresh data home: it needs a canopy test's gas calibration). The readings
// run while the screen is open, the first Apply makes them the ambient
// reference, the second closes.
#include "CStravoApp.h"
#include "QVXFanSpeedDlg.h"
#include "QVXFanSpeedGraph.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"
#include "QVXFormat.h"

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerFeeder.h"
#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
constexpr int SIMULATED_TYPE = 21;
constexpr int STEP_LIMIT_MS = 60000;

class QVXFanSpeedDlgSimulatedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        const QVXAnalyzerScenario scenario(QVXAnalyzerScenario::Kind::RoomAirAtRest);
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(SIMULATED_TYPE);
        QVXAnalyzerSimCalibration::ApplySettings(config, scenario, false);
        m_simulator = std::make_unique<QVXAnalyzerSimulator>(config);
        m_simulator->SetScenario(scenario);
        CStravoApp::Options options;
        options.instanceName =
            "QVXFanSpeedDlgSimulatedTest-" + std::to_string(QCoreApplication::applicationPid());
        options.simulatedAnalyzerPath = m_simulator->GetPortPath();
        options.simulatedAnalyzerType = SIMULATED_TYPE;
        m_app = std::make_unique<CStravoApp>(options);
        ASSERT_TRUE(m_app->Startup());
        // The analyzer streams while the program samples, a little ahead of it.
        m_feeder = std::make_unique<QVXAnalyzerFeeder>(*m_simulator, m_app->GetHardware());
        m_feeder->Start();
    }

    void TearDown() override
    {
        m_feeder.reset();
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        m_simulator.reset();
    }

    static bool WaitFor(const std::function<bool()>& condition)
    {
        return QVXWaitFor(condition, STEP_LIMIT_MS);
    }

    QVXFreshSettings m_settings;
    std::unique_ptr<QVXAnalyzerSimulator> m_simulator;
    std::unique_ptr<CStravoApp> m_app;
    std::unique_ptr<QVXAnalyzerFeeder> m_feeder;
};
} // namespace

TEST_F(QVXFanSpeedDlgSimulatedTest, RoomAirBecomesTheAmbientReferenceWhileTheTraceRuns)
{
    QVXVKTRBoss& hardware = m_app->GetHardware();
    {
        QVXFanSpeedDlg page(&hardware);
        page.OnInitDialog();
        page.show();
        ASSERT_TRUE(WaitFor([&] { return page.Graph()->PointCount() > 30; }));
        EXPECT_TRUE(page.ValuesText().startsWith("O2/CO2\n"));
        EXPECT_TRUE(page.IsSampling());
        // The device's set-up record is shared with the worker.
        auto reference = [&](int id)
        {
            std::lock_guard<std::mutex> locked(page.Controller()->SetupMutex());
            return hardware.GetDevSpecDouble(0, id);
        };
        ASSERT_TRUE(WaitFor([&] { return page.Controller()->HasMeans(); }));
        // Apply while the worker has finished a block the screen has not
        // shown yet: what is stored is what the person sees.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                double o2 = 0.0, co2 = 0.0;
                return page.ShownMeans() && page.Controller()->LatestMeans(o2, co2) &&
                       std::make_pair(o2, co2) != *page.ShownMeans();
            }));
        const std::pair<double, double> onShow = *page.ShownMeans();
        EXPECT_EQ(page.ValuesText().toStdString(),
                  QVXFormat("O2/CO2\n%.2f/%.2f", onShow.first, onShow.second));
        const double before = reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2);
        page.ApplyButton()->click();
        EXPECT_EQ(page.StatusText(), "Adjust Fan Speed Then Press Start");
        EXPECT_NE(reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2), before);
        EXPECT_NEAR(reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2), onShow.first, 1e-4);
        EXPECT_NEAR(reference(QVXFanSpeedTestController::SETUP_CANOPY_FICO2), onShow.second, 1e-4);

        const int drawn = page.Graph()->PointCount();
        EXPECT_TRUE(WaitFor([&] { return page.Graph()->PointCount() != drawn; }));

        QVXSaveScreen(page, "setup-fan-speed-simulated");
        page.ApplyButton()->click();
        EXPECT_FALSE(page.IsSampling());
        EXPECT_FALSE(page.isVisible());
    }
}
