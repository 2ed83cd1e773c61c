/*
 * Checks the print canvas by drawing on a device that records its commands and then looking at the
 * recorded texts, their fonts and positions. Most tests open a job on a letter-sized page with
 * 150/600 inch margins, draw, and search the record. Drawing functions move the top of the
 * rectangle they are given, so the tests measure used height through it and start from a fresh
 * rectangle for the next run. The page size test uses the image and PDF targets instead. The
 * starting font code of formatted text is shared by the process, so the markup test sets it
 * itself.
 */
#include "QVXPrintCanvas.h"
#include "QVXVTKSpreadModel.h"

#include "QVXChart.h"
#include "QVXRecordingPaintDevice.h"

#include <QFontMetrics>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
// A print target that records; pages are counted, commands kept.
class RecordingTarget : public QVXPrintTarget
{
public:
    // Letter paper, 8.5 by 11 inches: 5100 x 6600 dots at 600 dpi, 1275 x 1650 at 150.
    explicit RecordingTarget(int dpi) : device(int(8.5 * dpi), 11 * dpi, dpi) {}
    QPaintDevice* Device() override { return &device; }
    bool NewPage() override
    {
        ++pages;
        return true;
    }
    QVXRecordingPaintDevice device;
    int pages = 1;
};

// An open job together with its recording target. The canvas owns the target, and the plain
// pointer beside it is for looking at the record; it stays usable because no test calls Cleanup on
// a Job.
struct Job
{
    QVXPrintCanvas print;
    RecordingTarget* target = nullptr;
    QRect page;

    explicit Job(int dpi = 600)
    {
        auto recording = std::make_unique<RecordingTarget>(dpi);
        // Taken before the move, which leaves the unique_ptr empty.
        target = recording.get();
        print.Init(std::move(recording), "Test", 16, "Arial", 150, 150, 150, 150, page, 1);
    }
    std::vector<QVXRecordedCommand> Texts() const { return target->device.Texts(); }
    const QVXRecordedCommand* Find(const QString& text) const
    {
        // Returns the first command whose text matches exactly, including a leading blank or mark.
        // Look the text up again after Clear or further drawing.
        for (const QVXRecordedCommand& command : target->device.Commands())
            if (command.kind == QVXRecordedCommand::Text && command.text == text)
                return &command;
        return nullptr;
    }
    bool Printed(const QString& text) const { return Find(text) != nullptr; }
};

// Sets sizes in twips, entry 0 being the heading column, and leaves the unit at pixels whatever it
// was before. The grid needs its final size first, because sizes for columns outside it are
// ignored.
void SetTwips(QVXVTKSpreadModel& grid, const std::vector<int>& columnTwips, int rowTwips)
{
    grid.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    for (size_t column = 0; column < columnTwips.size(); ++column)
        grid.SetColWidth(int(column), columnTwips[column]);
    for (int row = 0; row <= grid.GetMaxRows(); ++row)
        grid.SetRowHeight(row, rowTwips);
    grid.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
}

// A grid of rows x 3 columns, 300 twips high rows, 1440 twips wide columns;
// cell texts name their place.
void FillGrid(QVXVTKSpreadModel& grid, int rows)
{
    grid.SetMaxCols(3);
    grid.SetMaxRows(rows);
    SetTwips(grid, {1440, 1440, 1440, 1440}, 300);
    for (int row = 0; row <= rows; ++row)
    {
        grid.SetRow(row);
        for (int column = 0; column <= 3; ++column)
        {
            grid.SetCol(column);
            grid.SetText(QStringLiteral("r%1c%2").arg(row).arg(column).toStdString());
        }
    }
}
} // namespace

TEST(QVXPrintCanvas, FontCodesSelectTheirTableEntry)
{
    // The expected values agree with seven sizes for each set of attributes: 3 + BOLD is size 3 of
    // set 1, so 7 + 3 = 10, while 120 is set 15 and would give 105, one past the last entry, and
    // falls back to 0.
    EXPECT_EQ(QVXPrintCanvas::CalcFontIdx(7), 7);
    EXPECT_EQ(QVXPrintCanvas::CalcFontIdx(120), 0);
    EXPECT_EQ(QVXPrintCanvas::CalcFontIdx(3 + QVXPrintCanvas::BOLD), 10);
    Job job;
    // Code 8 is bold with size class 0. At 600 dpi a length of 1/600 inch is one dot, so the pixel
    // sizes equal the table's values.
    QFont boldSmallest = job.print.FontOf(8);
    EXPECT_TRUE(boldSmallest.bold());
    EXPECT_EQ(boldSmallest.pixelSize(), 40);
    EXPECT_EQ(job.print.FontOf(QVXPrintCanvas::SUBSCRIPT + 6).pixelSize(), 96); // 160 x 0.6
}

