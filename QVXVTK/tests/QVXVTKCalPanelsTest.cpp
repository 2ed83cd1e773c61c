/*
 * Fills the calibration panels and the auto calibration dialog with known values, then reads back
 * texts, colours, geometry, chart data and result codes. The first class drives the panels
 * directly, mostly under a bare host widget. The second goes through the dialog: its Setup and Set
 * calls store the data, OnInitDialog puts them into the grids, and OnOK, OnRetry or reject closes
 * with a code. Rows and columns of values count from 1, with the headings in column 0, while gases
 * count from 0. Message boxes and reports are captured in objects that must exist before the call
 * that raises them.
 */
#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXVTKGXCalResultsPnl.h"
#include "QVXVTKGasCalResultsPnl.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSpreadSheet.h"

#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXFixedLocale.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <QTest>

#include <cfloat>

namespace
{
// Letter paper at a resolution, recording what is drawn.
class RecordingPaper : public QVXPrintTarget
{
public:
    // At 150 dpi the paper is int(8.5 * 150) = 1275 by 1650 device units, so a position divided by
    // the dpi is a place in inches.
    explicit RecordingPaper(int dpi) : device(int(8.5 * dpi), 11 * dpi, dpi) {}
    QPaintDevice* Device() override { return &device; }
    // Starting a page does nothing but succeed, so a second page would be drawn on the same device
    // as the first.
    bool NewPage() override { return true; }
    QVXRecordingPaintDevice device;
};

// Reads through the sheet's current cell and leaves it moved, so a later GetText or GetBackColor
// without SetCol and SetRow acts on the cell read here.
std::string CellText(QVXVTKSpreadSheet* grid, int column, int row)
{
    grid->Sheet().SetCol(column);
    grid->Sheet().SetRow(row);
    return grid->Sheet().GetText();
}
} // namespace

class QVXVTKCalPanelsTest : public QObject
{
    Q_OBJECT

private slots:
    // Limits are inclusive: 5.0 against 5.0 to 10.0 passes and keeps the white background, while
    // 10.5 fails and turns its cell to 0x0000FF.
    void ValuesOnTheirLimitsAreInRange()
    {
        QWidget host;
        QVXVTKCalResultsPnl panel;
        panel.CreatePanel(&host);
        panel.Setup(2, 2);
        QVERIFY(panel.SetRowVals(1, 5.0, 1, 5.0, 10.0));
        // No cell is chosen here, so the colour comes from the cell that SetRowVals left current.
        // A read placed in between would change what is checked.
        QCOMPARE(panel.Grid()->Sheet().GetBackColor(), 0xFFFFFFu);
        // A limit of -DBL_MAX or DBL_MAX means there is none on that side. Its cell shows a single
        // blank instead of a number some three hundred digits long.
        QVERIFY(panel.SetRowVals(2, 5.0, 1, -DBL_MAX, DBL_MAX));
        QCOMPARE(CellText(panel.Grid(), 2, 2), std::string(" "));
        QCOMPARE(CellText(panel.Grid(), 3, 2), std::string(" "));
        QVERIFY(!panel.SetRowVals(1, 10.5, 1, 5.0, 10.0));
        // The checks above moved the current cell to column 3 of row 2, so the failed value's cell
        // is chosen again before its colour is read.
        panel.Grid()->Sheet().SetCol(1);
        panel.Grid()->Sheet().SetRow(1);
        QCOMPARE(panel.Grid()->Sheet().GetBackColor(), 0x0000FFu);
        QCOMPARE(panel.Grid()->Sheet().GetText(), std::string("10.5"));
    }

    // A failing value far outside its limits is the one the technician
    // must read: its column widens, with the panel, rather than cut it.
    void AValueFarOutOfRangeShowsWhole()
    {
        QWidget host;
        QVXVTKCalResultsPnl panel;
        panel.CreatePanel(&host);
        panel.Setup(1, 1);
        const int widthBefore = panel.width();
        QVERIFY(!panel.SetRowVals(1, 150843.27, 2, 5.0, 23.0));
        QFont bold = panel.Grid()->font();
        // The text is measured in the bold form of the grid's font, so the column has to hold the
        // value even when it is drawn bold.
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance("150843.27");
        QVERIFY2(panel.Grid()->columnWidth(1) > needed, std::to_string(panel.Grid()->columnWidth(1)).c_str());
        // Column 2 holds the short lower limit and stands in for the width column 1 had before it
        // grew. If column 1 ends 15 pixels wider than column 2, the panel must have grown by the
        // same 15.
        QCOMPARE(panel.width() - widthBefore, panel.Grid()->columnWidth(1) - panel.Grid()->columnWidth(2));
    }

