/*
 * Arranges a number of sub-graphs in a grid inside a rectangle and gives the chart the proportions
 * of one cell. LayoutSubgraphs tries each column count from one to the number of graphs, keeps the
 * grid whose cells come closest to the wanted ratio and can then trim those cells. SizeGraphWindow
 * and KeepDataAspectRatio act on the chart handed to Init and do nothing without one, while the
 * layout needs no chart.
 */
#include "QVXGeometryManager.h"

#include "QVXChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
struct TargetRatioEntry
{
    float value;
    const char* text;
};

// TargetRatioIndex compares these floats exactly, so a computed 1.0f / 3 does not match the stored
// 0.33f. The position in the table is the index callers use.
const TargetRatioEntry targetRatios[QVXGeometryManager::TargetRatioCount] = {
    {0.2f, "1 : 5"},  {0.25f, "1 : 4"}, {0.33f, "1 : 3"}, {0.4f, "2 : 5"},  {0.5f, "1 : 2"},
    {0.6f, "3 : 5"},  {0.67f, "2 : 3"}, {0.75f, "3 : 4"}, {0.8f, "4 : 5"},  {1.0f, "1 : 1"},
    {1.25f, "5 : 4"}, {1.33f, "4 : 3"}, {1.5f, "3 : 2"},  {1.67f, "5 : 3"}, {2.0f, "2 : 1"},
    {2.5f, "5 : 2"},  {3.0f, "3 : 1"},  {4.0f, "4 : 1"},  {5.0f, "5 : 1"},
};

// The chart is laid out at the client size of a window 640 wide (or 480
// high) with this frame round it; only the proportions follow the cell.
constexpr int graphWindowWidth = 640;
constexpr int graphWindowHeight = 480;
constexpr int frameWidth = 12;
constexpr int frameHeight = 31;

// Cells smaller than this (in pixels of a 96 dpi screen) are not laid out.
constexpr double smallestCellAt96Dpi = 50.0;
constexpr double screenDotsPerInch = 96.0;
} // namespace

float QVXGeometryManager::TargetRatio(int index)
{
    return index >= 0 && index < TargetRatioCount ? targetRatios[index].value : 1.0f;
}

QString QVXGeometryManager::TargetRatioText(int index)
{
    return index >= 0 && index < TargetRatioCount ? QString::fromLatin1(targetRatios[index].text) : QString();
}

int QVXGeometryManager::TargetRatioIndex(float ratio)
{
    for (int index = 0; index < TargetRatioCount; ++index)
        if (targetRatios[index].value == ratio)
            return index;
    return -1;
}

float QVXGeometryManager::ValidTargetRatio(float ratio, float fallback)
{
    return TargetRatioIndex(ratio) >= 0 ? ratio : fallback;
}

void QVXGeometryManager::Init(QVXChart* chart)
{
    m_chart = chart;
}

void QVXGeometryManager::SizeGraphWindow(const QRect& cell)
{
    int width = cell.width(), height = cell.height();
    // Both divisions below rely on this check, since width or height is the divisor.
    if (width <= 0 || height <= 0 || m_chart == nullptr)
        return;
    int windowWidth, windowHeight;
    if (height < width)
    {
        windowWidth = graphWindowWidth;
        // The frame is taken off before scaling and added back after, so only the client area
        // follows the cell. A 400 x 200 cell gives 628 * 200 / 400 + 31 = 345, and the chart
        // becomes 628 x 314. A square cell takes the other branch and becomes 449 x 449.
        windowHeight = (graphWindowWidth - frameWidth) * height / width + frameHeight;
    }
    else
    {
        windowHeight = graphWindowHeight;
        windowWidth = (graphWindowHeight - frameHeight) * width / height + frameWidth;
    }
    m_chart->SetValue(QVX_CHART_Width, windowWidth - frameWidth);
    m_chart->SetValue(QVX_CHART_Height, windowHeight - frameHeight);
}

