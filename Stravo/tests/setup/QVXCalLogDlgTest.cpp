/*
 * Drives the calibration log at two levels. The QVXCalSpreadPnl tests hand records from
 * Calibration() and limits from Limits() straight to the panel and read the result back from its
 * grid, tabs and page label. The QVXCalLogDlg tests store such records in the database of the
 * fixture's application, set a date range by picker, text or setter, and press the buttons that
 * fill the panel. Column widths travel through a settings object that the panel reads and writes
 * back. The last test prints a flow calibration to a PDF file.
 */
#include "QVXCalLogDlg.h"

#include "QVXCalDlg.h"
#include "QVXCalSpreadPnl.h"
#include "QVXDateDlg.h"
#include "QVXPredSetupFixture.h"

#include "QVXCalLogSettings.h"
#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"
#include "QVXGlobalHelpers.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSettingsKey.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSpreadSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cfloat>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Has minutes and seconds other than 0, so that every part of the time can be recognised in the
// print names.
const QVXOleDateTime JUL_23{2013, 7, 23, 14, 5, 9};

QVXOleDateTime Day(int day, int hour)
{
    // Always July 2013 on the full hour. Day(31, 0) is the first moment of the 31st and not its
    // end.
    return QVXOleDateTime(2013, 7, day, hour, 0, 0);
}

// A calibration of the environment at the time, and of the kinds asked for.
QVXCalibrationRecord Calibration(const QVXOleDateTime& when, bool flow, bool gases)
{
    // For a kind not asked for, neither its time nor its values are set, and the panel then shows
    // no section and no tab for it. The O2 response and the CO2 phase delay are left unset in any
    // case, so a test that needs one sets it itself.
    QVXCalibrationRecord record;
    record.SetCalibrationDateTime(when);
    record.SetEnvironmentCalTime(when);
    record.SetTemperature(22.5);
    record.SetBarPressure(760.0);
    record.SetHumidity(40.0);
    if (flow)
    {
        record.SetPneumotachCalTime(when);
        record.SetSyringe(3.0);
        record.SetSpiroExpFactor(1.02);
        record.SetSpiroExpMean(3.01);
        record.SetSpiroInsFactor(0.98);
        record.SetSpiroInsMean(2.99);
    }
    if (gases)
    {
        record.SetO2CO2CalTime(when);
        record.SetO2SerialNum("OX-17");
        record.SetO2RefGasConc(16.0);
        record.SetO2PhaseDelay(0.4);
        record.SetO2Gain(1.1);
    }
    return record;
}

QVXCalibrationDefaultsRecord Limits()
{
    // Wide enough for all values of Calibration(), such as 22.5 within 10 to 40 or 1.02 within 0.5
    // to 2.0, so a value is out of bounds only where a test makes it so. The syringe volume gets
    // no limits here.
    QVXCalibrationDefaultsRecord limits;
    limits.TemperatureL = 10.0;
    limits.TemperatureU = 40.0;
    limits.BarPressureL = 500.0;
    limits.BarPressureU = 800.0;
    limits.HumidityL = 0.0;
    limits.HumidityU = 100.0;
    limits.SpiroExpFactorL = limits.SpiroInsFactorL = 0.5;
    limits.SpiroExpFactorU = limits.SpiroInsFactorU = 2.0;
    limits.O2GainL = 0.5;
    limits.O2GainU = 2.0;
    limits.O2PhaseDelayU = 1.0;
    return limits;
}

std::string Cell(const QVXCalSpreadPnl& panel, int row, int column)
{
    const QVXVTKSpreadModel::Cell* cell = panel.Grid()->Sheet().CellAt(column, row);
    return cell ? cell->text : std::string("<none>");
}

