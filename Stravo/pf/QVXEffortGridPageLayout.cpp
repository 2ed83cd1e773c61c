// Where the effort grid and the review graph sit in their pane: the grid
// as wide as its columns at the right, the graph's montage fitted to the
// room left of it.

#include "QVXEffortGridPage.h"

#include "QVXEffortGrid.h"

#include "QVXGeometryManager.h"
#include "QVXGraphControl.h"
#include "QVXPFEffort.h"
#include "QVXPFEffortsCollection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TWIPS_PER_INCH = 1440;
// Rows the grid keeps below a scrolled-to end, and the room of the
// vertical scroll bar once the rows do not fit.
constexpr int ROWS_KEPT_BELOW_END = 6;
constexpr int ROWS_WITHOUT_SCROLL_BAR = 21;
constexpr int SCROLL_BAR_PIXELS = 20;
constexpr int GRAPH_GAP_PIXELS = 10;
} // namespace

void QVXEffortGridPage::ScrollGridToEnd(QVXEffortGrid* grid)
{
    if (grid == nullptr)
        return;
    const int rowHeight = grid->RowHeightPixels(HEADER_ROW);
    if (rowHeight <= 0)
        return;
    const int fitting = grid->viewport()->height() / rowHeight - ROWS_KEPT_BELOW_END;
    if (grid->GetRowCount() > fitting)
        grid->SetTopRow(grid->GetRowCount() - fitting);
}

void QVXEffortGridPage::LayoutGridAndGraph(QVXEffortGrid* grid, QWidget* graph, int firstColumnTwips,
                                           int firstColumn, int lastColumn)
{
    if (grid == nullptr)
        return;
    const int dotsPerInch = logicalDpiX();
    const auto pixels = [dotsPerInch](int twips) { return twips * dotsPerInch / TWIPS_PER_INCH; };
    // The label column may have widened to a stage's name.
    int width = 2 + pixels(std::max(firstColumnTwips, grid->Sheet().ColumnWidthTwips(LABEL_COLUMN)));
    for (int column = firstColumn; column <= lastColumn; ++column)
    {
        // A variable's name in the header is never cut either.
        grid->FitColumnToCell(column, HEADER_ROW);
        const int columnTwips = grid->Sheet().ColumnWidthTwips(column);
        grid->Sheet().SetColWidth(column, columnTwips);
        width += 2 + pixels(columnTwips);
    }
    if (grid->GetRowCount() > ROWS_WITHOUT_SCROLL_BAR)
        width += SCROLL_BAR_PIXELS;
    const QRect place = grid->geometry();
    grid->setGeometry(place.right() + 1 - width, place.top(), width, place.height());
    if (graph != nullptr)
        graph->resize(std::max(0, grid->x() - GRAPH_GAP_PIXELS), graph->height());
    FitMontageToPane();
}

QWidget* QVXEffortGridPage::ReviewGraph() const
{
    return m_reviewGraphControl;
}

void QVXEffortGridPage::GraphDraw()
{
    if (m_reviewGraphControl == nullptr)
        return;
    FitMontageToPane();
    m_reviewGraphControl->Draw();
    m_reviewGraphControl->Refresh();
}

void QVXEffortGridPage::FitMontageToPane()
{
    QVXGraphControl* graph = m_reviewGraphControl;
    QVXPFEffortsCollection* efforts = Efforts();
    if (graph == nullptr || efforts == nullptr || graph->height() <= 0)
        return;
    int plotted = 0;
    for (int index = 0; index < efforts->GetCount(); ++index)
        plotted += efforts->GetItem(index)->GetGraphColorIndex() >= 0 ? 1 : 0;
    // The arrangement of the plotted efforts whose cells come nearest to
    // squares, and the listed cell proportion nearest to its cells': the
    // montage fills its pane instead of shrinking to squares in it.
    const int count = std::max(1, plotted);
    const double width = graph->width(), height = graph->height();
    double cellRatio = width / height;
    for (int columns = count; columns >= 1; --columns)
    {
        const int rows = (count + columns - 1) / columns;
        const double ratio = (width / columns) / (height / rows);
        if (std::fabs(std::log(ratio)) < std::fabs(std::log(cellRatio)) || columns == count)
            cellRatio = ratio;
    }
    float nearest = QVXGeometryManager::TargetRatio(0);
    for (int index = 1; index < QVXGeometryManager::TargetRatioCount; ++index)
    {
        const float listed = QVXGeometryManager::TargetRatio(index);
        if (std::fabs(std::log(listed / cellRatio)) < std::fabs(std::log(nearest / cellRatio)))
            nearest = listed;
    }
    for (const char* name : {"TargetAspectRatio", "VolumeTimeTargetAspectRatio",
                             "FlowVolumeTargetAspectRatio", "PercentTLCTargetAspectRatio"})
        if (graph->metaObject()->indexOfProperty(name) >= 0 && graph->property(name).toFloat() != nearest)
            graph->setProperty(name, nearest);
}
