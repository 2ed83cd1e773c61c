/*
 * Small calibration reports go through QVXCalSpreadPnl here, and the cells, colours, column widths
 * and PDF that come out are checked. The first three tests call FillGrid on a bare spread model,
 * without a window, and read the model back. The last one builds the whole panel, prints it and
 * looks at what the panel leaves behind in the settings once it is gone. Cells are addressed by a
 * current column and row, so the order of reads matters.
 */
#include "QVXCalSpreadPnl.h"

#include "QVXCalLog.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include <gtest/gtest.h>

#include <QFile>

namespace
{
// Moves the grid's current cell and leaves it there: colour and border getters called afterwards
// answer for the cell read last.
std::string CellText(QVXVTKSpreadModel& grid, int column, int row)
{
    grid.SetCol(column);
    grid.SetRow(row);
    return grid.GetText();
}

// Two steps' rows: a passed and a failed value under each header.
QVXCalLog TwoSteps()
{
    QVXCalLog log;
    log.AddHeader(10001, QVXOleDateTime(2026, 12, 14, 9, 30, 0));
    log.AddValueRow(10082, -1, 3, 0.02, -0.05, 0.1);
    log.AddValueRow(10083, -1, 3, 0.35, -0.2, 0.2);
    log.AddHeader(10081, QVXOleDateTime(2026, 12, 14, 10, 0, 0));
    log.AddText(28104);
    log.AddValueRow(10084, -1, 3, 0.8);
    return log;
}
} // namespace

TEST(QVXCalSpreadPnlTest, RowsFillTheGridWithAnEmptyRowBeforeTheSecondHeader)
{
    QVXEnsureApplication();
    QVXVTKSpreadModel grid;
    // Six log rows and one blank row make 7: heading 1, values 2 and 3, blank 4, heading 5, text
    // 6, value 7. Row 0 holds the column titles.
    QVXCalSpreadPnl::FillGrid(grid, TwoSteps().Rows(), CAL_SPREAD_SETTINGS());
    EXPECT_EQ(grid.GetMaxCols(), 4);
    EXPECT_EQ(grid.GetMaxRows(), 7);
    EXPECT_EQ(CellText(grid, 2, 0), "数值");
    EXPECT_EQ(CellText(grid, 1, 2), "Temp Offset (V)");
    EXPECT_EQ(CellText(grid, 2, 2), " 0.020");
    EXPECT_EQ(CellText(grid, 3, 2), "-0.050");
    EXPECT_EQ(CellText(grid, 4, 2), "0.100");
    EXPECT_EQ(CellText(grid, 1, 4), "");
    const std::string header = CellText(grid, 1, 5);
    EXPECT_EQ(header.rfind("Gas Exchange Sensors ", 0), 0u);
    EXPECT_NE(header.find("10:00:00"), std::string::npos);
    grid.SetCol(1);
    grid.SetRow(5);
    EXPECT_EQ(grid.GetCellBorderType(), QVXVTKSpreadModel::BORDER_BOTTOM);
    EXPECT_EQ(CellText(grid, 1, 6), "O2");
    // This value was added without limits, so its limit cells stay empty instead of showing 0.
    EXPECT_EQ(CellText(grid, 3, 7), "");
}

TEST(QVXCalSpreadPnlTest, FailedValuesAreMarkedAsTheSettingsSay)
{
    QVXEnsureApplication();
    struct Case
    {
        int mode;
        std::string text;
        QVXColorRef fore;
        QVXColorRef back;
    };
    // 0.35 lies above its upper limit of 0.2. Modes 0 and 1 swap text and background colour; mode
    // 2 puts an asterisk where the blank stood.
    const Case cases[] = {{0, " 0.350", 0xFFFFFF, 0x0000FF},
                          {1, " 0.350", 0x0000FF, 0xFFFFFF},
                          {2, "*0.350", 0x0000FF, 0xFFFFFF}};
    for (const Case& test : cases)
    {
        QVXVTKSpreadModel grid;
        CAL_SPREAD_SETTINGS settings;
        settings.failureDrawMode = test.mode;
        QVXCalSpreadPnl::FillGrid(grid, TwoSteps().Rows(), settings);
        EXPECT_EQ(CellText(grid, 2, 3), test.text) << test.mode;
        EXPECT_EQ(grid.GetForeColor(), test.fore) << test.mode;
        EXPECT_EQ(grid.GetBackColor(), test.back) << test.mode;
        // A passed value: a blank before the number, in black.
        EXPECT_EQ(CellText(grid, 2, 2), " 0.020");
        EXPECT_EQ(grid.GetForeColor(), 0u);
    }
}

TEST(QVXCalSpreadPnlTest, AShortStoredWidthListChangesOnlyItsColumns)
{
    QVXEnsureApplication();
    QVXVTKSpreadModel grid;
    // Widths are set even when there are no rows to show.
    QVXCalSpreadPnl::FillGrid(grid, {}, CAL_SPREAD_SETTINGS());
    const double defaultWidth = grid.GetColWidth(3);
    CAL_SPREAD_SETTINGS settings;
    settings.colWidths = {20, 150, 60};
    QVXVTKSpreadModel stored;
    QVXCalSpreadPnl::FillGrid(stored, {}, settings);
    EXPECT_EQ(stored.GetColWidth(0), 20.0);
    EXPECT_EQ(stored.GetColWidth(1), 150.0);
    EXPECT_EQ(stored.GetColWidth(2), 60.0);
    EXPECT_EQ(stored.GetColWidth(3), defaultWidth);
}

TEST(QVXCalSpreadPnlTest, TheReportPrintsToAPdfAndKeepsItsColumnWidths)
{
    QVXEnsureApplication();
    QVXTestFolder folder;
    CAL_SPREAD_SETTINGS settings;
    {
        // The panel keeps working on the settings it was given by pointer, so they are declared
        // outside this block and outlive it.
        QVXCalSpreadPnl panel(&settings, "Model 49-001 SN123", TwoSteps().Rows());
        EXPECT_EQ(panel.Print(folder.File("report.pdf")), 1);
        // Changed after printing; the new width reaches the settings by the time the block ends.
        panel.Grid()->Sheet().SetColWidth(1, 180);
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.File("report.pdf"))));
    // Column 0 of the row headers and the four report columns.
    ASSERT_EQ(settings.colWidths.size(), 5u);
    EXPECT_EQ(settings.colWidths[1], 180);
    EXPECT_EQ(QVXCalSpreadPnl::Heading("").rfind("QVX Provisor Version ", 0), 0u);
    EXPECT_EQ(QVXCalSpreadPnl::Heading("X").rfind("QVX Provisor [X] Version ", 0), 0u);
}