// The rows of the report page whose first column starts with the text.
int RowOf(const QVXCalSpreadPnl& panel, const std::string& label)
{
    // Starts at 1 because row 0 holds the column headings, and includes the last row. The first
    // match from the top wins, and -1 means that no row starts with the label.
    for (int row = 1; row <= panel.Grid()->Sheet().GetMaxRows(); ++row)
        if (Cell(panel, row, 1).rfind(label, 0) == 0)
            return row;
    return -1;
}

// Lets a print run draw on a device that the test can inspect. The device is only referred to, so
// it must outlive the target, and since NewPage changes nothing, further pages land on the same
// recording.
class RecordingTarget : public QVXPrintTarget
{
public:
    explicit RecordingTarget(QVXRecordingPaintDevice& device) : m_device(device) {}
    QPaintDevice* Device() override { return &m_device; }
    bool NewPage() override { return true; }

private:
    QVXRecordingPaintDevice& m_device;
};

class QVXCalSpreadPnlTest : public testing::Test
{
protected:
    // Qt needs its application object before the first widget, and every test here builds a panel.
    void SetUp() override { QVXEnsureApplication(); }

    // The panel gets a pointer to this, so a test can change a setting before showing records and
    // find the panel's own changes here afterwards.
    QVXCalLogSettings m_settings;
};
} // namespace

TEST_F(QVXCalSpreadPnlTest, ReportPagesShowTheSectionsEachCalibrationHolds)
{
    QVXCalSpreadPnl panel(&m_settings);
    QVXCalibrationRecord full = Calibration(Day(23, 9), true, true);
    full.SetCO2PhaseDelay(0.0);
    // One record with everything, one with the environment alone and one with gases but no flow,
    // so each page must show a different set of sections.
    panel.ShowCalReports({full, Calibration(Day(22, 9), false, false), Calibration(Day(21, 9), false, true)},
                         Limits());
    EXPECT_EQ(panel.PageLabel()->text(), "Page : 1  of  3");
    EXPECT_EQ(Cell(panel, 0, 2), "Value");
    EXPECT_EQ(Cell(panel, 0, 4), "Max ");
    EXPECT_EQ(RowOf(panel, "Environment "), 1);
    // One empty row between sections.
    const int pneumotach = RowOf(panel, "Pneumotach");
    ASSERT_GT(pneumotach, 0);
    EXPECT_EQ(Cell(panel, pneumotach - 1, 1), "");
    // The blank in front is the place where a star stands when a failing value is marked with one.
    EXPECT_EQ(Cell(panel, RowOf(panel, "Gain (L/Sec/V)"), 2), " 1.02");
    // The mean stroke is held to 2 % of the syringe.
    const int mean = RowOf(panel, "Mean Volume (L)");
    // The limits are worked out from the syringe and not taken from Limits(): 3.0 * 0.98 = 2.94
    // and 3.0 * 1.02 = 3.06.
    EXPECT_EQ(Cell(panel, mean, 3), "2.94");
    EXPECT_EQ(Cell(panel, mean, 4), "3.06");
    // No response time measured: the short gas layout; no CO2 part without
    // a CO2 phase delay.
    EXPECT_GT(RowOf(panel, "O2 OX-17"), 0);
    EXPECT_GT(RowOf(panel, "Reference (%)"), 0);
    EXPECT_EQ(RowOf(panel, "Calibration Gas"), -1);
    // RowOf compares the start of the text, so the heading "O2 & CO2 Analyzers" does not count as
    // a row for "CO2".
    EXPECT_EQ(RowOf(panel, "CO2"), -1);
    // No limits: empty limit cells.
    const int syringe = RowOf(panel, "Syringe Volume (L)");
    EXPECT_EQ(Cell(panel, syringe, 3), " ");
    EXPECT_EQ(Cell(panel, syringe, 4), " ");

    // Records count from 0 and the label from 1, so record 1 is page 2.
    panel.ShowRecord(1);
    EXPECT_EQ(panel.PageLabel()->text(), "Page : 2  of  3");
    EXPECT_GT(RowOf(panel, "Environment"), 0);
    EXPECT_EQ(RowOf(panel, "Pneumotach"), -1);
    EXPECT_EQ(RowOf(panel, "O2 & CO2 Analyzers"), -1);
    // Paging past the end stays on the last record.
    panel.ShowRecord(7);
    // Held to the last index: 3 records allow 0 to 2, and 7 becomes 2. That record has gases,
    // unlike the one shown before.
    EXPECT_EQ(panel.GetPage(), 2);
    EXPECT_GT(RowOf(panel, "O2 & CO2 Analyzers"), 0);
}

