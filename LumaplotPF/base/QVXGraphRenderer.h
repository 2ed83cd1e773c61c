#pragma once

#include "QVXChartLayout.h"

#include <QRect>
#include <QRectF>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;
class QVXGraphModel;

// What a renderer must know about the surface it paints on: the same graph
// is drawn on the screen, a printer page, a PDF, an SVG or a test's recorder.
struct QVXRenderTarget
{
    // Dots per inch of the surface (horizontal); cell sizes follow it.
    double dotsPerInch = 96.0;
    // A grey-scale printer or a report's black-and-white option; a device
    // that merely reports two colours is not monochrome by itself.
    bool monochrome = false;
    // Vertical dots per inch where they differ from the horizontal; 0: the same.
    double verticalDotsPerInch = 0.0;

    double VerticalDotsPerInch() const { return verticalDotsPerInch > 0 ? verticalDotsPerInch : dotsPerInch; }
};

// Paints a control's graph onto any painter; the widget only forwards to it.
class QVXGraphRenderer
{
public:
    virtual ~QVXGraphRenderer() = default;
    virtual void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) = 0;
};

// The drawing every control shares: chart settings from the properties,
// the live graph in a draw mode of its own, otherwise a montage of
// sub-graphs laid out to the target ratio, each with its footer line, its
// title in the colour of its data and its own data sets shown. A control's
// renderer fills in the steps.
class QVXMontageRenderer : public QVXGraphRenderer
{
public:
    explicit QVXMontageRenderer(QVXGraphModel& model);
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) final;

protected:
    // Chart settings from the control's properties (axes, grids, labels).
    virtual void ApplyProperties(const QVXRenderTarget& target);
    // The graph of a draw mode other than normal (e.g. the live trace).
    virtual void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);
    // A graph drawn whole instead of as a montage (an incentive picture);
    // true when it drew.
    virtual bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);
    // Sub-graphs to draw outside sample mode; 0 draws the empty state.
    virtual int SubgraphCount() const = 0;
    virtual void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);
    // Shows the data sets of sub-graph i (all of them for a one-graph display).
    virtual void ShowSubgraph(int i) = 0;
    // Colour of sub-graph i's title: by default that of data style i.
    virtual uint32_t SubgraphTitleColor(int i) const;
    virtual float TargetAspectRatio() const { return 1.0f; }
    // One empty cell with the given axis ends, titled in black without a
    // sub-title; the sub-graph count stays 0.
    void DrawEmptyChart(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target,
                        const std::vector<std::pair<int, QVariant>>& axes);
    // Sizes the chart for a montage cell; by default the geometry manager's
    // graph window of the cell's proportions.
    virtual void SizeChartToCell(const QRect& cell);
    // The first sub-graph alone over the whole bounds (a view of one effort),
    // with its footer, title and data aspect as a montage cell has them.
    QVXChartLayout DrawFirstSubgraphAlone(QPainter& painter, const QRectF& bounds,
                                          const QVXRenderTarget& target);
    // The data sets of that view; by default those of sub-graph 0.
    virtual void ShowSingleSubgraph() { ShowSubgraph(0); }
    // Keep equal physical lengths for `DataAspectRatio` units across per unit up.
    virtual bool MaintainDataAspectRatio() const { return false; }
    virtual double DataAspectRatio() const { return 1.0; }

    QVXGraphModel& m_model;

private:
    void ForgetCells();
};