TEST(QVXPrintCanvas, MarkupSetsFontCodesAndCarriesOver)
{
    // The code carries over between calls in the whole process, so start from a known one.
    QVXPrintCanvas::SetFormattedTextFontCode(0);
    QString plain;
    std::vector<int> codes;
    // Size 3 plus bold gives 11, the doubled tilde prints one, and the lone tilde at the end
    // disappears.
    QVXPrintCanvas::RemoveFormattingFromString(QStringLiteral("~B~3Word ~~x~"), plain, codes);
    EXPECT_EQ(plain, QStringLiteral("Word ~x"));
    EXPECT_EQ(codes.front(), 3 + QVXPrintCanvas::BOLD);
    // No tags here: the text starts with the code the call before ended with.
    QVXPrintCanvas::RemoveFormattingFromString(QStringLiteral("next"), plain, codes);
    EXPECT_EQ(codes.front(), 3 + QVXPrintCanvas::BOLD);
    // Switching the attributes off drops bold but keeps size 3; subscript then adds 64, giving 67.
    QVXPrintCanvas::RemoveFormattingFromString(QStringLiteral("~N~S2"), plain, codes);
    EXPECT_EQ(codes.front(), 3 + QVXPrintCanvas::SUBSCRIPT);
    // Leaves a plain size 3 for whatever runs next in this process.
    QVXPrintCanvas::SetFormattedTextFontCode(3);
}

TEST(QVXPrintCanvas, MarginsFollowTheResolution)
{
    Job fine(600);
    EXPECT_EQ(fine.page.left(), 150);
    EXPECT_EQ(fine.page.top(), 150);
    // The right edge is the paper width less the margin, 4950, not one dot less as for a QRect
    // built from a width.
    EXPECT_EQ(fine.page.right(), 5100 - 150);
    Job coarse(300);
    EXPECT_EQ(coarse.page.left(), 75);
    EXPECT_EQ(coarse.page.bottom(), 3300 - 75);
}

// The page is the paper the target is set to, turned as the job asks.
TEST(QVXPrintCanvas, PageSizeComesFromTheTarget)
{
    struct Case
    {
        QPageSize::PageSizeId paper;
        int dpi;
        short orientation;
    } cases[] = {
        {QPageSize::Letter, 300, 1},
        {QPageSize::A4, 300, 1},
        {QPageSize::A4, 300, 2},
        {QPageSize::A5, 150, 1},
    };
    for (const Case& sample : cases)
    {
        SCOPED_TRACE(QPageSize(sample.paper).name().toStdString() + " at " + std::to_string(sample.dpi));
        // The expected size is worked out from the paper alone and turned here for landscape, so
        // it does not depend on the target under test.
        QSize paper = QPageSize(sample.paper).sizePixels(sample.dpi);
        if (sample.orientation == 2)
            paper.transpose();
        QVXPrintCanvas print;
        QRect page;
        ASSERT_TRUE(print.Init(std::make_unique<QVXPrintImageTarget>(QPageSize(sample.paper), sample.dpi),
                               "Paper", 16, "Arial", 150, 150, 150, 150, page, sample.orientation));
        // At 150 dpi the margin is 37.5 dots and rounds up to 38; the canvas has to round the same
        // way for the edges to match.
        int margin = int(std::lround(150.0 * sample.dpi / 600));
        EXPECT_EQ(page.right(), paper.width() - margin);
        EXPECT_EQ(page.bottom(), paper.height() - margin);
        print.Cleanup();
    }

    // Declared before the canvas, so the folder is removed after the canvas and its writer are
    // gone.
    QTemporaryDir folder;
    auto writer = std::make_unique<QPdfWriter>(folder.filePath(QStringLiteral("letter.pdf")));
    writer->setResolution(600);
    writer->setPageSize(QPageSize(QPageSize::Letter));
    // Without page margins the drawing area is the full sheet, 5100 x 6600 dots; with them the
    // device would be smaller and the numbers below would not hold.
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    QVXPrintCanvas pdf;
    QRect page;
    ASSERT_TRUE(pdf.Init(std::make_unique<QVXPrintPagedTarget>(std::move(writer)), "Paper", 16, "Arial", 150,
                         150, 150, 150, page, 1));
    EXPECT_EQ(page.right(), 5100 - 150);
    EXPECT_EQ(page.bottom(), 6600 - 150);
    pdf.Cleanup();
}