TEST_F(QVXCalSpreadPnlTest, AValueOutsideItsLimitsIsMarkedAsTheSettingsChoose)
{
    struct Case
    {
        int mode;
        double pressure;
        std::string text;
        QVXColorRef foreground, background;
        int borders;
    };
    const int allSides = QVXVTKSpreadModel::BORDER_LEFT | QVXVTKSpreadModel::BORDER_RIGHT |
                         QVXVTKSpreadModel::BORDER_TOP | QVXVTKSpreadModel::BORDER_BOTTOM;
    // 760.0 lies within the limits of 500 to 800 and 820.0 above them. Mode 0 inverts the failing
    // cell, mode 2 writes a star in place of the leading blank, and mode 1 draws a frame. Modes 1
    // and 2 keep the white background and colour the text instead.
    const Case cases[] = {
        {0, 760.0, " 760.0", 0x000000, 0xFFFFFF, 0},
        {0, 820.0, " 820.0", 0xFFFFFF, 0x0000FF, 0},
        {2, 820.0, "*820.0", 0x0000FF, 0xFFFFFF, 0},
        {1, 820.0, " 820.0", 0x0000FF, 0xFFFFFF, allSides},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mode);
        // Set before the log is shown, as the marks are part of the cells that ShowDeviceLog
        // fills.
        m_settings.DrawFailureMode = test.mode;
        QVXCalSpreadPnl panel(&m_settings);
        QVXCalibrationRecord record = Calibration(Day(23, 9), false, false);
        record.SetBarPressure(test.pressure);
        panel.ShowDeviceLog({record}, Limits());
        // Column 3 is the barometric pressure and row 1 the only record.
        const QVXVTKSpreadModel::Cell* cell = panel.Grid()->Sheet().CellAt(3, 1);
        // The cell is used through the pointer below, so a missing one has to end the test here.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text, test.text);
        EXPECT_EQ(cell->foreground, test.foreground);
        EXPECT_EQ(cell->background, test.background);
        EXPECT_EQ(cell->borderSides, test.borders);
        if (test.mode == 1)
        {
            // The frame's left side is the neighbour's right border as well.
            EXPECT_EQ(panel.Grid()->Sheet().CellAt(2, 1)->borderSides & QVXVTKSpreadModel::BORDER_RIGHT,
                      QVXVTKSpreadModel::BORDER_RIGHT);
        }
    }
}

