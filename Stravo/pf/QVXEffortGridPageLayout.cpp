// Where the effort grid and the review graph sit in their pane: the grid
// as wide as its columns at the right, the graph's montage fitted to the
// room left of it.

#include "QVXEffortGridPage.h"

#include "QVXEffortGrid.h"

#include "QVXGeometryManager.h"
#include "QVXGraphControl.h"
#include "QVXPFEffort.h"
#include "QVXPFEffortsCollection.h"
#include "QVXVariable.h"

#include <QLabel>
#include <QPalette>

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
constexpr int NOTE_GAP_PIXELS = 4;
constexpr int NOTE_MARGIN_PIXELS = 3;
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
    PlacePredictedNote(grid);
}

void QVXEffortGridPage::PlacePredictedNote(QVXEffortGrid* grid)
{
    if (grid == nullptr)
        return;
    if (m_gridFullHeight == 0)
        m_gridFullHeight = grid->height();
    std::vector<std::string> reasons;
    QVXPFEffortsCollection* efforts = Efforts();
    const QVXPFEffort* predicted = efforts != nullptr ? efforts->GetPredEffort() : nullptr;
    // The Pred row is there once the grid shows efforts.
    if (predicted != nullptr && grid->GetRowCount() >= PREDICTED_ROW)
        for (int column = FIRST_VARIABLE_COLUMN; column <= LastVariableColumn(); ++column)
        {
            const int chosen = grid->GetDropDownSelection(column, HEADER_ROW);
            if (chosen < 1 || chosen > m_variables.GetCount())
                continue;
            const int variableId = m_variables.GetItemAs(chosen - 1)->GetVariableId();
            if (predicted->GetVariable(variableId) == 0.0)
                QVXPFPredictedReasons::AddOnce(reasons, m_predictedReasons.Reason(TestType(), variableId));
        }
    if (reasons.empty())
    {
        if (m_predictedNote != nullptr)
            m_predictedNote->hide();
        grid->resize(grid->width(), m_gridFullHeight);
        return;
    }
    if (m_predictedNote == nullptr)
    {
        m_predictedNote = new QLabel(this);
        m_predictedNote->setWordWrap(true);
        m_predictedNote->setAutoFillBackground(true);
        QPalette colours = m_predictedNote->palette();
        colours.setColor(QPalette::Window, QVXToQColor(YELLOW));
        colours.setColor(QPalette::WindowText, Qt::black);
        m_predictedNote->setPalette(colours);
        m_predictedNote->setContentsMargins(NOTE_MARGIN_PIXELS, NOTE_MARGIN_PIXELS, NOTE_MARGIN_PIXELS,
                                            NOTE_MARGIN_PIXELS);
        m_predictedNote->setFont(grid->font());
    }
    QStringList lines;
    for (const std::string& reason : reasons)
        lines.push_back(QString::fromStdString(QVXPFPredictedReasons::Note(reason)));
    m_predictedNote->setText(lines.join(QLatin1Char('\n')));
    // Never more than half the pane: the grid keeps its rows in view.
    const int noteHeight =
        std::min(m_predictedNote->heightForWidth(grid->width()), m_gridFullHeight / 2 - NOTE_GAP_PIXELS);
    grid->resize(grid->width(), m_gridFullHeight - noteHeight - NOTE_GAP_PIXELS);
    m_predictedNote->setGeometry(grid->x(), grid->geometry().bottom() + 1 + NOTE_GAP_PIXELS, grid->width(),
                                 noteHeight);
    m_predictedNote->show();
    m_predictedNote->raise();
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