TEST(QVXPrintCanvas, ParagraphMeasuresWhatItWouldDraw)
{
    Job job;
    QString text = QStringLiteral("A paragraph long enough to wrap over more than one line of the box.");
    // Two equal boxes, because DrawParagraph moves the top of the box it gets. Measuring must move
    // it as far as drawing does, or a caller that measures first would place what follows wrongly.
    QRect measured(100, 100, 1200, 2000), drawn(100, 100, 1200, 2000);
    job.print.DrawParagraph(false, &measured, true, text, 3);
    EXPECT_TRUE(job.Texts().empty());
    job.print.DrawParagraph(true, &drawn, true, text, 3);
    EXPECT_FALSE(job.Texts().empty());
    EXPECT_EQ(measured.top(), drawn.top());
    EXPECT_GT(measured.top(), 100);
}

TEST(QVXPrintCanvas, FullJustificationNeverStretchesTheLastLine)
{
    Job job;
    QRect box;
    // setCoords takes the edges themselves, so the right edge is exactly 1500.
    box.setCoords(0, 0, 1500, 3000);
    job.print.DrawTextA(QStringLiteral("one two three four five six seven eight nine ten"), box,
                        QVXPrintCanvas::JUSTIFY_FULL, 3, -1, false, false, 0);
    std::vector<QVXRecordedCommand> words = job.Texts();
    ASSERT_GT(words.size(), 3u);
    // Lines but the last end at the right edge; the last keeps plain spaces.
    QFontMetrics metrics(job.print.FontOf(3), &job.target->device);
    // The text is inset by 30 dots on either side, leaving 1440 dots, so a stretched line should
    // end at 30 + 1440 = 1470.
    int inner = 1500 - 2 * 30;
    // Words of one line share a y position. The value is overwritten by each word of the first
    // line and ends as the right end of its last word.
    double firstLineEnd = 0;
    for (const QVXRecordedCommand& word : words)
        if (word.position.y() == words.front().position.y())
            firstLineEnd = word.position.x() + metrics.horizontalAdvance(word.text);
    // Two dots of slack for positions rounded to whole dots.
    EXPECT_LE(std::abs(firstLineEnd - (30 + inner)), 2);
    // The last two words must be on one line with a normal space between them; a stretched last
    // line would push the final word further right.
    const QVXRecordedCommand& last = words.back();
    const QVXRecordedCommand& beforeLast = words[words.size() - 2];
    EXPECT_EQ(last.position.y(), beforeLast.position.y());
    EXPECT_EQ(int(last.position.x()), int(beforeLast.position.x()) +
                                          metrics.horizontalAdvance(beforeLast.text) +
                                          metrics.horizontalAdvance(QLatin1Char(' ')));
}

TEST(QVXPrintCanvas, SpreadPrintsTheRowsThatExistAndFit)
{
    Job job;
    QVXVTKSpreadModel grid;
    FillGrid(grid, 10);
    QRect rect = job.page;
    // Asks for more rows than the grid has; the call brings this down to the last row printed, 10.
    int lastRow = 20;
    EXPECT_TRUE(job.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false));
    EXPECT_EQ(lastRow, 10);
    // 300 twips at 2.4 twips a dot plus two insets of 1 dot: 127 dots a row.
    const int rowDots = 127;
    EXPECT_EQ(rect.top(), job.page.top() + 10 * rowDots);

    QRect small;
    // The box is 391 dots high: three rows take 381, a fourth would need 508. The call then
    // returns false with lastRow at 3, which tells the caller to go on with row 4 on the next
    // page.
    small.setCoords(job.page.left(), 0, job.page.right(), rowDots * 3 + 10);
    lastRow = 10;
    EXPECT_FALSE(job.print.DrawSpread(true, &small, &grid, 1, lastRow, false, false));
    EXPECT_EQ(lastRow, 3);
    QRect next = job.page;
    lastRow = 10;
    // Without this the first text would still be one from the pages before.
    job.target->device.Clear();
    job.print.DrawSpread(true, &next, &grid, 4, lastRow, false, false);
    EXPECT_EQ(job.Texts().front().text, QStringLiteral("r4c0"));
}