TEST_F(QVXCalSpreadPnlTest, TheDeviceLogHasATabPerKindWithCalibrations)
{
    QVXCalSpreadPnl panel(&m_settings);
    // Both records have an environment part but only the first has flow, which makes 2 rows on one
    // tab and 1 on the other.
    panel.ShowDeviceLog({Calibration(Day(23, 9), true, false), Calibration(Day(22, 9), false, false)},
                        Limits());
    ASSERT_EQ(panel.KindTabs()->count(), 2);
    EXPECT_EQ(panel.KindTabs()->tabText(0), "Env");
    EXPECT_EQ(panel.KindTabs()->tabText(1), "Flow");
    EXPECT_EQ(panel.GetKind(), QVXCalSpreadPnl::KindEnv);
    EXPECT_EQ(panel.GetKindRecordCount(), 2);
    // In this view each calibration is one row, while the report page spreads a single calibration
    // over many.
    EXPECT_EQ(panel.Grid()->Sheet().GetMaxRows(), 2);
    EXPECT_EQ(Cell(panel, 0, 3), "Barometric Pressure (mmHg)");

    // Changing the tab is all it takes to refill the grid with the other kind.
    panel.KindTabs()->setCurrentIndex(1);
    EXPECT_EQ(panel.GetKind(), QVXCalSpreadPnl::KindFlow);
    EXPECT_EQ(panel.GetKindRecordCount(), 1);
    EXPECT_EQ(panel.Grid()->Sheet().GetMaxCols(), 10);
    EXPECT_EQ(Cell(panel, 0, 3), "Expiratory\nGain (L/Sec/V)");
    EXPECT_EQ(Cell(panel, 1, 3), " 1.02");

    // A reload stays on the kind while it still has a tab.
    panel.ShowDeviceLog({Calibration(Day(23, 9), true, true)}, Limits());
    // The new records hold gases as well and so bring a third tab, yet the flow chosen before the
    // reload is still the current kind.
    EXPECT_EQ(panel.GetKind(), QVXCalSpreadPnl::KindFlow);
    EXPECT_EQ(panel.KindTabs()->count(), 3);

    // No measured response: the cells that need one stay blank; no CO2 tab
    // without a CO2 phase delay.
    panel.KindTabs()->setCurrentIndex(2);
    ASSERT_EQ(panel.GetKind(), QVXCalSpreadPnl::KindO2);
    EXPECT_EQ(Cell(panel, 1, 2), "OX-17");
    // Columns 4 and 7 depend on the response and hold a blank. The gain in column 8 does not and
    // shows 1.1 with two decimals.
    EXPECT_EQ(Cell(panel, 1, 4), " ");
    EXPECT_EQ(Cell(panel, 1, 7), " ");
    EXPECT_EQ(Cell(panel, 1, 8), " 1.10");
}

TEST_F(QVXCalSpreadPnlTest, StoredColumnWidthsAreAppliedAsFarAsTheyGoAndKeptWhenTheViewChanges)
{
    // An empty list changes nothing.
    QVXCalLogSettings plain;
    // A panel with no stored widths tells what column 3 measures by default, so the test needs no
    // fixed number for it.
    QVXCalSpreadPnl reference(&plain);
    reference.ShowCalReports({Calibration(Day(23, 9), false, false)}, Limits());
    const double untouched = reference.Grid()->Sheet().GetColWidth(3);

    // Three widths for five columns: columns 0 to 2 take 90, 60 and 60, and columns 3 and 4 keep
    // what they had.
    m_settings.CalColWidths = {90, 60, 60};
    QVXCalSpreadPnl panel(&m_settings);
    QVXVTKSpreadModel& sheet = panel.Grid()->Sheet();
    panel.ShowCalReports({Calibration(Day(23, 9), false, false), Calibration(Day(22, 9), false, false)},
                         Limits());
    EXPECT_EQ(sheet.GetColWidth(0), 90);
    EXPECT_EQ(sheet.GetColWidth(2), 60);
    EXPECT_EQ(sheet.GetColWidth(3), untouched);
    EXPECT_EQ(sheet.GetColWidth(4), untouched);

    // Paging keeps the widths.
    panel.ShowRecord(1);
    EXPECT_EQ(sheet.GetColWidth(2), 60);

    // Plays a column widened by hand. Nothing has been saved yet: it is the change of view on the
    // next line that writes the widths to the settings.
    sheet.SetColWidth(1, 222);
    panel.ShowDeviceLog({Calibration(Day(23, 9), false, false)}, Limits());
    // All five columns are saved now, although the list began with three.
    ASSERT_EQ(m_settings.CalColWidths.size(), 5u);
    EXPECT_EQ(m_settings.CalColWidths[1], 222);
}

