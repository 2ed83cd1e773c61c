#pragma once

#include "QVXChart.h"
#include "QVXFVCLiveState.h"
#include "QVXFVCProperties.h"
#include "QVXGraphRenderer.h"

#include <QRectF>
#include <QString>

#include <array>
#include <string>
#include <vector>

class QPainter;
class QVXFVCModel;

// Paints the FVC graph of a model onto any painter: flow-volume,
// volume-time and %TLC graphs as a montage (one cell per effort) or an
// overlay, the single live graph, and the incentive pictures. It keeps the
// cells of the last montage so that clicks can be mapped to efforts.
class QVXFVCRenderer : public QVXGraphRenderer
{
public:
    explicit QVXFVCRenderer(QVXFVCModel& model);

    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

    // Draws into bounds at the painter's resolution; a monochrome target
    // gets the black-and-white styles.
    void Draw(QPainter& painter, const QRectF& bounds, bool monochrome);

    // The chart set up for the live graph (axes from the live state, only
    // the live sets shown); the caller draws it and appends points.
    void PrepareLive();
    // Whether the graph type has a live chart (the incentives are pictures).
    bool HasLiveGraph() const;

    QVXChart& Chart() { return m_chart; }
    // Cells of the last montage in the painter's coordinates; the count is
    // 0 until a montage has been drawn.
    const std::vector<QRectF>& SubgraphRects() const { return m_cells; }
    int LaidOutCount() const { return int(m_cells.size()); }

    // Footer lines of the last paint, one per sub-graph.
    const std::array<QString, 16>& FooterLines() const { return m_footer; }

    static QString TitleText() { return QStringLiteral("FVC"); }
    static QString LiveTitleText() { return QStringLiteral("Testing"); }
    static QString MissingLungVolumesText() { return QStringLiteral("Missing lung volumes."); }
    static QString MissingICText() { return QStringLiteral("Missing IC."); }
    // An effort whose traces hold nothing to draw.
    static QString NoTraceDataText() { return QStringLiteral("No trace data."); }
    static QString SampleDataText() { return QStringLiteral("Sample Data Only!!"); }

private:
    bool IsLive() const;
    void SetUpChart(bool monochrome);
    void PrepareLiveChart();
    void PaintGraph(QPainter& painter, const QRectF& bounds, bool monochrome);
    int CurrentDataId() const;
    int AxesForKind(int kind);
    void FlowVolumeAxes();
    void VolumeTimeAxes();
    void PercentTLCAxes();
    void CutTidalAndMarks(int dataId, int markKind);
    void ApplyStyles(bool monochrome);
    void ShowSets(int dataId, const std::vector<int>& sets);
    void DrawCell(QPainter& painter, const QRectF& cell, int subgraph, int colourSet, double dataAspect,
                  bool monochrome);
    void DrawSingleGraph(QPainter& painter, const QRectF& bounds, int kind, bool monochrome);
    void DrawMontage(QPainter& painter, const QRectF& bounds, int kind, bool monochrome);
    void DrawOverlay(QPainter& painter, const QRectF& bounds, int kind, bool monochrome);
    std::vector<QRectF> LayoutCells(QPainter& painter, int count, const QRectF& bounds, double targetRatio);
    double DataAspectFor(int kind);
    bool MaintainAspect(int kind) const;

    QVXFVCModel& m_model;
    const QVXFVCProperties& m_properties;
    QVXFVCLiveState& m_live;
    QVXChart& m_chart;
    QVXRenderTarget m_target;
    std::vector<QRectF> m_cells;
    std::array<QString, 16> m_footer;
    QString m_subtitle;
    QVXColorRef m_titleColour = 0;
};
