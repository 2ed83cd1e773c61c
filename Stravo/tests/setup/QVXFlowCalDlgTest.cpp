/*
 * Drives the flow calibration screen, and the hub that opens it, with the test standing in for the
 * flow controller. The fixture builds a page over a context that points to its own record,
 * defaults, data store and settings. Stroke writes a volume curve into the page's point list and
 * then reports data and the stroke's end by direct calls. The tests start a run, feed withdrawals
 * (negative) and injections (positive) in turn, and read back the status, grids, chart and stored
 * record. Six accepted strokes finish a run, and a record is expected in the store only after a
 * passing run is left.
 */
#include "QVXFlowCalDlg.h"

#include "QVXCalDlg.h"
#include "QVXFlowCalGraph.h"
#include "QVXPredSetupFixture.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXGlobalHelpers.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestClock.h"
#include "QVXVTKSpreadSheet.h"

#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Point = QVXFlowCalTestController::FLOW_CAL_PNT;
// Points per second of a simulated stroke. Stroke lasts one second, so it writes 201 points, both
// ends included.
constexpr int RATE_HZ = 200;
// Cell backgrounds keep red in the low byte, unlike QColor's 0xRRGGBB notation.
const unsigned RED_CELL = 0x0000FF;
const char* const STOP_QUESTION = "A calibration is running. Stop it?";

// How a run is cut short: a second click on the Start button answered with Yes, controller status
// 4, or controller status 24.
enum class Ending
{
    StopButton,
    InstrumentLost,
    TimedOut,
};

// The screen without an instrument: the test plays the controller, filling
// its point list and reporting each stroke's end.
class QVXFlowCalDlgTest : public QVXPredSetupFixture
{
protected:
    // Sets limits and gains that the tests' numbers are built around: a 3 L syringe, both gains in
    // use 1.0, an error band of -3 to 3 and gain limits of 0.5 to 2.0.
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the page would be built on a half-made fixture.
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
        // The context takes plain addresses of fixture members, so these must outlive the page. A
        // test that swaps the record sets the pointer before it builds a new page.
        m_context.dataStore = &DataStore();
        m_context.record = &m_record;
        m_context.defaults = &m_defaults;
        m_context.settings = &Settings();
        // Counts the zeroing requests instead of touching a flowmeter; one is expected from
        // opening the screen.
        m_context.zeroFlow = [this](QWidget*) { ++m_zeroings; };
        m_page = std::make_unique<QVXFlowCalDlg>(m_context);
        // With an empty pause the next stroke can follow at once, which lets the tests call Stroke
        // back to back without waiting.
        m_page->SetStrokePause({});
        m_page->OnInitDialog();
    }

    void TearDown() override
    {
        // The page goes first, because its context still points to the base fixture's data store
        // and settings.
        m_page.reset();
        QVXPredSetupFixture::TearDown();
    }

    // A stroke of the volume (negative: withdrawn) over a second, announced
    // as it goes and then ended.
    void Stroke(double litres)
    {
        {
            // The lock covers the filling only and ends with this block. A std::mutex must not be
            // locked again by the thread that holds it, so the page is notified after the release.
            std::lock_guard<std::mutex> locked(m_page->PointsLock());
            m_page->Points().clear();
            // The inclusive bound puts the last point at exactly 1 s and the full volume: for -3.0
            // it is -3.0 * 200 / 200. The chart test relies on that end value.
            for (int index = 0; index <= RATE_HZ; ++index)
            {
                Point point;
                point.time = double(index) / RATE_HZ;
                point.volume = litres * index / RATE_HZ;
                m_page->Points().push_back(point);
            }
        }
        // Announces 100 while all 201 points are already in the list. The chart must still end at
        // the stroke's full volume once the end has been reported.
        m_page->OnDataReady(RATE_HZ / 2);
        // Status 9 reports the end of a movement. Sent alone, without new points, it also ends the
        // repositioning that follows a short stroke.
        m_page->OnControllerStatus(9, 0);
    }

    // Takes row before column, while CellAt wants the column first. A cell that does not exist
    // reads as empty text.
    std::string Text(QVXVTKSpreadSheet* grid, int row, int column) const
    {
        const QVXVTKSpreadModel::Cell* cell = grid->Sheet().CellAt(column, row);
        return cell ? cell->text : std::string();
    }
    // A cell that does not exist reads as 0, which differs from RED_CELL.
    unsigned Background(QVXVTKSpreadSheet* grid, int row, int column) const
    {
        const QVXVTKSpreadModel::Cell* cell = grid->Sheet().CellAt(column, row);
        return cell ? cell->background : 0;
    }

    QVXCalibrationDefaultsRecord m_defaults;
    // A copy of the application's record, so the syringe and gains set here, and what the page
    // writes through the context, land in the fixture's own object.
    QVXCalibrationRecord m_record;
    QVXCalibrationContext m_context;
    // Declared after the objects its context points to, so it would also be destroyed before them.
    std::unique_ptr<QVXFlowCalDlg> m_page;
    int m_zeroings = 0;
};
} // namespace