TEST_F(QVXCalSpreadPnlTest, PrintOutsAreNamedAfterTheViewAndItsTimeAndPrintTheGrid)
{
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2013, 7, 23, 14, 5, 9));
    // The clock is shared by the whole process, which is why it is put back with nullptr further
    // down. It shows the same moment as the gas record, 14:05:09 on 23 July.
    QVXSetWallClock(wall);
    QVXCalSpreadPnl panel(&m_settings);
    QVXCalibrationRecord gases = Calibration(JUL_23, false, true);
    gases.SetO2Response(0.12);
    panel.ShowDeviceLog({gases}, Limits());
    // Index 1 is O2 here and not flow: there is no flow calibration, so that kind takes up no tab.
    panel.KindTabs()->setCurrentIndex(1);
    EXPECT_EQ(panel.GetPrintName(), "_Jul_23_2013_14_05_09_O2_CalLog");
    EXPECT_EQ(panel.PrintTitle(), "O2 Calibration Log");

    QVXRecordingPaintDevice device(6600, 5100, 600);
    // The target is made when Print asks for it, and it refers to the local device, which
    // therefore has to live through the print.
    panel.SetTargetFactory([&] { return std::make_unique<RecordingTarget>(device); });
    QVXSite site;
    site.SetSiteName("North Clinic");
    QVXWorkstation workstation;
    workstation.SetName("Cart 2");
    EXPECT_EQ(panel.Print(site, workstation), 1);
    // The title must match as a whole, with the site's name after the dash, while the serial
    // number may be any part of a printed text.
    bool titled = false, cellPrinted = false;
    for (const QVXRecordedCommand& text : device.Texts())
    {
        titled = titled || text.text == "O2 Calibration Log - North Clinic";
        cellPrinted = cellPrinted || text.text.contains("OX-17");
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(cellPrinted);

    panel.ShowCalReports({Calibration(Day(22, 9), false, false), gases}, Limits());
    // Turns to the gas record, which is second in the list. In this view the name has nothing
    // between its two underscores, where the device log puts the kind.
    panel.ShowRecord(1);
    EXPECT_EQ(panel.GetPrintName(), "_Jul_23_2013_14_05_09__Calibration");
    EXPECT_EQ(panel.PrintTitle(), "Calibration Log");
    QVXSetWallClock(nullptr);

    QVXCalSpreadPnl empty(&m_settings);
    // Nothing was ever shown in this panel, and Print answers 0 instead of printing an empty grid.
    EXPECT_EQ(empty.Print(site, workstation), 0);
}

namespace
{
// The log on the application's database, with the date picker played by
// the test.
class QVXCalLogDlgTest : public QVXPredSetupFixture
{
protected:
    class Log : public QVXCalLogDlg
    {
    public:
        using QVXCalLogDlg::QVXCalLogDlg;
        // Has to be set before a date button is clicked, as the click reads it at once.
        QVXOleDateTime picked;

    protected:
        // Stands in for the picker on screen: no window waits for input, and the click returns
        // with the date taken.
        void RunDatePicker(QVXDateDlg& picker) override { picker.date = picked; }
    };

    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        // A fatal failure in the base SetUp ends only that function. Without this check the lines
        // below would go on to use an application that may not be there.
        if (HasFatalFailure())
            return;
        m_context = QVXCalibrationContext::Application(*m_app);
        // The log lists only calibrations of this analyzer, so the tests store their records under
        // this id, or under the next one to have a record that must stay out.
        m_hardwareId = m_app->GetWorkstation().GetHardware().GetHardwareID();
        QVXCalibrationDefaultsRecord limits = Limits();
        limits.HardwareID = m_hardwareId;
        ASSERT_EQ(DataStore().Store(&limits), DS_STORE_SUCCESS);
    }

    void Store(QVXCalibrationRecord record, int hardwareId)
    {
        // The record is a copy, so the workstation and hardware set here do not reach the caller's
        // record.
        record.SetWorkstation(m_app->GetWorkstation());
        record.GetHardware().SetHardwareID(uint8_t(hardwareId));
        ASSERT_EQ(DataStore().Store(&record), DS_STORE_SUCCESS);
    }

