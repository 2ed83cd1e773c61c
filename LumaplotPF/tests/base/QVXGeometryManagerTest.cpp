#include "QVXGeometryManager.h"

#include "QVXChart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace
{
QVXRenderTarget Screen()
{
    return {96.0, false, 0.0};
}

std::vector<QRect> Layout(int count, const QRect& bounds, float ratio,
                          const QVXRenderTarget& target = Screen())
{
    QVXGeometryManager manager;
    std::vector<QRect> cells;
    manager.LayoutSubgraphs(nullptr, target, count, bounds, ratio, cells, true);
    return cells;
}
} // namespace

TEST(QVXGeometryManagerTest, LaysOutCellsClosestToTheTargetRatio)
{
    const struct
    {
        const char* name;
        int count;
        QRect bounds;
        float ratio;
        std::vector<QRect> cells;
    } cases[] = {
        // One cell 399 x 299 shrinks, centred, to the square.
        {"one square cell", 1, QRect(0, 0, 400, 300), 1.0f, {QRect(50, 0, 299, 299)}},
        // Four columns of exactly 199 x 199 win over 1, 2 and 3 columns.
        {"four in a row",
         4,
         QRect(0, 0, 800, 200),
         1.0f,
         {QRect(0, 0, 199, 199), QRect(199, 0, 199, 199), QRect(398, 0, 199, 199), QRect(597, 0, 199, 199)}},
        // Five sub-graphs in a 3 x 2 grid: six cells, the sixth unshrunk.
        {"five in a grid of six",
         5,
         QRect(10, 20, 600, 400),
         1.0f,
         {QRect(10, 20, 199, 199), QRect(209, 20, 199, 199), QRect(408, 20, 199, 199),
          QRect(10, 219, 199, 199), QRect(209, 219, 199, 199), QRect(408, 219, 199, 199)}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Layout(entry.count, entry.bounds, entry.ratio), entry.cells);
    }
}

TEST(QVXGeometryManagerTest, TooSmallARectangleGivesEmptyCellsAndPaintsNothing)
{
    QVXGeometryManager manager;
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    std::vector<QRect> cells;
    {
        QPainter painter(&image);
        manager.LayoutSubgraphs(&painter, Screen(), 2, QRect(0, 0, 49, 100), 1.0f, cells, true);
    }
    EXPECT_EQ(cells, std::vector<QRect>(2, QRect(0, 0, 0, 0)));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));

    // The same limit in inches on a 600 dpi page.
    EXPECT_EQ(Layout(1, QRect(0, 0, 300, 600), 1.0f, {600.0, false, 0.0}), std::vector<QRect>(1, QRect()));
}

TEST(QVXGeometryManagerTest, PaintsEveryCellWhiteIncludingTheSpareOne)
{
    QVXGeometryManager manager;
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(Qt::black);
    std::vector<QRect> cells;
    {
        QPainter painter(&image);
        manager.LayoutSubgraphs(&painter, Screen(), 5, QRect(0, 0, 600, 400), 1.0f, cells, true);
    }
    EXPECT_EQ(image.pixelColor(500, 300), QColor(Qt::white)); // the sixth cell
    EXPECT_EQ(image.pixelColor(599, 399), QColor(Qt::black)); // outside the w - 1, h - 1 area
}

TEST(QVXGeometryManagerTest, ScreenAndPageGiveTheSameProportions)
{
    // The same 6 x 4 inch area at 96 and at 600 dpi, three sub-graphs at 3 : 2.
    std::vector<QRect> screen = Layout(3, QRect(0, 0, 576, 384), 1.5f, {96.0, false, 0.0});
    std::vector<QRect> page = Layout(3, QRect(0, 0, 3600, 2400), 1.5f, {600.0, false, 0.0});
    ASSERT_EQ(screen.size(), page.size());
    // Within the few screen pixels the shrinking steps by (1 / 96 inch each).
    const double inches = 0.035;
    for (size_t i = 0; i < screen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(page[i].x() / 600.0, screen[i].x() / 96.0, inches);
        EXPECT_NEAR(page[i].y() / 600.0, screen[i].y() / 96.0, inches);
        EXPECT_NEAR(page[i].width() / 600.0, screen[i].width() / 96.0, inches);
        EXPECT_NEAR(page[i].height() / 600.0, screen[i].height() / 96.0, inches);
        EXPECT_NEAR(double(page[i].width()) / page[i].height(), 1.5, 0.01);
    }
}

TEST(QVXGeometryManagerTest, WantedRatioFollowsThePixelShape)
{
    // Horizontal resolution twice the vertical: square on paper is twice as many pixels wide.
    std::vector<QRect> wide = Layout(1, QRect(0, 0, 800, 300), 1.0f, {600.0, false, 300.0});
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NEAR(double(wide[0].width()) / wide[0].height(), 2.0, 0.01);
    // The other way round the cell is half as wide in pixels (not narrowed to nothing).
    std::vector<QRect> tall = Layout(1, QRect(0, 0, 800, 600), 1.0f, {300.0, false, 600.0});
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_NEAR(double(tall[0].width()) / tall[0].height(), 0.5, 0.01);
}

TEST(QVXGeometryManagerTest, SizeGraphWindowGivesTheChartTheCellsProportions)
{
    QVXChart chart;
    QVXGeometryManager manager;
    manager.Init(&chart);
    manager.SizeGraphWindow(QRect(0, 0, 300, 100)); // window 640 x 240, client 628 x 209
    EXPECT_EQ(chart.GetValue(QVX_CHART_Width).toInt(), 628);
    EXPECT_EQ(chart.GetValue(QVX_CHART_Height).toInt(), 209);
    manager.SizeGraphWindow(QRect(0, 0, 100, 200)); // window 236 x 480, client 224 x 449
    EXPECT_EQ(chart.GetValue(QVX_CHART_Width).toInt(), 224);
    EXPECT_EQ(chart.GetValue(QVX_CHART_Height).toInt(), 449);
    manager.SizeGraphWindow(QRect(0, 0, 0, 200));
    EXPECT_EQ(chart.GetValue(QVX_CHART_Width).toInt(), 224);
}

TEST(QVXGeometryManagerTest, OnlyTheNineteenRatiosAreKept)
{
    EXPECT_EQ(QVXGeometryManager::ValidTargetRatio(0.75f, 1.0f), 0.75f);
    EXPECT_EQ(QVXGeometryManager::ValidTargetRatio(0.7f, 1.0f), 1.0f);
    EXPECT_EQ(QVXGeometryManager::ValidTargetRatio(0.6f, 0.5f), 0.6f);
    EXPECT_EQ(QVXGeometryManager::ValidTargetRatio(1.1f, 0.5f), 0.5f);
    EXPECT_EQ(QVXGeometryManager::TargetRatioText(QVXGeometryManager::TargetRatioIndex(1.33f)), "4 : 3");
    EXPECT_EQ(QVXGeometryManager::TargetRatioIndex(5.0f), 18);
}
