#include "QVXFlowCalDlg.h"

#include "QVXCalDlg.h"
#include "QVXPredSetupFixture.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXGlobalHelpers.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXVTKSpreadSheet.h"

#include <QPushButton>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Point = QVXFlowCalTestController::FLOW_CAL_PNT;
constexpr int RATE_HZ = 200;
const unsigned RED_CELL = 0x0000FF;

// The screen without an instrument: the test plays the controller, filling
// its point list and reporting each stroke's end.
class QVXFlowCalDlgTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_defaults.SpiroInsErrorL = m_defaults.SpiroExpErrorL = -3.0;
        m_defaults.SpiroInsErrorU = m_defaults.SpiroExpErrorU = 3.0;
        m_defaults.SpiroInsFactorL = m_defaults.SpiroExpFactorL = 0.5;
        m_defaults.SpiroInsFactorU = m_defaults.SpiroExpFactorU = 2.0;
        m_defaults.SpiroInsFactorDflt = m_defaults.SpiroExpFactorDflt = 1.0;
        // The application's current calibration, with its workstation.
        m_record = m_app->GetCalibrationRecord();
        m_record.SetSyringe(3.0);
        m_record.SetSpiroInsFactor(1.0);
        m_record.SetSpiroExpFactor(1.0);
        m_context.dataStore = &DataStore();
        m_context.record = &m_record;
        m_context.defaults = &m_defaults;
        m_context.settings = &Settings();
        m_context.zeroFlow = [this](QWidget*) { ++m_zeroings; };
        m_page = std::make_unique<QVXFlowCalDlg>(m_context);
        m_page->SetStrokePause({});
        m_page->OnInitDialog();
    }

    void TearDown() override
    {
        m_page.reset();
        QVXPredSetupFixture::TearDown();
    }

    // A stroke of the volume (negative: withdrawn) over a second, announced
    // as it goes and then ended.
    void Stroke(double litres)
    {
        {
            std::lock_guard<std::mutex> locked(m_page->PointsLock());
            m_page->Points().clear();
            for (int index = 0; index <= RATE_HZ; ++index)
            {
                Point point;
                point.time = double(index) / RATE_HZ;
                point.volume = litres * index / RATE_HZ;
                m_page->Points().push_back(point);
            }
        }
        m_page->OnDataReady(RATE_HZ / 2);
        m_page->OnControllerStatus(9, 0);
    }

    std::string Text(QVXVTKSpreadSheet* grid, int row, int column) const
    {
        const QVXVTKSpreadModel::Cell* cell = grid->Sheet().CellAt(column, row);
        return cell ? cell->text : std::string();
    }
    unsigned Background(QVXVTKSpreadSheet* grid, int row, int column) const
    {
        const QVXVTKSpreadModel::Cell* cell = grid->Sheet().CellAt(column, row);
        return cell ? cell->background : 0;
    }

    QVXCalibrationDefaultsRecord m_defaults;
    QVXCalibrationRecord m_record;
    QVXCalibrationContext m_context;
    std::unique_ptr<QVXFlowCalDlg> m_page;
    int m_zeroings = 0;
};
} // namespace

TEST_F(QVXFlowCalDlgTest, SixCleanStrokesSucceedAndBackStoresOneNewRecord)
{
    EXPECT_EQ(m_zeroings, 1); // the flowmeter is zeroed on opening
    EXPECT_EQ(m_page->StatusText(), "Click the Start button to begin calibration.");
    m_page->Button(QVXFlowCalDlg::IDC_START)->click();
    EXPECT_EQ(m_page->StatusText(), "Withdraw the syringe.");
    const double strokes[] = {-2.99, 2.98, -3.01, 3.00, -3.00, 3.02};
    for (double litres : strokes)
        Stroke(litres);
    EXPECT_EQ(m_page->StrokeIndex(), -1);
    EXPECT_EQ(m_page->StatusText(), "Calibration successful.");
    EXPECT_EQ(m_page->StatusColour(), QVXFlowCalDlg::SUCCESS_COLOUR);
    for (int direction : {0, 1})
    {
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Mean), 3.0, 0.01);
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Error), 0.0, 0.2);
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Gain), 1.0, 0.02);
        EXPECT_EQ(Text(m_page->ResultGrid(), 1, direction + 1).substr(0, 4), "3.00");
    }
    EXPECT_EQ(Text(m_page->StrokeGrid(), 1, 1), "2.990");
    EXPECT_EQ(Text(m_page->StrokeGrid(), 3, 2), "3.020");
    // Only injections make the stored trace: three strokes and their gaps.
    EXPECT_GT(m_page->Trace().GetTracePointCount(), 3 * 100);
    QVXSaveScreen(*m_page, "setup-flow-calibration-success");

    ASSERT_TRUE(m_page->IsUnsaved());
    m_page->OnBack();
    EXPECT_FALSE(m_page->IsUnsaved());
    EXPECT_TRUE(m_record.Exists());
    QVXCalibrationRecord stored;
    stored.SetWorkstation(m_record.GetWorkstation());
    stored.SetCalibrationDateTime(m_record.GetCalibrationDateTime());
    ASSERT_EQ(DataStore().LoadCalRec(&stored), DS_LOAD_SUCCESS);
    EXPECT_NEAR(stored.GetSpiroExpMean(), 3.0, 0.01);
    EXPECT_DOUBLE_EQ(stored.GetSyringe(), 3.0);
    EXPECT_EQ(stored.GetFlowCalSourceData().GetCalibrationValue(), 3000);
}

