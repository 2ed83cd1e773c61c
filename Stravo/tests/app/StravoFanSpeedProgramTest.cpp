// The fan-speed calibration as a technician runs it on the simulated
// analyzer breathing room air: the readings run while the screen is open,
// the first Apply makes them the ambient reference, the second closes.
#include "StravoSimulatedAnalyzerRun.h"

#include "QVXFanSpeedDlg.h"
#include "QVXFanSpeedGraph.h"

#include "QVXVKTRBoss.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
class StravoFanSpeedProgramTest : public StravoSimulatedAnalyzerRun
{
protected:
    void SetUp() override
    {
        StartSimulator(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::RoomAirAtRest), nullptr);
    }
};
} // namespace

TEST_F(StravoFanSpeedProgramTest, RoomAirBecomesTheAmbientReferenceWhileTheTraceRuns)
{
    std::unique_ptr<CStravoApp> app = StartProgram("StravoFanSpeedProgramTest");
    ASSERT_NE(app, nullptr);
    StartFeeding(*app);
    QVXVKTRBoss& hardware = app->GetHardware();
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
        const double before = reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2);
        page.ApplyButton()->click();
        EXPECT_EQ(page.StatusText(), "Adjust Fan Speed Then Press Start");
        // The worker takes the reference at the end of its block.
        EXPECT_TRUE(
            WaitFor([&] { return reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2) != before; }));
        // Close to the readings on show: a mean of the latest samples.
        const QStringList shown = page.ValuesText().section('\n', 1).split('/');
        ASSERT_EQ(shown.size(), 2);
        EXPECT_NEAR(reference(QVXFanSpeedTestController::SETUP_CANOPY_FIO2), shown[0].toDouble(), 0.3);
        EXPECT_NEAR(reference(QVXFanSpeedTestController::SETUP_CANOPY_FICO2), shown[1].toDouble(), 0.3);

        const int drawn = page.Graph()->PointCount();
        EXPECT_TRUE(WaitFor([&] { return page.Graph()->PointCount() != drawn; }));

        QVXSaveScreen(page, "setup-fan-speed-simulated");
        page.ApplyButton()->click();
        EXPECT_FALSE(page.IsSampling());
        EXPECT_FALSE(page.isVisible());
    }
    StopFeeding();
    app->ExitInstance();
}
