#pragma once

#include "QVXChart.h"
#include "QVXChartLayout.h"
#include "QVXFooterText.h"
#include "QVXGeometryManager.h"
#include "QVXGraphTitle.h"
#include "QVXPalette.h"

#include <QRect>

#include <vector>

// Draw modes every control knows; a control may define more.
enum QVXDrawMode : short
{
    QVX_DRAW_NORMAL = 0,
    QVX_DRAW_REALTIME = 2,
};

// Which of the visit's efforts a control asks the calculation server for.
struct QVXEffortFilters
{
    bool PredFilter = false;
    bool PreFilter = false;
    bool ChlgFilter = false;
    bool PostFilter = false;
    bool StageFilter = false;
    bool AllSelectedFilter = false;
    bool ExFVLFilter = false;
    bool AllSelectedPreFilter = false;
    bool AllSelectedPostFilter = false;

    bool operator==(const QVXEffortFilters&) const = default;
};

// What every graph control holds and draws with: the chart and its
// decoration, the montage geometry, the shared display properties and the
// layout of the last draw. A control's model derives from it and adds its
// data and its own properties; the renderer reads it, the widget edits it.
class QVXGraphModel
{
public:
    QVXGraphModel();
    virtual ~QVXGraphModel();
    QVXGraphModel(const QVXGraphModel&) = delete;
    QVXGraphModel& operator=(const QVXGraphModel&) = delete;

    QVXChart chart;
    QVXGeometryManager geometry;
    QVXPalette palette;
    QVXGraphTitle title;
    QVXFooterText footer;

    // Shared properties (each control's table says which it keeps).
    short drawMode = QVX_DRAW_NORMAL;
    bool showTitle = false;
    bool showSubtitle = false;
    bool enabled = true;
    short sampleSubgraphCount = 1;
    QVXEffortFilters filters;

    // Built-in sample data is shown until the host's first Draw.
    bool sampleMode = true;
    // The host began a live trace (RTClear): the live graph's sets hold its
    // points from then on, not the sample's, even before its first Draw.
    bool liveTraceBegun = false;

    // The sub-graph cells of the last draw, in the coordinates of the
    // painter it was drawn with, and the chart layout drawn into each.
    std::vector<QRect> subgraphRects;
    std::vector<QVXChartLayout> subgraphLayouts;
    // Number of sub-graphs of the last draw (the cells may be more).
    int subgraphCount = 0;
    // Where DrawChart last put the chart; the live picture's new points
    // follow it.
    QVXChartLayout chartLayout;

    static QString SampleDataText() { return QStringLiteral("Sample Data Only!!"); }

    // Draws the chart into the rectangle and keeps its layout.
    QVXChartLayout DrawChart(QPainter& painter, const QRectF& target);

    // Index of the sub-graph whose cell holds the point, -1 when none.
    int HitSubgraph(const QPoint& point) const;

private:
    // Before the chart is drawn: its first footer line says "Sample Data
    // Only!!" whenever it shows the built-in sample's points.
    void LabelSample();
};