    // The axis runs from the smaller target less 1 to the larger plus 1, with the top held at 100.
    // Targets 0.5 and 0.7 give -0.5 to 1.7, so the bottom is not held at zero; 20.9 and 99.5 give
    // 19.9 and, instead of 100.5, 100.0.
    void TargetSetsTheAxisBounds_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("near zero") << 0.5 << 0.7 << -0.5 << 1.7;
        QTest::newRow("near hundred") << 20.9 << 99.5 << 19.9 << 100.0;
    }
    // Qt runs this once for each row of the function with the same name and the ending _data, so
    // the two names must change together.
    void TargetSetsTheAxisBounds()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, low);
        QFETCH(double, high);
        QWidget host;
        QVXVTKGasCalResultsPnl panel;
        panel.CreatePanel(&host);
        panel.DrawTarget(a, b, 30.0, true);
        QCOMPARE(panel.Chart().GetValue(QVX_CHART_YMin).toDouble(), low);
        QCOMPARE(panel.Chart().GetValue(QVX_CHART_YMax).toDouble(), high);
        QCOMPARE(panel.ChartData()->GetYElement(QVXVTKGasCalResultsPnl::TARGET_SERIES, 1), std::min(a, b));
    }

    // A run is given by its first index, its length and the step between points. Starting at 8
    // with length 5, only values 8 and 9 exist, so two points remain; the first lies at index 8
    // times 0.5, which is 4.0.
    void MeasuredRunsAreCutToTheValuesAndKeptApart()
    {
        QWidget host;
        QVXVTKGasCalResultsPnl panel;
        panel.CreatePanel(&host);
        std::vector<double> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        panel.GraphPoints(false, values, 8, 5, 0.5);
        QVXChartDataPtr data = panel.ChartData();
        const int measured = QVXVTKGasCalResultsPnl::MEASURED_SERIES;
        QCOMPARE(data->GetNumPoints(measured), 2);
        QCOMPARE(data->GetXElement(measured, 0), 4.0);
        QCOMPARE(data->GetYElement(measured, 1), 9.0);
        // With true the run is added to the one already drawn. Two points, a hole and two more
        // points make five, and the hole at index 2 keeps the chart from joining the two runs with
        // a line. The data pointer taken earlier must still see them.
        panel.GraphPoints(true, values, 0, 2, 0.5);
        QCOMPARE(data->GetNumPoints(measured), 5);
        QVERIFY(data->IsHole(data->GetXElement(measured, 2), data->GetYElement(measured, 2)));
    }

    // With both gases shown, the second panel begins at 600 / 2 - 2 + 4 = 302. Once the first is
    // hidden and LayOut has run, the second starts at 0 and takes the full width.
    void HiddenOxygenPanelGivesCarbonDioxideTheWidth()
    {
        QWidget host;
        QVXVTKGXCalResultsPnl panel;
        panel.resize(600, 400);
        panel.CreatePanel(&host);
        QCOMPARE(panel.GasPanel(1)->x(), 600 / 2 - 2 + 4);
        panel.ShowPanel(QVXVTKGXCalResultsPnl::OXYGEN, false);
        panel.LayOut();
        QCOMPARE(panel.GasPanel(1)->geometry().x(), 0);
        QCOMPARE(panel.GasPanel(1)->width(), panel.width());
    }

    // A caption takes room above the grid and an empty one takes none. LayOut follows each SetLbl,
    // because the grid's position is what is being compared.
    void EmptyCaptionPutsTheGridAtTheTop()
    {
        QWidget host;
        QVXVTKGasCalResultsPnl panel;
        panel.resize(400, 300);
        panel.CreatePanel(&host);
        panel.SetLbl("O2 123", 0xFFFFFF, 0xFF0000, 1);
        panel.LayOut();
        QVERIFY(panel.Results()->y() > 0);
        panel.SetLbl("", 0xFFFFFF, 0xFF0000, 1);
        panel.LayOut();
        QCOMPARE(panel.Results()->y(), 0);
    }

    // The indexes 2 and -1 lie just outside the two gases on either side. Both calls come before
    // any controls are created, so the index has to be refused before a panel is looked up.
    void InvalidPanelIndexIsReported()
    {
        QVXCapturedReports reports;
        QVXVTKGXCalResultsPnl panel;
        QVERIFY(!panel.SetSpreadRowVals(2, 1, 1.0, 1, 0.0, 2.0));
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupPanel(-1, "", 1, true, true);
        QCOMPARE(reports.Messages(), (std::vector<std::string>{"Invalid GX Cal panel index: 2.",
                                                               "Invalid GX Cal panel index: -1."}));
    }
};