    QVXCalibrationContext m_context;
    int m_hardwareId = 0;
};
} // namespace

TEST_F(QVXCalLogDlgTest, TheRangeListsThisAnalyzersCalibrationsNewestFirst)
{
    // Of these four, the 22nd belongs to another analyzer and 2 August lies after the range. The
    // 20th and the 21st remain, and they are stored oldest first so that the order of the list is
    // put to the test.
    Store(Calibration(Day(20, 9), false, false), m_hardwareId);
    Store(Calibration(Day(21, 9), true, false), m_hardwareId);
    Store(Calibration(Day(22, 9), true, false), m_hardwareId + 1);
    Store(Calibration(QVXOleDateTime(2013, 8, 2, 9, 0, 0), false, false), m_hardwareId);
    Log log(m_context);
    log.OnInitDialog();
    log.show();
    // The panel stays hidden until one of the two log buttons has found calibrations.
    EXPECT_FALSE(log.Panel()->isVisible());

    log.picked = Day(1, 0);
    log.Button(QVXCalLogDlg::IDC_START_DATE_BUTTON)->click();
    log.picked = Day(31, 0);
    log.Button(QVXCalLogDlg::IDC_END_DATE_BUTTON)->click();
    EXPECT_EQ(log.GetStartDate(), Day(1, 0));
    // The picker gave midnight at the start of the 31st. The end is moved to the last second of
    // that day, since otherwise calibrations made on it would be left out.
    EXPECT_EQ(log.GetEndDate(), QVXOleDateTime(2013, 7, 31, 23, 59, 59));
    log.Button(QVXCalLogDlg::IDC_CAL_REPORTS)->click();
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].GetCalibrationDateTime(), Day(21, 9));
    EXPECT_TRUE(log.Panel()->isVisible());
    EXPECT_EQ(log.Panel()->PageLabel()->text(), "Page : 1  of  2");
    QVXSaveScreen(log, "setup-calibration-log-report");

    log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
    EXPECT_EQ(log.Panel()->GetView(), QVXCalSpreadPnl::DeviceLogView);
    // Tab 1 is the flow here, which only the calibration of the 21st has.
    log.Panel()->KindTabs()->setCurrentIndex(1);
    QVXSaveScreen(log, "setup-calibration-log-device-log");

    // A range without calibrations hides the panel; Print does nothing.
    log.EndDateField()->setText("");
    log.StartDateField()->setText("not a date");
    // Text that cannot be read counts as 1 January 1900 when the date is asked for. The picks
    // below replace both texts before a button is pressed.
    EXPECT_EQ(log.GetStartDate(), QVXOleDateTime(1900, 1, 1, 0, 0, 0));
    log.picked = QVXOleDateTime(2013, 7, 24, 0, 0, 0);
    log.Button(QVXCalLogDlg::IDC_START_DATE_BUTTON)->click();
    log.picked = QVXOleDateTime(2013, 7, 30, 0, 0, 0);
    log.Button(QVXCalLogDlg::IDC_END_DATE_BUTTON)->click();
    log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
    EXPECT_FALSE(log.Panel()->isVisible());
    // Compared as a count before and after, because the boxes of the whole test add up.
    const size_t boxes = ScreenBoxes().size();
    log.Button(QVXCalLogDlg::IDC_PRINT)->click();
    EXPECT_EQ(ScreenBoxes().size(), boxes);
}