// The whole passing path: start by the button, six strokes, results in both directions, then a
// save on leaving that is checked by loading the record again.
TEST_F(QVXFlowCalDlgTest, SixCleanStrokesSucceedAndBackStoresOneNewRecord)
{
    EXPECT_EQ(m_zeroings, 1); // the flowmeter is zeroed on opening
    EXPECT_EQ(m_page->StatusText(), "Click the Start button to begin calibration.");
    m_page->Button(QVXFlowCalDlg::IDC_START)->click();
    EXPECT_EQ(m_page->StatusText(), "Withdraw the syringe.");
    // Withdrawals of 2.99, 3.01 and 3.00 and injections of 2.98, 3.00 and 3.02 both average 3.00
    // L, so error is 0 and gain 3.0 / 3.00 = 1.0 either way.
    const double strokes[] = {-2.99, 2.98, -3.01, 3.00, -3.00, 3.02};
    for (double litres : strokes)
        Stroke(litres);
    // An index of -1 means that no stroke is awaited; during a run it goes from 0 to 5.
    EXPECT_EQ(m_page->StrokeIndex(), -1);
    EXPECT_EQ(m_page->StatusText(), "Calibration successful.");
    EXPECT_EQ(m_page->StatusColour(), QVXFlowCalDlg::SUCCESS_COLOUR);
    // Direction 0 is withdrawal and 1 injection. The result grid has them in columns 1 and 2, with
    // the mean volume in row 1.
    for (int direction : {0, 1})
    {
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Mean), 3.0, 0.01);
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Error), 0.0, 0.2);
        EXPECT_NEAR(m_page->ResultOf(direction, QVXFlowCalDlg::Gain), 1.0, 0.02);
        EXPECT_EQ(Text(m_page->ResultGrid(), 1, direction + 1).substr(0, 4), "3.00");
    }
    // The stroke grid has one row per pair, withdrawal in column 1 and injection in column 2,
    // without a sign. Row 3, column 2 is therefore the sixth stroke, 3.02.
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
    // Workstation and date-time are all that is filled in before loading, so the values checked
    // below can only come from the store.
    stored.SetWorkstation(m_record.GetWorkstation());
    stored.SetCalibrationDateTime(m_record.GetCalibrationDateTime());
    ASSERT_EQ(DataStore().LoadCalRec(&stored), DS_LOAD_SUCCESS);
    EXPECT_NEAR(stored.GetSpiroExpMean(), 3.0, 0.01);
    EXPECT_DOUBLE_EQ(stored.GetSyringe(), 3.0);
    // The source data gives the 3 L syringe in millilitres.
    EXPECT_EQ(stored.GetFlowCalSourceData().GetCalibrationValue(), 3000);
}

