#include "QVXCalLogDlg.h"

#include "QVXCalLog.h"
#include "QVXCalSpreadPnl.h"
#include "QVXProvisorRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXVTKSpreadSheet.h"

#include "QVXCapturedMessages.h"
#include "QVXTestFolder.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The report of a unit set up in every step: the flow step's heading with
// its date is the widest label.
void ThreeSteps(QVXCalLog& log)
{
    log.AddHeader(10001, QVXOleDateTime(2026, 12, 15, 22, 25, 56));
    log.AddValueRow(10082, -1, 3, 0.011, -0.05, 0.05);
    log.AddValueRow(10084, -1, 3, 0.461);
    log.AddHeader(10002, QVXOleDateTime(2026, 12, 15, 22, 25, 52));
    log.AddHeader(10081, QVXOleDateTime(2026, 12, 15, 22, 25, 52));
    log.AddValueRow(10073, -1, 1, 580.0, 250.0, 700.0);
}
} // namespace

// At the window's first size every column shows whole, the limits of each
// row in sight, and no empty column of row headers takes their room.
TEST(QVXCalLogDlgTest, TheReportWindowShowsEveryColumnAtItsDefaultSize)
{
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXProvisorRegistry registry;
    registry.calLogWidth = 525;
    registry.calLogHeight = 479;
    QVXCalLogDlg report;
    report.SetRegistry(&registry, "VKTR Series 30-001 SIM-49");
    ThreeSteps(report.Log());
    report.OnInitDialog();
    report.show();
    QCoreApplication::processEvents();
    QVXSaveScreen(report, "ProvisorReportDefaultSize");
    const QVXVTKSpreadSheet& grid = *report.Panel()->Grid();
    EXPECT_TRUE(grid.isColumnHidden(0));
    const int last = QVXCalSpreadPnl::COLUMN_COUNT;
    EXPECT_GE(grid.columnViewportPosition(1), 0);
    EXPECT_LE(grid.columnViewportPosition(last) + grid.columnWidth(last), grid.viewport()->width())
        << "grid " << grid.width() << " window " << report.width();
    // Made narrower by hand, the grid scrolls to what it hides.
    report.resize(400, report.height());
    QCoreApplication::processEvents();
    EXPECT_NE(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    report.reject();
}

// A print that fails leaves the last good report as it was, and says so.
TEST(QVXCalLogDlgTest, AFailedPrintKeepsTheLastGoodReport)
{
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXProvisorRegistry registry;
    QVXCalLogDlg report;
    report.SetRegistry(&registry, "");
    ThreeSteps(report.Log());
    report.OnInitDialog();
    const std::string good = report.OnPrint();
    ASSERT_EQ(good, QVXCalLogDlg::PdfFolder() + QVXCalLogDlg::PDF_FILE_NAME);
    const std::string printed = QVXReadWholeFile(good);
    ASSERT_EQ(printed.rfind("%PDF", 0), 0u);

    // Something in the way of the new report's file: the print fails.
    const std::string blocked = QVXCalLogDlg::PdfFolder() + QVXCalLogDlg::PDF_PARTIAL_NAME;
    std::filesystem::create_directories(blocked + "/in the way");
    QTest::mouseClick(report.PrintButton(), Qt::LeftButton);
    EXPECT_EQ(QVXReadWholeFile(good), printed);
    ASSERT_FALSE(messages.BoxTexts().empty());
    EXPECT_EQ(messages.BoxTexts().back(), "PDF 无法保存：\n" + good);

    // Once the way is clear, the next print replaces it and leaves nothing
    // beside it.
    std::filesystem::remove_all(blocked);
    EXPECT_EQ(report.OnPrint(), good);
    EXPECT_EQ(QVXReadWholeFile(good).rfind("%PDF", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(blocked));
}