TEST(QVXPrintCanvas, NarrowColumnsAndHiddenRowsTakeNoSpace)
{
    Job job;
    QVXVTKSpreadModel grid;
    FillGrid(grid, 2);
    grid.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    // 39 twips are 16.25 dots at 600 dpi, and the test expects so narrow a column to be left out
    // while the one after it still prints. The unit has to be twips: 39 pixels would be 585 twips.
    grid.SetColWidth(2, 39);
    grid.SetRow(1);
    grid.SetRowHidden(true);
    QRect rect = job.page;
    int lastRow = 2;
    EXPECT_TRUE(job.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false));
    // Row 2 alone uses height, one row of 127 dots; hidden row 1 adds none.
    EXPECT_EQ(rect.top(), job.page.top() + 127);
    EXPECT_FALSE(job.Printed(QStringLiteral("r2c2")));
    EXPECT_FALSE(job.Printed(QStringLiteral("r1c0")));
    EXPECT_TRUE(job.Printed(QStringLiteral("r2c3")));
}

TEST(QVXPrintCanvas, FitNarrowsAWideGridInsteadOfCuttingIt)
{
    // Separate jobs, so texts recorded in one run cannot satisfy the check of the other.
    Job cut, fit;
    QVXVTKSpreadModel grid;
    FillGrid(grid, 1);
    // Four columns of 4000 twips need about 6667 dots, but the page offers 4950 - 150 = 4800.
    // Without fitting, the last column is dropped; with it, the columns are narrowed until it
    // prints.
    SetTwips(grid, {4000, 4000, 4000, 4000}, 300);
    QRect rect = cut.page;
    int lastRow = 1;
    cut.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, false);
    EXPECT_FALSE(cut.Printed(QStringLiteral("r1c3")));
    rect = fit.page;
    fit.print.DrawSpread(true, &rect, &grid, 1, lastRow, false, true);
    EXPECT_TRUE(fit.Printed(QStringLiteral("r1c3")));
}

// A calibration results grid (heading column, value, low and high limit) in
// half a page's width, as the two-gas page prints it: the same in inches at
// every resolution, and the high-limit column always on the paper.
TEST(QVXPrintCanvas, GridLaysOutTheSameAtEveryResolution)
{
    const int resolutions[] = {150, 300, 600};
    std::vector<double> columnInches[3];
    double rowInches[3] = {};
    for (int index = 0; index < 3; ++index)
    {
        int dpi = resolutions[index];
        SCOPED_TRACE(dpi);
        Job job(dpi);
        QVXVTKSpreadModel grid;
        grid.SetMaxCols(3);
        grid.SetMaxRows(2);
        SetTwips(grid, {1800, 1000, 1000, 1000}, 300);
        for (int row = 0; row <= 2; ++row)
            for (int column = 0; column <= 3; ++column)
            {
                grid.SetRow(row);
                grid.SetCol(column);
                grid.SetText(QStringLiteral("r%1c%2").arg(row).arg(column).toStdString());
            }
        // 3.55 inches: the grid needs 3.33 inches and its insets.
        QRect rect(job.page.left(), job.page.top(), int(3.55 * dpi), 2 * dpi);
        int lastRow = 2;
        // Starts at row 0, so the heading row is printed and measured as well.
        ASSERT_TRUE(job.print.DrawSpread(true, &rect, &grid, 0, lastRow, false, false));
        // Dividing by the dpi makes the runs comparable: three rows of 300 twips are 0.625 inch
        // plus insets at any resolution.
        rowInches[index] = double(rect.top() - job.page.top()) / dpi;
        for (int column = 0; column <= 3; ++column)
        {
            const QVXRecordedCommand* text = job.Find(QStringLiteral("r2c%1").arg(column));
            ASSERT_NE(text, nullptr) << "column " << column << " left out";
            columnInches[index].push_back((text->position.x() - job.page.left()) / dpi);
        }
    }
    // Each cell is whole dots: up to a dot per column at 150 dpi.
    const double dotsOfRounding = 0.04;
    // Compares the 300 and 600 dpi runs with the one at 150, the coarsest, where 0.04 inch is 6
    // dots.
    for (int index = 1; index < 3; ++index)
    {
        EXPECT_NEAR(rowInches[index], rowInches[0], dotsOfRounding);
        for (int column = 0; column <= 3; ++column)
            EXPECT_NEAR(columnInches[index][size_t(column)], columnInches[0][size_t(column)], dotsOfRounding)
                << "column " << column << " at " << resolutions[index] << " dpi";
    }
    // 1000 twips are 0.694 inch apart at any resolution.
    EXPECT_NEAR(columnInches[2][3] - columnInches[2][2], 1000.0 / 1440, 0.01);
}

