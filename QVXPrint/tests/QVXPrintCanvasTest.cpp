#include "QVXVTKPrint.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKTestSupport.h"

#include "QVXCapturedMessages.h"
#include "QVXChart.h"
#include "QVXGlobalHelpers.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSettingsKey.h"

#include <QFile>
#include <QTest>

#include <cfloat>

namespace
{
// A print target that records; pages are counted, commands kept.
class RecordingTarget : public QVXVTKPrintTarget
{
public:
    RecordingTarget(int dpi) : device(int(8.5 * dpi), 11 * dpi, dpi) {}
    QPaintDevice* Device() override { return &device; }
    bool NewPage() override
    {
        ++pages;
        return true;
    }
    QVXRecordingPaintDevice device;
    int pages = 1;
};

struct Job
{
    QVXVTKPrint print;
    RecordingTarget* target = nullptr;
    QRect page;

    explicit Job(int dpi = 600)
    {
        auto recording = std::make_unique<RecordingTarget>(dpi);
        target = recording.get();
        print.Init(std::move(recording), "Test", 16, "Arial", 150, 150, 150, 150, page, 1);
    }
    std::vector<QVXRecordedCommand> Texts() const { return target->device.Texts(); }
};

// A grid of rows x 3 columns, 300 twips high rows, 1440 twips wide columns.
void FillGrid(QVXVTKSpreadModel& grid, int rows)
{
    grid.SetMaxCols(3);
    grid.SetMaxRows(rows);
    grid.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    for (int column = 0; column <= 3; ++column)
        grid.SetColWidth(column, 1440);
    for (int row = 0; row <= rows; ++row)
    {
        grid.SetRowHeight(row, 300);
        grid.SetRow(row);
        for (int column = 0; column <= 3; ++column)
        {
            grid.SetCol(column);
            grid.SetText(QStringLiteral("r%1c%2").arg(row).arg(column).toStdString());
        }
    }
    grid.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
}

bool Printed(const Job& job, const QString& text)
{
    for (const QVXRecordedCommand& command : job.Texts())
        if (command.text == text)
            return true;
    return false;
}
} // namespace

class QVXVTKPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void FontCodesSelectTheirTableEntry()
    {
        QCOMPARE(QVXVTKPrint::CalcFontIdx(7), 7);
        QCOMPARE(QVXVTKPrint::CalcFontIdx(120), 0);
        QCOMPARE(QVXVTKPrint::CalcFontIdx(3 + QVXVTKPrint::BOLD), 10);
        Job job;
        QFont boldSmallest = job.print.FontOf(8);
        QVERIFY(boldSmallest.bold());
        QCOMPARE(boldSmallest.pixelSize(), 40);
        QCOMPARE(job.print.FontOf(QVXVTKPrint::SUBSCRIPT + 6).pixelSize(), 96); // 160 x 0.6
    }

    void MarkupSetsFontCodesAndCarriesOver()
    {
        QVXVTKPrint::SetFormattedTextFontCode(0);
        QString plain;
        std::vector<int> codes;
        QVXVTKPrint::RemoveFormattingFromString(QStringLiteral("~B~3Word ~~x~"), plain, codes);
        QCOMPARE(plain, QStringLiteral("Word ~x"));
        QCOMPARE(codes.front(), 3 + QVXVTKPrint::BOLD);
        QVXVTKPrint::RemoveFormattingFromString(QStringLiteral("next"), plain, codes);
        QCOMPARE(codes.front(), 3 + QVXVTKPrint::BOLD);
        QVXVTKPrint::RemoveFormattingFromString(QStringLiteral("~N~S2"), plain, codes);
        QCOMPARE(codes.front(), 3 + QVXVTKPrint::SUBSCRIPT);
        QVXVTKPrint::SetFormattedTextFontCode(3);
    }

    void MarginsFollowTheResolution()
    {
        Job fine(600);
        QCOMPARE(fine.page.left(), 150);
        QCOMPARE(fine.page.top(), 150);
        QCOMPARE(fine.page.right(), 5100 - 150);
        Job coarse(300);
        QCOMPARE(coarse.page.left(), 75);
        QCOMPARE(coarse.page.bottom(), 3300 - 75);
    }

    void ParagraphMeasuresWhatItWouldDraw()
    {
        Job job;
        QString text = QStringLiteral("A paragraph long enough to wrap over more than one line of the box.");
        QRect measured(100, 100, 1200, 2000), drawn(100, 100, 1200, 2000);
        job.print.DrawParagraph(false, &measured, true, text, 3);
        QVERIFY(job.Texts().empty());
        job.print.DrawParagraph(true, &drawn, true, text, 3);
        QVERIFY(!job.Texts().empty());
        QCOMPARE(measured.top(), drawn.top());
        QVERIFY(measured.top() > 100);
    }

    void FullJustificationNeverStretchesTheLastLine()
    {
        Job job;
        QRect box;
        box.setCoords(0, 0, 1500, 3000);
        job.print.DrawTextA(QStringLiteral("one two three four five six seven eight nine ten"), box,
                            QVXVTKPrint::JUSTIFY_FULL, 3, -1, false, false, 0);
        std::vector<QVXRecordedCommand> words = job.Texts();
        QVERIFY(words.size() > 3);
        // Lines but the last end at the right edge; the last keeps plain spaces.
        QFontMetrics metrics(job.print.FontOf(3), &job.target->device);
        int inner = 1500 - 2 * 30;
        double firstLineEnd = 0;
        for (const QVXRecordedCommand& word : words)
            if (word.position.y() == words.front().position.y())
                firstLineEnd = word.position.x() + metrics.horizontalAdvance(word.text);
        QVERIFY(std::abs(firstLineEnd - (30 + inner)) <= 2);
        const QVXRecordedCommand& last = words.back();
        const QVXRecordedCommand& beforeLast = words[words.size() - 2];
        QCOMPARE(last.position.y(), beforeLast.position.y());
        QCOMPARE(int(last.position.x()), int(beforeLast.position.x()) +
                                             metrics.horizontalAdvance(beforeLast.text) +
                                             metrics.horizontalAdvance(QLatin1Char(' ')));
    }

    void SpreadPrintsTheRowsThatExistAndFit()
    {
        Job job;
        QVXVTKSpreadModel grid;
        FillGrid(grid, 10);
        QRect rect = job.page;
        int lastRow = 20;
        QVERIFY(job.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false));
        QCOMPARE(lastRow, 10);
        // 300 twips at 2 twips a dot plus two insets of 1 dot: 152 dots a row.
        QCOMPARE(rect.top(), job.page.top() + 10 * 152);

        QRect small;
        small.setCoords(job.page.left(), 0, job.page.right(), 152 * 3 + 10);
        lastRow = 10;
        QVERIFY(!job.print.DrawSpread(true, &small, &grid, 1, lastRow, false, false));
        QCOMPARE(lastRow, 3);
        QRect next = job.page;
        lastRow = 10;
        job.target->device.Clear();
        job.print.DrawSpread(true, &next, &grid, 4, lastRow, false, false);
        QCOMPARE(job.Texts().front().text, QStringLiteral("r4c0"));
    }

    void NarrowColumnsAndHiddenRowsTakeNoSpace()
    {
        Job job;
        QVXVTKSpreadModel grid;
        FillGrid(grid, 2);
        grid.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
        grid.SetColWidth(2, 39);
        grid.SetRow(1);
        grid.SetRowHidden(true);
        QRect rect = job.page;
        int lastRow = 2;
        QVERIFY(job.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false));
        QCOMPARE(rect.top(), job.page.top() + 152);
        QVERIFY(!Printed(job, QStringLiteral("r2c2")));
        QVERIFY(!Printed(job, QStringLiteral("r1c0")));
        QVERIFY(Printed(job, QStringLiteral("r2c3")));
    }

    void FitNarrowsAWideGridInsteadOfCuttingIt()
    {
        Job cut, fit;
        QVXVTKSpreadModel grid;
        FillGrid(grid, 1);
        grid.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
        for (int column = 0; column <= 3; ++column)
            grid.SetColWidth(column, 4000);
        QRect rect = cut.page;
        int lastRow = 1;
        cut.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false);
        QVERIFY(!Printed(cut, QStringLiteral("r1c3")));
        rect = fit.page;
        fit.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, true);
        QVERIFY(Printed(fit, QStringLiteral("r1c3")));
    }

    void CalibrationRowsMarkOnlyValuesOutsideTheirLimits()
    {
        Job job;
        QRect rect = job.page;
        QVERIFY(job.print.DrawCalResultRow(true, rect, 3, "Gain", "", 0.9, 0.9, 1.1, 2));
        QVERIFY(job.print.DrawCalResultRow(true, rect, 3, "Offset", "L/s", 1.2, 0.9, 1.1, 2));
        QVERIFY(job.print.DrawCalResultRow(true, rect, 3, "Free", nullptr, 5.0, -DBL_MAX, DBL_MAX, 1));
        QVERIFY(Printed(job, QStringLiteral(" 0.90")));
        QVERIFY(Printed(job, QStringLiteral("*1.20")));
        QVERIFY(Printed(job, QStringLiteral("Offset (L/s)")));
        int texts = int(job.Texts().size());
        QCOMPARE(texts, 4 + 4 + 2); // the last row prints no limits

        QRect tiny;
        tiny.setCoords(0, 0, 1000, 10);
        QRect unchanged = tiny;
        QVERIFY(
            !job.print.DrawCalResultHdr(true, tiny, 11, "Title", 3, "Heading", QDateTime::currentDateTime()));
        QCOMPARE(tiny, unchanged);
    }

    void ChartKeepsItsAspectRatio()
    {
        Job job;
        QVXChart chart;
        chart.SetValues({{QVX_CHART_Width, 400}, {QVX_CHART_Height, 300}});
        QRect rect;
        rect.setCoords(100, 200, 1100, 5000);
        job.print.DrawChart(chart, rect);
        QCOMPARE(rect.bottom(), 200 + 750);
        QCOMPARE(rect.right(), 1100);
    }

    void PdfGoesToThePresetFileAndNeverOverwritesSilently()
    {
        QVXVTKFreshSettings settings;
        QVXCapturedMessages messages;
        QVXSettingsKey general =
            QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(1));
        general.SetValue("strPDFPrinter", QVXSettingsValue::String("Suite PDF"));
        general.SetValue("strPDFOutputPath", QVXSettingsValue::String(settings.Folder()));
        QVERIFY(SetPDFOutputFile("Report_1"));
        QString file = QString::fromStdString(settings.Folder() + "Report_1.pdf");

        auto printOnce = [&]
        {
            QVXVTKPrint print;
            QRect page;
            bool started = print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1);
            if (started)
            {
                print.DrawTextA(QStringLiteral("Hello"), page.left(), page.top(), 0, 3, 0);
                print.Cleanup();
            }
            return started;
        };
        QVERIFY(printOnce());
        QVERIFY(QFile::exists(file));
        qint64 size = QFile(file).size();
        QVERIFY(size > 0);
        QVERIFY(!printOnce()); // default answer: keep the file
        QCOMPARE(messages.Boxes().back().buttons, QVX_MB_YESNO);
        messages.AnswerNext(QVX_IDYES);
        QVERIFY(printOnce());

        // A folder that went away is reported, and nothing is printed.
        QVXSettingsKey::Create(QVXUserSettings(), "Software\\Corvane PDF")
            .SetValue("OutputFile", QVXSettingsValue::String(settings.Folder() + "gone/Report_2.pdf"));
        QVERIFY(!printOnce());
        QVERIFY(messages.BoxTexts().back().find("does not exist") != std::string::npos);
    }

    void WithoutPdfTheDefaultPrinterIsUsed()
    {
        QVXVTKFreshSettings settings;
        QVXCapturedMessages messages;
        QVXSettingsKey general =
            QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(0));
        general.SetValue("strPDFPrinter", QVXSettingsValue::String(""));
        QVXVTKPrint print;
        QRect page;
        if (print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1))
            print.Cleanup(); // a printer exists on this machine
        QVERIFY(messages.Boxes().empty());

        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(1));
        QVERIFY(!print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1));
        QCOMPARE(messages.BoxTexts().back(), std::string("Impresora PDF no detectada: "));
    }
};

QVX_REGISTER_QTEST(QVXVTKPrintTest);
#include "QVXVTKPrintTest.moc"
