#pragma once

#include "QVXChart.h"
#include "QVXFVCLiveState.h"
#include "QVXFVCProperties.h"
#include "QVXGraphModel.h"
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
// overlay, the single live graph, and the incentive pictures.
class QVXFVCRenderer : public QVXMontageRenderer
{
public:
    explicit QVXFVCRenderer(QVXFVCModel& model);

    using QVXMontageRenderer::Draw;
    // Draws into bounds at the painter's resolution; a monochrome target
    // gets the black-and-white styles.
    void Draw(QPainter& painter, const QRectF& bounds, bool monochrome);

    // Whether the graph type has a live chart (the incentives are pictures).
    bool HasLiveGraph() const;

    QVXChart& Chart() { return m_chart; }
    // Cells of the last montage in the painter's coordinates; the count is
    // 0 until a montage has been drawn.
    std::vector<QRectF> SubgraphRects() const;
    int LaidOutCount() const;

    // Footer lines of the last paint, one per sub-graph.
    const std::array<QString, 16>& FooterLines() const { return m_footer; }

    static QString TitleText() { return QStringLiteral("FVC"); }
    static QString LiveTitleText() { return QStringLiteral("Testing"); }
    static QString MissingLungVolumesText() { return QStringLiteral("Missing lung volumes."); }
    static QString MissingICText() { return QStringLiteral("Missing IC."); }
    // An effort whose traces hold nothing to draw.
    static QString NoTraceDataText() { return QStringLiteral("No trace data."); }
    static QString SampleDataText() { return QVXGraphModel::SampleDataText(); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override;
    double DataAspectRatio() const override;
    // The chart takes the proportions of the cell it is drawn into.
    void SizeChartToCell(const QRect&) override {}

private:
    bool IsLive() const;
    bool AxisTitlesShown() const;
    int Kind() const;
    void SetUpChart(bool monochrome);
    void PrepareLiveChart();
    int CurrentDataId() const;
    int AxesForKind(int kind);
    void FlowVolumeAxes();
    void VolumeTimeAxes();
    void PercentTLCAxes();
    void CutTidalAndMarks(int dataId, int markKind);
    void PlaceFEV1Ticks(int dataId, int firstSet);
    void ApplyStyles(bool monochrome);
    void ShowSets(int dataId, const std::vector<int>& sets);
    void SetCellTexts(int subgraph, int colourSet);
    void DrawSingleGraph(QPainter& painter, const QRectF& bounds, int kind);
    void DrawOverlay(QPainter& painter, const QRectF& bounds, int kind);
    double DataAspectFor(int kind) const;
    bool MaintainAspect(int kind) const;

    QVXFVCModel& m_model;
    const QVXFVCProperties& m_properties;
    QVXFVCLiveState& m_live;
    QVXChart& m_chart;
    bool m_monochrome = false;
    // Of the graph being drawn: its chart data and whether the predicted
    // effort shares the measured efforts' cells.
    int m_dataId = 0;
    bool m_predictedShared = false;
    std::array<QString, 16> m_footer;
};