void QVXGeometryManager::KeepDataAspectRatio(const QRect& cell, double ratio, bool windowSized)
{
    if (m_chart == nullptr)
        return;
    // The data aspect is applied to a chart already shaped for this cell; a caller that has sized
    // it passes true.
    if (!windowSized)
        SizeGraphWindow(cell);
    // The chart narrows its plot, centred, when it lays out, from the axis
    // ranges then in force: the same as widening the two opposite margins.
    m_chart->SetDataAspect(ratio > 0 ? ratio : 0.0);
}

void QVXGeometryManager::LayoutSubgraphs(QPainter* painter, const QVXRenderTarget& target, int count,
                                         const QRect& bounds, float targetRatio, std::vector<QRect>& cells,
                                         bool shrink)
{
    cells.clear();
    m_tries.clear();
    if (count <= 0)
        return;
    // The limit follows the device's resolution: 50 pixels at 96 dpi are 312.5 dots at 600 dpi.
    const double smallestWidth = smallestCellAt96Dpi * target.dotsPerInch / screenDotsPerInch;
    const double smallestHeight = smallestCellAt96Dpi * target.VerticalDotsPerInch() / screenDotsPerInch;
    if (bounds.width() < smallestWidth || bounds.height() < smallestHeight)
    {
        // The caller still gets one rectangle per sub-graph, so indexing by sub-graph stays valid;
        // an empty one marks a graph with no room.
        cells.assign(count, QRect(0, 0, 0, 0));
        return;
    }
    const int x = bounds.x(), y = bounds.y();
    const int width = bounds.width() - 1, height = bounds.height() - 1;

    m_tries.resize(count);
    for (int columns = count; columns >= 1; --columns)
    {
        TRY_DATA& attempt = m_tries[columns - 1];
        attempt.columns = columns;
        // Rounds up so that every graph has a cell: 5 graphs in 3 columns need (5 + 2) / 3 = 2
        // rows, which leaves one cell spare.
        attempt.rows = (count + columns - 1) / columns;
        attempt.cellWidth = width / columns;
        attempt.cellHeight = height / attempt.rows;
        // A height of zero cannot be divided by; the huge ratio keeps such a grid from beating the
        // starting difference below.
        attempt.ratio = attempt.cellHeight > 0 ? double(attempt.cellWidth) / attempt.cellHeight : 1e99;
    }

    // Pixels are not square on every device: the wanted ratio is in pixels.
    const double wanted = target.dotsPerInch / target.VerticalDotsPerInch() * targetRatio;
    const TRY_DATA* best = &m_tries.front();
    double smallestDifference = 1e99;
    for (const TRY_DATA& attempt : m_tries)
    {
        double difference = std::fabs(wanted - attempt.ratio);
        // The tries run from one column upwards, so on a tie the strict comparison keeps the grid
        // with fewer columns.
        if (difference < smallestDifference)
        {
            smallestDifference = difference;
            best = &attempt;
        }
    }

    for (int row = 0; row < best->rows; ++row)
        for (int column = 0; column < best->columns; ++column)
            cells.emplace_back(x + column * best->cellWidth, y + row * best->cellHeight, best->cellWidth,
                               best->cellHeight);

    if (painter != nullptr)
        for (const QRect& cell : cells)
            painter->fillRect(cell, Qt::white);

    if (!shrink)
        return;
    // Spare cells after the last graph keep their full size.
    for (int index = 0; index < count && index < int(cells.size()); ++index)
    {
        QRect& cell = cells[index];
        int left = cell.x(), top = cell.y(), cellWidth = cell.width(), cellHeight = cell.height();
        if (cellWidth <= 0 || cellHeight <= 0)
            continue;
        if (double(cellWidth) / cellHeight < wanted)
        {
            // Each pass takes one pixel from the top and one from the bottom, so the cell stays
            // centred. A 100 x 80 cell with a wanted ratio of 2 ends 50 high and 15 lower. The
            // limit of 2 keeps the height, a divisor here, above zero.
            while (cellHeight > 2 && double(cellWidth) / cellHeight < wanted)
            {
                top += 1;
                cellHeight -= 2;
            }
        }
        else
        {
            while (cellWidth > 2 && double(cellWidth) / cellHeight > wanted)
            {
                left += 1;
                cellWidth -= 2;
            }
        }
        cell = QRect(left, top, cellWidth, cellHeight);
    }
}
