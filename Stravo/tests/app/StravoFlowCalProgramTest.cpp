// A syringe calibration run as a technician runs it: the workstation program
// on the simulated analyzer, the flow calibration screen, six strokes of the
// 3 L syringe withdrawn and injected in turn, and Back: the calibration is
// stored as a new record and its gains are in force on the flow channel.
#include "StravoSimulatedAnalyzerRun.h"

#include "QVXCalLogDlg.h"
#include "QVXFlowCalDlg.h"

#include "QVXCalibrationRecord.h"
#include "QVXChannel.h"
#include "QVXDataStore.h"
#include "QVXGlobalHelpers.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace
{
using Scenario = QVXAnalyzerScenario;

class StravoFlowCalProgramTest : public StravoSimulatedAnalyzerRun
{
protected:
    void SetUp() override { StartSimulator(Scenario::SyringeStrokeAt(-1.0), nullptr); }
};
} // namespace

TEST_F(StravoFlowCalProgramTest, SixSyringeStrokesAreStoredAsANewCalibration)
{
    std::unique_ptr<CStravoApp> app = StartProgram("StravoFlowCalProgramTest");
    ASSERT_NE(app, nullptr);
    StartFeeding(*app);
    {
        QVXFlowCalDlg page(QVXCalibrationContext::Application(*app));
        // The technician turns to the next stroke while the screen asks for it.
        page.SetStrokePause(
            [&]
            {
                m_simulator->SetScenario(Scenario::SyringeStrokeAt(
                    QVXFlowCalDlg::IsInjectStroke(page.StrokeIndex()) ? 1.0 : -1.0));
            });
        page.OnInitDialog();
        page.show();
        page.Button(QVXFlowCalDlg::IDC_START)->click();
        EXPECT_TRUE(WaitFor([&] { return page.StrokeIndex() < 0; }));
        EXPECT_EQ(page.StatusText(), "Calibration successful.");
        for (int direction : {0, 1})
        {
            EXPECT_NEAR(page.ResultOf(direction, QVXFlowCalDlg::Mean), Scenario::SYRINGE_VOLUME, 0.06)
                << direction;
        }
        QVXSaveScreen(page, "setup-flow-calibration-simulated");
        const double inspiratory = page.ResultOf(0, QVXFlowCalDlg::Gain);
        const double expiratory = page.ResultOf(1, QVXFlowCalDlg::Gain);
        page.OnBack();
        EXPECT_FALSE(page.IsUnsaved());

        // The latest calibration of this workstation.
        QVXCalibrationRecord stored;
        stored.SetWorkstation(app->GetCalibrationRecord().GetWorkstation());
        stored.SetCalibrationDateTime(app->GetCalibrationRecord().GetCalibrationDateTime());
        ASSERT_EQ(app->GetDataStore().LoadCalRec(&stored), DS_LOAD_SUCCESS);
        EXPECT_DOUBLE_EQ(stored.GetSpiroInsFactor(), inspiratory);
        EXPECT_DOUBLE_EQ(stored.GetSpiroExpFactor(), expiratory);
        EXPECT_EQ(stored.GetFlowCalSourceData().GetCalibrationValue(), 3000);
        EXPECT_GT(stored.GetFlowCalSourceData().GetTracePointCount(), 0);
        QVXVKTRBoss& hardware = app->GetHardware();
        const QVXChannel* flow =
            hardware.GetDevice(hardware.FindDeviceForChannel(CHAN_Flow))->GetChannel(CHAN_Flow);
        ASSERT_NE(flow, nullptr);
        EXPECT_DOUBLE_EQ(flow->GetGain(-1.0), inspiratory);
        EXPECT_DOUBLE_EQ(flow->GetGain(1.0), expiratory);

        // The next test arms the flow channel afresh from the analyzer's
        // calibration table: the new gains must be there, at the program's
        // next start too.
        // (The table keeps single precision.)
        auto expectTableGains = [&](double inspired, double expired)
        {
            double offset = 0.0, delay = 0.0;
            std::vector<double> gains;
            hardware.GetDevice(hardware.FindDeviceForChannel(CHAN_Flow))
                ->GetChannelCal(CHAN_Flow, offset, gains, delay);
            ASSERT_EQ(gains.size(), 3u);
            EXPECT_NEAR(gains[0], inspired, 1e-6);
            EXPECT_NEAR(gains[2], expired, 1e-6);
        };
        expectTableGains(inspiratory, expiratory);
        app->GetCalibrationRecord().SetSpiroInsFactor(1.1);
        app->GetCalibrationRecord().SetSpiroExpFactor(0.9);
        app->ApplyCalibrationToHardware();
        expectTableGains(1.1, 0.9);
        app->GetCalibrationRecord() = stored;
        app->ApplyCalibrationToHardware();
        expectTableGains(inspiratory, expiratory);
    }
    {
        // The technician looks the calibration up in the log.
        QVXCalLogDlg log(QVXCalibrationContext::Application(*app));
        log.OnInitDialog();
        log.show();
        log.Button(QVXCalLogDlg::IDC_CAL_REPORTS)->click();
        ASSERT_GE(log.Records().size(), 1u);
        QVXCalSpreadPnl& panel = *log.Panel();
        EXPECT_TRUE(panel.isVisible());
        const QVXVTKSpreadModel& sheet = panel.Grid()->Sheet();
        const QVXCalibrationRecord& newest = app->GetCalibrationRecord();
        int gainRow = -1;
        for (int row = 1; row <= sheet.GetMaxRows() && gainRow < 0; ++row)
            if (sheet.CellAt(1, row)->text == "Gain (L/Sec/V)")
                gainRow = row;
        ASSERT_GT(gainRow, 0);
        EXPECT_EQ(sheet.CellAt(2, gainRow)->text,
                  " " + FormatLocaleDecimal(2, newest.GetSpiroExpFactor(), false));
        QVXSaveScreen(log, "setup-calibration-log-simulated");
        log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
        EXPECT_GE(panel.GetKindRecordCount(), 1);
        panel.KindTabs()->setCurrentIndex(1);
        EXPECT_EQ(panel.GetKind(), QVXCalSpreadPnl::KindFlow);
        QVXSaveScreen(log, "setup-calibration-log-device-log-simulated");
    }
    StopFeeding();
    app->ExitInstance();
}