TEST_F(QVXCalLogDlgTest, TextThatIsNoDateIsRefusedAndARangeWithoutCalibrationsSaysSo)
{
    Store(Calibration(Day(21, 9), true, false), m_hardwareId);
    Log log(m_context);
    log.OnInitDialog();
    log.show();
    log.SetStartDate(Day(1, 0));
    log.SetEndDate(Day(31, 0));
    log.Button(QVXCalLogDlg::IDC_CAL_REPORTS)->click();
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_FALSE(log.EmptyNote()->isVisible());

    // Kept to bring the first range back at the end, after the start has been moved past the only
    // calibration.
    const std::string startText = log.StartDateField()->text().toStdString();
    const std::pair<QLineEdit*, std::string> typed[] = {{log.StartDateField(), "The start date \"ab/cd\""},
                                                        {log.EndDateField(), "The end date \"ab/cd\""}};
    for (const auto& [field, message] : typed)
    {
        SCOPED_TRACE(message);
        const QString before = field->text();
        field->setText("ab/cd");
        const size_t boxes = ScreenBoxes().size();
        // The reports are on screen and the other view is asked for, so a refusal that still
        // switched the view would be noticed.
        log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
        ASSERT_EQ(ScreenBoxes().size(), boxes + 1);
        // Only the beginning is compared, as the message goes on with the way to type a date.
        EXPECT_EQ(ScreenBoxes().back().rfind(message + " is not a date: type it as ", 0), 0u)
            << ScreenBoxes().back();
        EXPECT_EQ(log.focusWidget(), field);
        // What was shown stays.
        EXPECT_TRUE(log.Panel()->isVisible());
        EXPECT_EQ(log.Panel()->GetView(), QVXCalSpreadPnl::CalReportView);
        // Put back so that the next turn has just one wrong field and the message can be tied to
        // it.
        field->setText(before);
    }

    // A range without calibrations says it is empty.
    log.SetStartDate(QVXOleDateTime(2013, 7, 24, 0, 0, 0));
    const std::string emptyStart = log.StartDateField()->text().toStdString();
    log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
    EXPECT_FALSE(log.Panel()->isVisible());
    ASSERT_TRUE(log.EmptyNote()->isVisible());
    EXPECT_EQ(log.EmptyNote()->text().toStdString(), "No calibration of this workstation is stored from " +
                                                         emptyStart + " to " +
                                                         log.EndDateField()->text().toStdString() + ".");
    // The note takes the panel's place exactly, so the two must never be visible together.
    EXPECT_EQ(log.EmptyNote()->geometry(), log.Panel()->geometry());
    QVXSaveScreen(log, "setup-calibration-log-empty");
    log.StartDateField()->setText(QString::fromStdString(startText));
    log.Button(QVXCalLogDlg::IDC_CAL_REPORTS)->click();
    EXPECT_TRUE(log.Panel()->isVisible());
    EXPECT_FALSE(log.EmptyNote()->isVisible());
}

TEST_F(QVXCalLogDlgTest, ATwoDigitYearIsReadInTheLastEightyYearsAndShownWhole)
{
    Log log(m_context);
    log.OnInitDialog();
    log.show();
    // tm_year counts from 1900. The days are built around the current year because the span moves
    // with the clock.
    const int thisYear = QVXGetWallClock().LocalNow().tm_year + 1900;
    // 29 February 00 is a day of 2000, though not of 1900.
    const QVXOleDateTime days[] = {{thisYear, 3, 1, 0, 0, 0},
                                   {thisYear - 80, 3, 1, 0, 0, 0},
                                   {thisYear + 19, 3, 1, 0, 0, 0},
                                   {thisYear - 1, 3, 1, 0, 0, 0},
                                   {2000, 2, 29, 0, 0, 0}};
    // The span runs from 80 years back to 19 ahead, which is 100 years, so each pair of digits
    // fits just one. If it were 2024, "44" would be 1944, "43" would be 2043 and "23" would be
    // 2023.
    for (const QVXOleDateTime& day : days)
    {
        const int year = day.GetYear();
        SCOPED_TRACE(year);
        // Lets the dialog write the date in its own format, so the test only has to shorten the
        // year and needs to know nothing of the order of the parts.
        log.SetStartDate(day);
        const QString whole = log.StartDateField()->text();
        QString typed = whole;
        // Padded to two digits: 2005 becomes "05" and not "5".
        typed.replace(QString::number(year), QString::number(year % 100).rightJustified(2, '0'));
        // If the field held no four-digit year, nothing would have been replaced and the checks
        // below would pass without testing anything.
        ASSERT_NE(typed, whole);
        log.StartDateField()->setText(typed);
        log.Button(QVXCalLogDlg::IDC_DEVICE_LOG)->click();
        // The field says which year was read.
        EXPECT_EQ(log.StartDateField()->text(), whole);
        EXPECT_EQ(log.GetStartDate(), day);
    }
}

