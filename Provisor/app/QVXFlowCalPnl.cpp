/*
 * Fills two tables with calibration values and passes the strokes on to the graph shown below
 * them. SetupAlignment or SetupShapeTable selects the mode, sizes the tables it uses and prepares
 * the graph; the stroke methods rely on that. Stroke indices are 2 * target + direction, and the
 * tables show direction 0 in column 1 and direction 1 in column 2. Changes to the graph's points
 * are followed by an update of the view, which paints from the graph's own data.
 */
#include "QVXFlowCalPnl.h"

#include "QVXFormat.h"
#include "QVXProvisorStrings.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include <QPainter>
#include <QResizeEvent>

namespace
{
constexpr int EDGE = 2;
constexpr int DECIMALS = 3;
// Room beside a row heading for the cell's text margins on both sides and
// the grid line, as the other heading columns leave.
constexpr int LABEL_PADDING = 12;
constexpr int TEXT_INSP = 10041;
constexpr int TEXT_EXP = 10042;
constexpr int TEXT_LOW_FLOW_V = 10103;
constexpr int TEXT_HIGH_FLOW_V = 10104;
constexpr int ALIGNMENT_ROWS[] = {10097, 10098, 10099, 10100};
constexpr QVXColorRef WHITE = 0xFFFFFF;

// The model works on a current cell, so column and row are set before the text and colours. Row 0
// and column 0 are the headings.
void SetCell(QVXVTKSpreadSheet& table, int column, int row, const std::string& text)
{
    QVXVTKSpreadModel& sheet = table.Sheet();
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
    sheet.SetBackColor(WHITE);
    sheet.SetForeColor(0);
}

void StartTable(QVXVTKSpreadSheet& table, int rows)
{
    QVXVTKSpreadModel& sheet = table.Sheet();
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(rows);
    // Counting from 0 clears the headings as well, so no row label from an earlier mode survives.
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= 2; ++column)
            SetCell(table, column, row, "");
    SetCell(table, 1, 0, ProvisorString(TEXT_INSP));
    SetCell(table, 2, 0, ProvisorString(TEXT_EXP));
}

// Paints the graph into the panel's graph area.
class GraphView : public QWidget
{
public:
    // The view keeps a reference, not a copy, so a paint shows whatever the graph holds at that
    // moment.
    GraphView(QVXFlowCalGraph& graph, QWidget* parent) : QWidget(parent), m_graph(graph) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_graph.Draw(painter, QRectF(rect()));
    }

private:
    QVXFlowCalGraph& m_graph;
};
} // namespace

QVXFlowCalPnl::QVXFlowCalPnl(QWidget* parent)
    : QWidget(parent), m_alignmentTable(new QVXVTKSpreadSheet(this)),
      m_strokeTable(new QVXVTKSpreadSheet(this)), m_graphView(new GraphView(m_graph, this))
{
    // These row counts last until a setup method sizes the tables for its mode.
    StartTable(*m_strokeTable, 3);
    StartTable(*m_alignmentTable, 2);
    ShowTables(m_tablesShown);
}

void QVXFlowCalPnl::ShowTables(bool show)
{
    m_tablesShown = show;
    m_alignmentTable->setVisible(show);
    m_strokeTable->setVisible(show);
    LayOut();
}

void QVXFlowCalPnl::SetupAlignment(bool mechLung, const std::vector<double>& targets,
                                   const std::vector<bool>& drawFlags, const std::vector<bool>& showFlags,
                                   double rangeA, uint32_t colourA, double rangeB, uint32_t colourB,
                                   double axisFlow, double syringeVol)
{
    m_mode = AlignmentMode;
    StartTable(*m_strokeTable, 2 * int(targets.size()));
    // Each target takes two rows, odd for the low range and even for the high range, matching the
    // rows ShowAlignmentStroke writes.
    for (int row = 1; row <= 2 * int(targets.size()); ++row)
        SetCell(*m_strokeTable, 0, row, ProvisorString(row % 2 == 1 ? TEXT_LOW_FLOW_V : TEXT_HIGH_FLOW_V));
    StartTable(*m_alignmentTable, int(std::size(ALIGNMENT_ROWS)));
    for (int row = 0; row < int(std::size(ALIGNMENT_ROWS)); ++row)
        SetCell(*m_alignmentTable, 0, row + 1, ProvisorString(ALIGNMENT_ROWS[row]));
    // A mechanical lung gets the volts graph; otherwise volume is drawn, with colourA for each
    // target.
    if (mechLung)
        m_graph.SetupVoltsGraph(targets, rangeA, colourA, rangeB, colourB, syringeVol);
    else
        m_graph.SetupVolumeGraph(std::vector<uint32_t>(targets.size(), colourA), axisFlow, syringeVol,
                                 targets);
    // Both strokes of a target share its flags: target 1 covers strokes 2 and 3. drawFlags
    // controls the low-range trace and showFlags the high-range one, and a flag list that is too
    // short counts as false. A volume graph ignores these calls.
    for (size_t target = 0; target < targets.size(); ++target)
        for (int direction = 0; direction < 2; ++direction)
            m_graph.ShowTraces(int(2 * target) + direction, target < drawFlags.size() && drawFlags[target],
                               target < showFlags.size() && showFlags[target]);
    LayOut();
}