// One object runs all the tests below, so m_messages goes on collecting boxes from one test to the
// next. A test that counts boxes has to compare with the count it started from.
class QVXVTKGXAutoCalDlgTest : public QObject
{
    Q_OBJECT

    QVXCapturedMessages m_messages;

private slots:
    // SetupInputSpread is not called, so the input grid stays hidden and the results panel moves
    // up to y = 5. The value 1.1 equals its lower limit and still counts as a pass.
    void WithoutInputsTheGridStaysHidden()
    {
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupPanel(0, "1", 1, true, true);
        dialog.SetSpreadRow(0, 1, "Gain", 2, 1.1, 1.1, 1.2);
        dialog.OnInitDialog();
        QVERIFY(dialog.InputGrid()->isHidden());
        QCOMPARE(dialog.ResultsPanel()->y(), 5);
        QVERIFY(!dialog.Failed()); // equal to a limit is no failure
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QVXVTKGXAutoCalDlg::RESULT_OK));
    }

    // One gain of 1.5 against limits of 0.9 to 1.1 makes the whole calibration fail, and
    // OnInitDialog itself raises the box that says so. OK then gives RESULT_OK_OUT_OF_LIMITS
    // instead of RESULT_OK.
    void OutcomesHaveTheirOwnCodes()
    {
        QVXVTKGXAutoCalDlg failed;
        failed.SetupPanel(1, "", 1, false, true);
        failed.SetSpreadRow(1, 1, "Gain", 2, 1.5, 0.9, 1.1);
        size_t boxes = m_messages.Boxes().size();
        failed.OnInitDialog();
        QCOMPARE(m_messages.Boxes().size(), boxes + 1);
        QCOMPARE(m_messages.BoxTexts().back(),
                 std::string("Calibración no lograda!\nCambie la línea de muestra y repita la calibración."));
        // The same dialog is closed three times, and each way of closing must overwrite the code
        // left by the one before it.
        failed.OnOK();
        QCOMPARE(failed.result(), int(QVXVTKGXAutoCalDlg::RESULT_OK_OUT_OF_LIMITS));
        failed.OnRetry();
        QCOMPARE(failed.result(), int(QVXVTKGXAutoCalDlg::RESULT_RETRY));
        failed.reject();
        QCOMPARE(failed.result(), int(QVXVTKGXAutoCalDlg::RESULT_CANCELLED));
    }

    // Enter, as the operator presses it on the opened dialog, accepts
    // results within their limits and retries results out of them.
    void EnterRetriesResultsOutOfLimitsAndAcceptsTheOthers()
    {
        const std::pair<double, int> cases[] = {{1.0, QVXVTKGXAutoCalDlg::RESULT_OK},
                                                {1.5, QVXVTKGXAutoCalDlg::RESULT_RETRY}};
        for (const auto& [gain, expected] : cases)
        {
            QVXVTKGXAutoCalDlg dialog;
            dialog.SetupInputSpread(1, 1);
            dialog.SetInputVal(1, 1, 2, 20.93);
            dialog.SetupPanel(0, "", 1, false, true);
            dialog.SetSpreadRow(0, 1, "Gain", 2, gain, 0.9, 1.1);
            int result = -1;
            // exec blocks until the dialog closes, so the key press is queued beforehand. A timer
            // of 0 fires once the dialog's own event loop runs.
            QTimer::singleShot(0, &dialog,
                               [&dialog]
                               {
                                   // The key goes to whichever widget has the focus, as a real one
                                   // would, so the test covers where the focus lands on opening as
                                   // well as the default button.
                                   QWidget* focused = QApplication::focusWidget();
                                   QTest::keyClick(focused != nullptr ? focused : &dialog, Qt::Key_Return);
                                   // A dialog that took no Enter ends here.
                                   if (dialog.isVisible())
                                       dialog.done(0);
                               });
            result = dialog.exec();
            QCOMPARE(result, expected);
        }
    }

    // Numbers are shown and parsed with the locale's separator: 16.0 with 2 decimals appears as
    // "16,00", and "20,95" is read as 20.95. Text that is no number, such as "abc", is stored as
    // 0.0.
    void TypedValuesAreReadBackWithTheUserSeparator()
    {
        QVXFixedLocale::Settings comma;
        comma.decimalSeparator = ",";
        QVXSetLocale(std::make_shared<QVXFixedLocale>(comma));
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupInputSpread(1, 2);
        dialog.SetInputVal(1, 1, 2, 16.0);
        dialog.SetInputVal(1, 2, 2, 4.0);
        dialog.OnInitDialog();
        QVXVTKSpreadModel& sheet = dialog.InputGrid()->Sheet();
        QCOMPARE(CellText(dialog.InputGrid(), 1, 1), std::string("16,00"));
        sheet.SetCol(1);
        sheet.SetRow(1);
        sheet.SetText("20,95");
        // The row chosen above stays current, so this text goes to row 1, column 2.
        sheet.SetCol(2);
        sheet.SetText("abc");
        dialog.OnRetry();
        // The locale is global, so the default is restored for later tests. This must follow
        // OnRetry, which parses the cells; the values read afterwards are stored numbers and no
        // longer depend on the separator.
        QVXSetLocale(nullptr);
        QCOMPARE(dialog.GetInputVal(1, 1), 20.95);
        QCOMPARE(dialog.GetInputVal(1, 2), 0.0);
    }

    // Text typed into the grid reaches the stored values when the dialog reads it back on closing,
    // which reject does not do: the 9 is dropped and 3.5 stays.
    void CancelKeepsTheStoredValues()
    {
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupInputSpread(1, 1);
        dialog.SetInputVal(1, 1, 1, 3.5);
        dialog.OnInitDialog();
        dialog.InputGrid()->Sheet().SetCol(1);
        dialog.InputGrid()->Sheet().SetRow(1);
        dialog.InputGrid()->Sheet().SetText("9");
        dialog.reject();
        QCOMPARE(dialog.GetInputVal(1, 1), 3.5);
    }

    // The screen's fonts are wider than the template's: every heading still
    // shows whole, both gases' grids show every column, and each graph has
    // room for its axes.
    void EveryHeadingShowsWholeAndEachGraphHasRoom()
    {
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupInputSpread(2, 2);
        dialog.SetInputRowHdr(1, "Reference Gas");
        dialog.SetInputRowHdr(2, "Calibration Gas");
        const char* labels[] = {
            "Gain",     "Offset (V)", "Phase Delay (sec)", "Delay Change (sec)", "Resp time 2-90% (sec)",
            "Cal Count"};
        for (int gas = 0; gas < 2; ++gas)
        {
            dialog.SetupPanel(gas, "SN 1", 6, true, true);
            for (int row = 1; row <= 6; ++row)
                dialog.SetSpreadRow(gas, row, labels[row - 1], 2, 1.0, 0.0, 2.0);
            dialog.SetupGraph(gas, 21.0, 12.0, 4.0, {0.1, 0.5, 1.0}, {20.0, 16.0, 13.0}, {21.0, 16.0, 12.0},
                              0, 3, 0.5);
        }
        dialog.OnInitDialog();
        // Laid out as it opens.
        dialog.show();
        // Resize and layout events may still be waiting after show. They are run here so that the
        // sizes measured below are final.
        QCoreApplication::processEvents();
        // Measures in the heading cell's own font as the model reports it, so a bold heading is
        // measured bold. The comparison is strict, so a column exactly as wide as its text does
        // not pass.
        auto fits = [](QVXVTKSpreadSheet* grid, int row, const char* text)
        {
            QVXVTKSpreadModel& sheet = grid->Sheet();
            const QFont font = sheet.data(sheet.index(row, 0), Qt::FontRole).value<QFont>();
            return grid->columnWidth(0) > QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
        };
        QVERIFY(fits(dialog.InputGrid(), 2, "Calibration Gas"));
        for (int gas = 0; gas < 2; ++gas)
        {
            const QVXVTKGasCalResultsPnl* panel = dialog.ResultsPanel()->GasPanel(gas);
            QVXVTKSpreadSheet* grid = panel->Results()->Grid();
            for (int row = 1; row <= 6; ++row)
                QVERIFY2(fits(grid, row, labels[row - 1]), labels[row - 1]);
            // A grid narrower than its content would cut off or scroll its last columns, which
            // hold the limits.
            QVERIFY(panel->Results()->width() >= grid->ContentSize().width());
            // At least 150 pixels must remain between the grid's bottom edge and the panel's,
            // which is the graph's share of the height.
            QVERIFY(panel->height() - panel->Results()->geometry().bottom() >= 150);
        }
        dialog.OnOK();
    }

    // Setting row 3 of an empty list extends it with two blank rows before "third". Setting row 1
    // afterwards inserts instead of replacing, so the rows become "first", two blanks and "third",
    // now in row 4. Callers that want fixed places have to set rows in ascending order.
    void ResultRowsInsertOrExtend()
    {
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetupPanel(0, "", 4, false, true);
        dialog.SetSpreadRow(0, 3, "third", 1, 3.0, 0.0, 9.0);
        dialog.SetSpreadRow(0, 1, "first", 1, 1.0, 0.0, 9.0);
        dialog.OnInitDialog();
        QVXVTKSpreadSheet* grid = dialog.ResultsPanel()->GasPanel(0)->Results()->Grid();
        QCOMPARE(CellText(grid, 0, 1), std::string("first"));
        QCOMPARE(CellText(grid, 0, 2), std::string(""));
        QCOMPARE(CellText(grid, 0, 4), std::string("third"));
    }

    // Both gases' upper limits stay on the page, in the same place in inches,
    // at every printer resolution; a value out of its limits keeps a mark
    // that black-and-white paper shows.
    void ReportKeepsEveryColumnAtEveryResolution()
    {
        QVXVTKGXAutoCalDlg dialog;
        dialog.SetCalTime(QVXOleDateTime(2013, 3, 5, 14, 30, 0));
        for (int gas = 0; gas < 2; ++gas)
        {
            dialog.SetupPanel(gas, "SN 1", 2, false, true);
            dialog.SetSpreadRow(gas, 1, "Gain", 3, 1.012, 0.9, 1.1);
            // There is no lower limit. Against 2.5 the first gas fails with 2.76 and the second
            // passes with 2.31, so one value on the page needs a mark.
            dialog.SetSpreadRow(gas, 2, "T90 (s)", 2, gas == 0 ? 2.76 : 2.31, -DBL_MAX, 2.5);
        }
        double firstLimitInches = -1;
        for (int dpi : {150, 300, 600})
        {
            // Init takes ownership of the paper. The reference to its device is therefore taken
            // first, and the recorded texts are read before Cleanup.
            auto paper = std::make_unique<RecordingPaper>(dpi);
            QVXRecordingPaintDevice& device = paper->device;
            QVXVTKPrint print;
            QRect page;
            QVERIFY(print.Init(std::move(paper), "Report", 16, "Arial", 150, 150, 150, 150, page, 1));
            dialog.PrintReport(print, page);
            std::vector<double> upperLimits;
            bool markedUnderlined = false;
            for (const QVXRecordedCommand& text : device.Texts())
            {
                // The limit 2.5 with 2 decimals prints as "2.50", once per gas. The gain row has 3
                // decimals and cannot produce the same text.
                if (text.text == QStringLiteral("2.50"))
                    upperLimits.push_back(text.position.x() / dpi);
                // The mark is a leading asterisk together with an underline, neither of which
                // depends on colour.
                if (text.text == QStringLiteral("*2.76"))
                    markedUnderlined = text.font.underline();
            }
            print.Cleanup();
            QCOMPARE(upperLimits.size(), size_t(2));
            QVERIFY(markedUnderlined);
            // The 150 dpi pass sets the reference, and the 300 and 600 dpi passes are held against
            // it. The tolerance of 0.05 inch is 15 units at 300 dpi and 30 at 600.
            if (firstLimitInches < 0)
                firstLimitInches = upperLimits.front();
            QVERIFY2(std::abs(upperLimits.front() - firstLimitInches) < 0.05,
                     qPrintable(QString::number(dpi)));
        }
    }

    // The month is its short English name, and the day and 24-hour time are padded to two digits.
    // The name carries no extension.
    void PdfNameComesFromTheCalibrationTime()
    {
        QCOMPARE(QVXVTKGXAutoCalDlg::PDFFileName(QVXOleDateTime(2013, 3, 5, 14, 30, 0)),
                 std::string("Mar_05_2013_14_30_00_GXAutoCal"));
    }
};

// Both classes are declared in a source file, so the moc output included below supplies their
// meta-objects. Without that include they would not link.
QVX_REGISTER_QTEST(QVXVTKCalPanelsTest);
QVX_REGISTER_QTEST(QVXVTKGXAutoCalDlgTest);
#include "QVXVTKCalPanelsTest.moc"