TEST_F(QVXCalLogDlgTest, ClosingKeepsTheWidenedColumnsInTheSettings)
{
    Store(Calibration(QVXOleDateTime(2013, 7, 21, 9, 0, 0), false, false), m_hardwareId);
    Log log(m_context);
    log.OnInitDialog();
    log.SetStartDate(Day(1, 0));
    log.SetEndDate(Day(31, 0));
    // The handlers are called directly, as the dialog is not shown here. The panel needs its
    // records first, so that there are columns to widen.
    log.OnCalReports();
    log.Panel()->Grid()->Sheet().SetColWidth(1, 240);
    // Leaving the dialog saves the widths. The view has not changed since the column was widened,
    // so nothing else has saved them.
    log.OnBack();
    ASSERT_GE(Settings().CalLog.CalColWidths.size(), 2u);
    EXPECT_EQ(Settings().CalLog.CalColWidths[1], 240);
}

TEST_F(QVXCalLogDlgTest, ThePrintOfAFlowCalibrationIsAPdfNamedAfterItsTime)
{
    QVXTestFolder pdfFolder;
    // The folder is written to the stored settings, while the switch for printing to PDF is set in
    // memory just below.
    QVXSettingsKey general =
        QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
    general.SetValue("strPDFOutputPath", QVXSettingsValue::String(pdfFolder.Path()));
    general.Close();
    Settings().General.bPrintToPDF = 1;
    QVXCalibrationRecord stored = Calibration(JUL_23, true, false);
    QVXCalibrationRecord& current = m_app->GetCalibrationRecord();
    // The dialog prints the application's current calibration when no run was made, so the record
    // goes there and not into the database.
    current = stored;
    m_context.defaults = &m_app->GetCalibrationDefaults();
    QVXFlowCalDlg flowCal(m_context);
    flowCal.SetStrokePause({});
    // The file name is asked for inside the function, at the moment of printing. Taken here, it
    // would be read before the dialog has opened and been told to print.
    flowCal.SetPrintTargetFactory(
        [] { return QVXVTKPrint::PdfFileTarget(GetPDFOutputFile(), QPageSize(QPageSize::Letter)); });
    flowCal.OnInitDialog();
    // Without a run the stored calibration is printed.
    flowCal.Button(QVXFlowCalDlg::IDC_PRINT)->click();
    EXPECT_EQ(flowCal.PrintedPages(), 1);
    EXPECT_TRUE(std::filesystem::exists(pdfFolder.Path() + "Jul_23_2013_14_05_09_FLOWCAL.pdf"));

    // The hub forgets the name when it closes.
    QVXCalDlg hub(m_context);
    hub.OnInitDialog();
    hub.OnBack();
    // The name is kept outside the dialogs, so it would otherwise outlast the window that set it.
    EXPECT_EQ(GetPDFOutputFile(), "");

    // A PDF folder that is gone: said so, nothing printed.
    std::filesystem::remove_all(pdfFolder.Path());
    const size_t boxes = ScreenBoxes().size();
    flowCal.OnPrint();
    ASSERT_EQ(ScreenBoxes().size(), boxes + 1);
    EXPECT_EQ(ScreenBoxes().back(), "The PDF file cannot be written: check the PDF folder setting.");
}