// One row per target here, without row labels. The first target is the flow that scales the time
// axis, so the axis fits the time that target needs for the syringe volume.
void QVXFlowCalPnl::SetupShapeTable(const std::vector<double>& targets, const std::vector<uint32_t>& colours,
                                    double firstTarget, double syringeVol)
{
    m_mode = ShapeTableMode;
    StartTable(*m_strokeTable, int(targets.size()));
    m_graph.SetupVolumeGraph(colours, firstTarget, syringeVol, targets);
    LayOut();
}

void QVXFlowCalPnl::ShowAlignment(int direction, double loGain, double hiOffset, double hiGain,
                                  double phaseDiff)
{
    // The alignment table gets its four value rows in SetupAlignment, so values are ignored in
    // other modes.
    if (m_mode != AlignmentMode)
        return;
    const double values[] = {loGain, hiOffset, hiGain, phaseDiff};
    for (int row = 0; row < 4; ++row)
        SetCell(*m_alignmentTable, direction + 1, row + 1, QVXFormat("%.*f", DECIMALS, values[row]));
}

void QVXFlowCalPnl::ShowAlignmentStroke(int index, double loVolts, double hiVolts)
{
    if (m_mode != AlignmentMode)
        return;
    // Integer division finds the target: index 3 gives row 2, so the volts go to rows 3 and 4 of
    // column 2.
    const int row = (index / 2) * 2;
    const int column = index % 2 == 0 ? 1 : 2;
    SetCell(*m_strokeTable, column, row + 1, QVXFormat("%.*f", DECIMALS, loVolts));
    SetCell(*m_strokeTable, column, row + 2, QVXFormat("%.*f", DECIMALS, hiVolts));
    // Draws the same volts as marker lines; in a volume graph this has no effect.
    m_graph.ShowMarkers(index, loVolts, hiVolts);
    m_graphView->update();
}

void QVXFlowCalPnl::BeginStroke(int index, bool showGuide)
{
    m_graph.BeginStroke(index, showGuide);
    m_graphView->update();
}

void QVXFlowCalPnl::AddStrokePoint(int index, const FLOW_CAL_PNT& point)
{
    m_graph.AddStrokePoint(index, point);
    // update() queues a paint and Qt merges pending requests, so points arriving quickly do not
    // each cause a full redraw.
    m_graphView->update();
}

void QVXFlowCalPnl::ClearLastEffort(int index)
{
    m_graph.ClearLastEffort(index);
    m_graphView->update();
}

void QVXFlowCalPnl::EndEffort(int index)
{
    m_graph.EndEffort(index);
    m_graphView->update();
}

// Stacks the alignment table, the stroke table and the graph from top to bottom. Hidden tables
// take no room, which leaves the graph the full height.
void QVXFlowCalPnl::LayOut()
{
    int top = EDGE;
    if (m_tablesShown)
    {
        // Fitted before ContentSize is read, because the width of the heading column is part of
        // that size.
        m_alignmentTable->FitColumnToText(0, LABEL_PADDING);
        m_strokeTable->FitColumnToText(0, LABEL_PADDING);
        const QSize alignment = m_alignmentTable->ContentSize();
        m_alignmentTable->setGeometry(EDGE, top, alignment.width(), alignment.height());
        top += alignment.height() + EDGE;
        const QSize strokes = m_strokeTable->ContentSize();
        m_strokeTable->setGeometry(EDGE, top, strokes.width(), strokes.height());
        top += strokes.height() + EDGE;
    }
    // In a panel shorter than its tables the remaining height would be negative, so it is held at
    // 0.
    m_graphView->setGeometry(EDGE, top, width() - 2 * EDGE, std::max(0, height() - top - EDGE));
    update();
}

void QVXFlowCalPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}