// A value outside its limits keeps a mark without colour: a marker
// character and an underline, on grids and on calibration rows alike.
TEST(QVXPrintCanvas, OutOfRangeValuesAreMarkedInBlackAndWhite)
{
    Job job;
    QVXVTKSpreadModel grid;
    grid.SetMaxCols(1);
    grid.SetMaxRows(2);
    SetTwips(grid, {1440, 1440}, 300);
    struct Cell
    {
        int row;
        const char* text;
        bool outOfRange;
        const char* printed;
    } cells[] = {{1, "10.5", true, "*10.5"}, {2, "7.5", false, "7.5"}};
    for (const Cell& cell : cells)
    {
        grid.SetRow(cell.row);
        grid.SetCol(1);
        grid.SetText(cell.text);
        grid.SetBackColor(cell.outOfRange ? 0x0000FF : 0xFFFFFF);
        // The model keeps this flag apart from the colour, and the mark and underline are checked
        // against the flag.
        grid.SetOutOfRange(cell.outOfRange);
    }
    QRect rect = job.page;
    int lastRow = 2;
    ASSERT_TRUE(job.print.DrawSpread(true, &rect, &grid, 1, lastRow, true, false));
    for (const Cell& cell : cells)
    {
        SCOPED_TRACE(cell.text);
        // The match is exact, so the value in range must print as plain "7.5", with neither mark
        // nor blank before it.
        const QVXRecordedCommand* text = job.Find(QString::fromUtf8(cell.printed));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->font.underline(), cell.outOfRange);
    }

    job.target->device.Clear();
    QRect rows = job.page;
    // The value equals its minimum: a limit itself counts as in range. Calibration rows put a
    // blank where the mark would stand, hence " 0.90" below.
    ASSERT_TRUE(job.print.DrawCalResultRow(true, rows, 3, "Gain", "", 0.9, 0.9, 1.1, 2));
    ASSERT_TRUE(job.print.DrawCalResultRow(true, rows, 3, "Offset", "L/s", 1.2, 0.9, 1.1, 2));
    // The extreme double values stand for no limits, so this row prints just its label and value.
    ASSERT_TRUE(job.print.DrawCalResultRow(true, rows, 3, "Free", nullptr, 5.0, -DBL_MAX, DBL_MAX, 1));
    ASSERT_TRUE(job.Printed(QStringLiteral(" 0.90")));
    const QVXRecordedCommand* outside = job.Find(QStringLiteral("*1.20"));
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(outside->font.underline());
    EXPECT_FALSE(job.Find(QStringLiteral(" 0.90"))->font.underline());
    EXPECT_TRUE(job.Printed(QStringLiteral("Offset (L/s)")));
    // A row with limits counts four texts: label, value, minimum and maximum.
    EXPECT_EQ(job.Texts().size(), 4u + 4u + 2u); // the last row prints no limits
}

TEST(QVXPrintCanvas, CalibrationHeaderThatDoesNotFitLeavesTheRectangle)
{
    Job job;
    QRect tiny;
    // Ten dots of height cannot hold a title in code 11, bold size class 3, which is 90 dots high.
    // The header must then draw nothing and keep the rectangle, so the caller can repeat it on a
    // new page.
    tiny.setCoords(0, 0, 1000, 10);
    QRect unchanged = tiny;
    EXPECT_FALSE(
        job.print.DrawCalResultHdr(true, tiny, 11, "Title", 3, "Heading", QDateTime::currentDateTime()));
    EXPECT_EQ(tiny, unchanged);
    EXPECT_TRUE(job.Texts().empty());
}

TEST(QVXPrintCanvas, ChartKeepsItsAspectRatio)
{
    Job job;
    QVXChart chart;
    chart.SetValues({{QVX_CHART_Width, 400}, {QVX_CHART_Height, 300}});
    QRect rect;
    // The box is 1000 dots wide with height to spare, so the width decides: a 400 x 300 chart
    // becomes 1000 x 750. The call shrinks the rectangle to that area, and its bottom ends at 950.
    rect.setCoords(100, 200, 1100, 5000);
    job.print.DrawChart(chart, rect);
    EXPECT_EQ(rect.bottom(), 200 + 750);
    EXPECT_EQ(rect.right(), 1100);
}