TEST_F(QVXFlowCalDlgTest, WrongAndShortStrokesAreAskedForAgain)
{
    m_page->OnStart();
    // An injection when a withdrawal was asked for does not count.
    Stroke(3.0);
    EXPECT_EQ(m_page->StrokeIndex(), 0);
    EXPECT_EQ(m_page->StatusText(), "Withdraw the syringe.");
    // Not even half the syringe: reposition, then the same stroke again.
    Stroke(-1.2);
    EXPECT_TRUE(m_page->IsRepositioning());
    EXPECT_EQ(m_page->StatusText(), "Reposition the syringe for withdrawal.");
    EXPECT_EQ(m_page->StatusColour(), QVXFlowCalDlg::ALERT_COLOUR);
    QVXSaveScreen(*m_page, "setup-flow-calibration-reposition");
    m_page->OnControllerStatus(9, 0);
    EXPECT_FALSE(m_page->IsRepositioning());
    EXPECT_EQ(m_page->StrokeIndex(), 0);
    EXPECT_EQ(m_page->StatusText(), "Withdraw the syringe.");
    Stroke(-3.0);
    EXPECT_EQ(m_page->StrokeIndex(), 1);
    EXPECT_EQ(m_page->StatusText(), "Inject the syringe.");
}

TEST_F(QVXFlowCalDlgTest, AWideRangeFailsTheRunAndBackStoresNothing)
{
    m_page->OnStart();
    const double strokes[] = {-3.00, 3.0, -2.90, 3.0, -3.05, 3.0};
    for (double litres : strokes)
        Stroke(litres);
    EXPECT_TRUE(m_page->IsFailed());
    EXPECT_EQ(m_page->StatusText(), "Calibration failed!");
    // The smallest and the largest withdrawal are red, the middle one not.
    EXPECT_EQ(Background(m_page->StrokeGrid(), 2, 1), RED_CELL);
    EXPECT_EQ(Background(m_page->StrokeGrid(), 3, 1), RED_CELL);
    EXPECT_NE(Background(m_page->StrokeGrid(), 1, 1), RED_CELL);
    QVXSaveScreen(*m_page, "setup-flow-calibration-failed");
    m_page->OnBack();
    EXPECT_FALSE(m_record.Exists());
}

TEST_F(QVXFlowCalDlgTest, AGainFarFromTheOneInUseFailsWithinItsStoredLimits)
{
    m_page->OnStart();
    // 5 % short: a new gain of 1.05, inside 0.5..2.0 but not within 2 %.
    const double strokes[] = {-2.85, 3.0, -2.85, 3.0, -2.85, 3.0};
    for (double litres : strokes)
        Stroke(litres);
    EXPECT_NEAR(m_page->ResultOf(0, QVXFlowCalDlg::Gain), 3.0 / 2.85, 1e-9);
    EXPECT_EQ(Background(m_page->ResultGrid(), 3, 1), RED_CELL);
    EXPECT_TRUE(m_page->IsFailed());
}

TEST_F(QVXFlowCalDlgTest, StoppingEarlyOrResettingLeavesNothingToStore)
{
    m_page->OnStart();
    Stroke(-3.0);
    m_page->OnStart(); // stop during stroke 1
    EXPECT_EQ(m_page->StrokeIndex(), -1);
    EXPECT_EQ(m_page->StatusText(), "Click the Start button to begin calibration.");
    EXPECT_FALSE(m_page->IsUnsaved());

    m_page->OnStart();
    for (double litres : {-3.0, 3.0, -3.0, 3.0, -3.0, 3.0})
        Stroke(litres);
    ASSERT_TRUE(m_page->IsUnsaved());
    m_page->OnReset();
    EXPECT_FALSE(m_page->IsUnsaved());
    EXPECT_DOUBLE_EQ(m_page->ResultOf(0, QVXFlowCalDlg::Gain), 1.0);
    m_page->OnBack();
    EXPECT_FALSE(m_record.Exists());
}

namespace
{
class RecordingHub : public QVXCalDlg
{
public:
    using QVXCalDlg::QVXCalDlg;
    std::vector<std::string> opened;

protected:
    void RunModal(QVXTouchPage& page) override { opened.push_back(page.windowTitle().toStdString()); }
};
} // namespace

TEST_F(QVXFlowCalDlgTest, TheHubOffersItsScreensAndClosingForgetsAPrintOutsFileName)
{
    RecordingHub hub(m_context);
    hub.OnInitDialog();
    hub.show();
    for (int id : {QVXCalDlg::IDC_FLOW_CAL, QVXCalDlg::IDC_CAL_LOG, QVXCalDlg::IDC_CLOSE})
        EXPECT_TRUE(hub.Button(id)->isVisible()) << id;
    EXPECT_FALSE(hub.Button(QVXCalDlg::IDC_MOUTH_CAL)->isVisible());
    hub.Button(QVXCalDlg::IDC_FLOW_CAL)->click();
    EXPECT_EQ(hub.opened, std::vector<std::string>{"Flow Calibration"});
    QVXSaveScreen(hub, "setup-calibration-hub");

    QVXSettingsKey driver = QVXSettingsKey::Create(QVXUserSettings(), "Software\\Corvane PDF");
    driver.SetValue("OutputFile", QVXSettingsValue::String("/tmp/Jul_23_2013_14_05_09_FLOWCAL.pdf"));
    driver.Close();
    Settings().General.bPrintToPDF = 1;
    hub.OnBack();
    EXPECT_EQ(GetPDFOutputFile(), "");
    EXPECT_FALSE(hub.isVisible());
}