// Checks the chart at three levels: the series it holds, the commands it paints, and its behaviour
// when the syringe changes or a stroke outlasts the time axis.
TEST_F(QVXFlowCalDlgTest, TheChartShowsTheTargetFlowsTheSyringeBothWaysAndEachPairInItsColour)
{
    QVXFlowCalGraph& chart = *m_page->Chart();
    using Graph = QVXFlowCalGraph;
    // A hole splits one series into separate lines. It compares equal to itself, as a NaN would
    // not, so whole vectors can be compared.
    const double hole = Graph::HOLE;
    // Both lambdas return a copy, so a later call reads the series as it stands then, as after the
    // change of syringe.
    const auto xs = [&](int set) { return *chart.Data().XData(set); };
    const auto ys = [&](int set) { return *chart.Data().YData(set); };
    // A 3 L syringe: 10 s at the slowest flow, a litre to spare either way.
    EXPECT_EQ(chart.StrokeSetCount(), 6);
    // The slowest flow is 0.3 L/s: 3 / 0.3 = 10 s. The volume axis is 3 + 1 = 4 L.
    EXPECT_DOUBLE_EQ(chart.TimeAxisMax(), 10.0);
    EXPECT_DOUBLE_EQ(chart.VolumeAxisMax(), 4.0);
    EXPECT_EQ(xs(Graph::SYRINGE_SET), (std::vector<double>{0.0, 10.0, hole, 0.0, 10.0}));
    EXPECT_EQ(ys(Graph::SYRINGE_SET), (std::vector<double>{3.0, 3.0, hole, -3.0, -3.0}));
    // Each target flow reaches the syringe volume, in and out, at its time.
    EXPECT_EQ(xs(Graph::TARGET_SET),
              (std::vector<double>{0, 6, hole, 0, 6, hole, 0, 3, hole, 0, 3, hole, 0, 1, hole, 0, 1, hole}));
    // Ending at 6, 3 and 1 s, the 3 L lines stand for 0.5, 1 and 3 L/s, each drawn once up and
    // once down.
    EXPECT_EQ(ys(Graph::TARGET_SET), (std::vector<double>{0, 3, hole, 0, -3, hole, 0, 3, hole, 0, -3, hole, 0,
                                                          3, hole, 0, -3, hole}));

    m_page->OnStart();
    Stroke(-3.0);
    Stroke(3.0);
    // The withdrawal lies below zero, the injection above.
    ASSERT_GT(chart.StrokePointCount(0), 100);
    EXPECT_DOUBLE_EQ(chart.StrokePoint(0, chart.StrokePointCount(0) - 1).y(), -3.0);
    EXPECT_DOUBLE_EQ(chart.StrokePoint(1, chart.StrokePointCount(1) - 1).y(), 3.0);
    Stroke(-2.9);
    // Short of half the syringe: the stroke is asked again, its trace erased.
    Stroke(1.2);
    // An erased stroke is not an empty set: it keeps a single hole as its only point.
    EXPECT_EQ(chart.StrokePointCount(3), 1);
    EXPECT_EQ(chart.StrokePoint(3, 0).y(), hole);
    // Ends the repositioning. Without it the next stroke would be taken for the repositioning
    // movement and not counted.
    m_page->OnControllerStatus(9, 0);
    Stroke(2.95);
    Stroke(-2.9);
    Stroke(2.95);
    ASSERT_EQ(m_page->StrokeIndex(), -1);

    // Drawn: red syringe lines, dashed red target lines from the origin, each
    // pair's strokes in its colour, both axis titles, volumes without a sign.
    QVXRecordingPaintDevice device(800, 400, 96);
    {
        QPainter painter(&device);
        chart.Chart().Draw(painter, QRectF(0, 0, 800, 400));
    }
    const QColor red(255, 0, 0);
    int syringeLines = 0, targetLines = 0;
    std::vector<QColor> strokeColours;
    for (const QVXRecordedCommand& command : device.Commands())
    {
        if (command.kind == QVXRecordedCommand::Text)
            continue;
        // Pens tell the parts apart: thin solid red is a syringe line, dashed red a target line,
        // and a width of 2 or more a stroke. Stroke colours are collected once each, in the order
        // first drawn.
        if (command.pen == red && command.penDashes.isEmpty() && command.penWidth <= 1.5)
            ++syringeLines;
        else if (command.pen == red && !command.penDashes.isEmpty())
            ++targetLines;
        else if (command.penWidth >= 2.0 &&
                 std::find(strokeColours.begin(), strokeColours.end(), command.pen) == strokeColours.end())
            strokeColours.push_back(command.pen);
    }
    // Two syringe lines, and three target flows times two directions; the bounds are lower ones
    // because a line may be painted by more than one command.
    EXPECT_GE(syringeLines, 2);
    EXPECT_GE(targetLines, 6);
    EXPECT_EQ(strokeColours, (std::vector<QColor>{QColor(0x80, 0x80, 0x00), QColor(0x00, 0x00, 0x80),
                                                  QColor(0xFF, 0x00, 0xFF)}));
    std::vector<std::string> texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts.push_back(text.text.toStdString());
    for (const char* shown : {"Volume (L)", "Time (sec)", "3", "0", "10"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    // The axis reaches below zero for withdrawals, yet its labels must not show a minus.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "-3"), texts.end());
    QVXSaveScreen(*m_page, "setup-flow-calibration-chart");

    // A larger syringe sets the chart up anew; a stroke longer than the
    // time axis goes on from the left edge after a gap.
    m_page->SyringeBox()->setValue(5);
    EXPECT_NEAR(chart.TimeAxisMax(), 5.0 / 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(chart.VolumeAxisMax(), 6.0);
    EXPECT_EQ(chart.StrokePointCount(0), 1);
    // The slowest target line now ends at 5 / 0.5 = 10 s, so the targets were rebuilt along with
    // the axes.
    EXPECT_DOUBLE_EQ(xs(Graph::TARGET_SET)[1], 10.0);
    chart.AddPoint(0, 0.0, 0.0);
    chart.AddPoint(0, 16.0, -4.8);
    chart.AddPoint(0, 17.0, -5.0);
    chart.AddPoint(0, 17.5, -5.1);
    // Four calls raise the count from 1 to 5. The axis ends at 16.67 s, so 17.0 is past it and
    // index 3 holds a hole; 17.5 then lands at 17.5 - 16.67 = 0.83 s.
    ASSERT_EQ(chart.StrokePointCount(0), 5);
    EXPECT_EQ(chart.StrokePoint(0, 3).y(), hole);
    EXPECT_NEAR(chart.StrokePoint(0, 4).x(), 17.5 - 5.0 / 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(chart.StrokePoint(0, 4).y(), -5.1);
}

// Two kinds of refused stroke: the wrong direction is simply asked for again, while one under half
// the syringe (1.2 of 3 L, limit 1.5) needs a repositioning first. Neither advances the stroke
// index.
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
    // The repositioning counts as done on the status alone; no points are needed.
    m_page->OnControllerStatus(9, 0);
    EXPECT_FALSE(m_page->IsRepositioning());
    EXPECT_EQ(m_page->StrokeIndex(), 0);
    EXPECT_EQ(m_page->StatusText(), "Withdraw the syringe.");
    Stroke(-3.0);
    EXPECT_EQ(m_page->StrokeIndex(), 1);
    EXPECT_EQ(m_page->StatusText(), "Inject the syringe.");
}

// Escape and the close box leave as Back does: a passing calibration not
// yet stored is stored, never dropped by one key.
TEST_F(QVXFlowCalDlgTest, APassingCalibrationIsStoredHoweverTheScreenIsLeft)
{
    // Starts from a fixed time and moves on by a minute per run, so the two stored records differ
    // in the date-time they are loaded by.
    const auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 12, 9, 10, 0));
    QVXSetWallClock(wall);
    // Restores the clock from a destructor because a failed ASSERT returns from the test at once,
    // and a test clock left in place would reach later tests.
    const struct ClockBack
    {
        ~ClockBack() { QVXSetWallClock(nullptr); }
    } clockBack;
    const std::pair<const char*, std::function<void(QVXFlowCalDlg&)>> leavings[] = {
        {"Escape", [](QVXFlowCalDlg& page) { QTest::keyClick(&page, Qt::Key_Escape); }},
        {"close box", [](QVXFlowCalDlg& page) { page.close(); }},
    };
    for (const auto& [name, leave] : leavings)
    {
        // Each run is a calibration of its own minute.
        wall->Advance(std::chrono::minutes(1));
        // A fresh copy for each run: after the first save a shared record would already exist, and
        // the second check would prove nothing.
        QVXCalibrationRecord record = m_record;
        m_context.record = &record;
        m_page = std::make_unique<QVXFlowCalDlg>(m_context);
        m_page->SetStrokePause({});
        m_page->OnInitDialog();
        // The page must be shown, or the check that leaving hides it would pass without anything
        // having happened.
        m_page->show();
        m_page->OnStart();
        for (double litres : {-3.0, 3.0, -3.0, 3.0, -3.0, 3.0})
            Stroke(litres);
        ASSERT_TRUE(m_page->IsUnsaved()) << name;
        leave(*m_page);
        EXPECT_FALSE(m_page->isVisible()) << name;
        EXPECT_FALSE(m_page->IsUnsaved()) << name;
        ASSERT_TRUE(record.Exists()) << name;
        QVXCalibrationRecord stored;
        stored.SetWorkstation(record.GetWorkstation());
        stored.SetCalibrationDateTime(record.GetCalibrationDateTime());
        ASSERT_EQ(DataStore().LoadCalRec(&stored), DS_LOAD_SUCCESS) << name;
        EXPECT_NEAR(stored.GetSpiroInsMean(), 3.0, 0.01) << name;
        // The page goes before the record that its context points to, which lives only for this
        // turn of the loop.
        m_page.reset();
    }
}

TEST_F(QVXFlowCalDlgTest, AWideRangeFailsTheRunAndBackStoresNothing)
{
    m_page->OnStart();
    // Withdrawals average 2.983 L, an error of about -0.6 % and a gain of 1.006, both acceptable.
    // What fails is their spread, 3.05 - 2.90 = 0.15 L or 5 % of the syringe.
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
    // Row 3 of the result grid is the gain, so this ties the red mark to the gain itself and not
    // just to the failed run.
    EXPECT_EQ(Background(m_page->ResultGrid(), 3, 1), RED_CELL);
    EXPECT_TRUE(m_page->IsFailed());
}

TEST_F(QVXFlowCalDlgTest, StoppingEarlyOrResettingLeavesNothingToStore)
{
    m_page->OnStart();
    Stroke(-3.0);
    // The answer is queued before the call because the question is asked and answered inside
    // OnStart, which stops a run when one is going on.
    m_messages.AnswerNext(QVX_IDYES); // Stop asks first
    m_page->OnStart();                // stop during stroke 1
    EXPECT_EQ(m_page->StrokeIndex(), -1);
    EXPECT_EQ(m_page->StatusText(), "Click the Start button to begin calibration.");
    EXPECT_FALSE(m_page->IsUnsaved());

    m_page->OnStart();
    for (double litres : {-3.0, 3.0, -3.0, 3.0, -3.0, 3.0})
        Stroke(litres);
    ASSERT_TRUE(m_page->IsUnsaved());
    // Unlike the stop above, this discards a finished, passing run; the gain shown returns to the
    // 1.0 in use.
    m_page->OnReset();
    EXPECT_FALSE(m_page->IsUnsaved());
    EXPECT_DOUBLE_EQ(m_page->ResultOf(0, QVXFlowCalDlg::Gain), 1.0);
    m_page->OnBack();
    EXPECT_FALSE(m_record.Exists());
}

namespace
{
// A hub that notes the title of a page instead of running it, since a modal page would block the
// test until somebody closed it.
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
    // A child widget is visible only once its window is shown, so the button checks need this.
    hub.show();
    for (int id : {QVXCalDlg::IDC_FLOW_CAL, QVXCalDlg::IDC_CAL_LOG, QVXCalDlg::IDC_CLOSE})
        EXPECT_TRUE(hub.Button(id)->isVisible()) << id;
    EXPECT_FALSE(hub.Button(QVXCalDlg::IDC_MOUTH_CAL)->isVisible());
    hub.Button(QVXCalDlg::IDC_FLOW_CAL)->click();
    EXPECT_EQ(hub.opened, std::vector<std::string>{"Flow Calibration"});
    QVXSaveScreen(hub, "setup-calibration-hub");

    QVXSettingsKey driver = QVXSettingsKey::Create(QVXUserSettings(), "Software\\Corvane PDF");
    // Plants a file name as an earlier print-out would have left it, so that the empty name after
    // OnBack shows it was cleared.
    driver.SetValue("OutputFile", QVXSettingsValue::String("/tmp/Jul_23_2013_14_05_09_FLOWCAL.pdf"));
    driver.Close();
    Settings().General.bPrintToPDF = 1;
    hub.OnBack();
    EXPECT_EQ(GetPDFOutputFile(), "");
    EXPECT_FALSE(hub.isVisible());
}

// A flow calibration whose strokes stop before the sixth, by the Stop
// button or a lost instrument: the screen says so, never "successful" or
// "failed" on the strokes it has, its results show nothing but the gains in
// use, and leaving stores no calibration record and puts back the gains it
// opened with. Stop asks first, No the default.
TEST_F(QVXFlowCalDlgTest, StrokesStoppedBeforeTheLastAreNeitherJudgedNorStored)
{
    const struct
    {
        Ending ending;
        const char* name;
    } endings[] = {
        {Ending::StopButton, "Stop"},
        {Ending::InstrumentLost, "instrument lost"},
        {Ending::TimedOut, "timed out"},
    };
    // 2 % short of the syringe: a gain of 1.02 were they judged.
    const double clean[] = {-2.94, 2.94, -2.94, 2.94, -2.94};
    // Three endings with four lengths make twelve runs; five strokes is the longest run that is
    // still incomplete.
    for (const auto& ending : endings)
        for (int strokes : {1, 2, 3, 5})
        {
            const std::string name = std::string(ending.name) + " after " + std::to_string(strokes);
            m_page = std::make_unique<QVXFlowCalDlg>(m_context);
            m_page->SetStrokePause({});
            m_page->OnInitDialog();
            m_page->show();
            QTest::mouseClick(m_page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
            for (int stroke = 0; stroke < strokes; ++stroke)
                Stroke(clean[stroke]);
            ASSERT_EQ(m_page->StrokeIndex(), strokes) << name;
            // The message log keeps growing over the runs, so the new box is recognised by
            // comparing with the count before the click.
            const size_t before = m_messages.BoxTexts().size();
            switch (ending.ending)
            {
            case Ending::StopButton:
            {
                // No, the default, strokes on; Yes stops.
                QTest::mouseClick(m_page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
                const std::vector<QVXMessageRequest> boxes = m_messages.Boxes();
                EXPECT_EQ(boxes.size(), before + 1) << name;
                // EXPECT does not stop the test, and back() on an empty vector is undefined, so
                // the box is read only when it has arrived.
                if (boxes.size() == before + 1)
                {
                    EXPECT_EQ(boxes.back().text, STOP_QUESTION) << name;
                    EXPECT_EQ(boxes.back().defaultAnswer, QVX_IDNO) << name;
                    EXPECT_EQ(m_page->StrokeIndex(), strokes) << name;
                    m_messages.AnswerNext(QVX_IDYES);
                    QTest::mouseClick(m_page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
                }
                break;
            }
            case Ending::InstrumentLost:
                m_page->OnControllerStatus(4, 0);
                break;
            case Ending::TimedOut:
                m_page->OnControllerStatus(24, 0);
                break;
            }
            EXPECT_EQ(m_page->StrokeIndex(), -1) << name;
            EXPECT_NE(m_page->StatusText(), "Calibration successful.") << name;
            EXPECT_NE(m_page->StatusText(), "Calibration failed!") << name;
            // The word is asked for from two strokes on. After a single stroke a stop brings back
            // the opening prompt, as the test of stopping early shows.
            if (strokes > 1)
            {
                EXPECT_TRUE(m_page->StatusText().contains("stopped"))
                    << name << ": " << m_page->StatusText().toStdString();
            }
            EXPECT_FALSE(m_page->IsUnsaved()) << name;
            // Mean volume, error, gain: empty, empty, the gain in use.
            for (int direction = 1; direction <= 2; ++direction)
                EXPECT_EQ(std::vector<std::string>({Text(m_page->ResultGrid(), 1, direction),
                                                    Text(m_page->ResultGrid(), 2, direction),
                                                    Text(m_page->ResultGrid(), 3, direction)}),
                          std::vector<std::string>({"", "", "1.00"}))
                    << name << ", direction " << direction;
            if (ending.ending == Ending::StopButton && strokes == 3)
                QVXSaveScreen(*m_page, "setup-flow-calibration-stopped");
            m_page->OnBack();
            EXPECT_FALSE(m_page->isVisible()) << name;
            // All runs share m_record, so a record stored by one of them would show up here.
            EXPECT_FALSE(m_record.Exists()) << name;
        }
}
