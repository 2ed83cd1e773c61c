#pragma once

#include "QVXChart.h"
#include "QVXFVCProperties.h"
#include "QVXGraphRenderer.h"

#include <QRectF>
#include <QString>

#include <array>
#include <string>
#include <vector>

class QPainter;
class QVXFVCModel;

// Real-time state of one FVC graph (never shared between graphs).
struct QVXFVCLiveState
{
    double volumeAxisMax = 6.0;      // L
    double savedVolumeAxisMax = 6.0; // L, as RTClear computed it
    double timeAxisMax = 30.0;       // s
    int32_t volumeOffsetML = 0;
    double volumeAxisCopy = 6.0;
    double previousFVC = 0.0;
    double previousPeakFlow = 0.0;
    double predictedFVC = 0.0;
    bool expiring = false;
    bool previousExpiring = false;
    int incentiveStep = 0;
    int incentiveSteps = 20;
    double stepVolume = 0.0;
    double referenceVolume = -100000.0;
    bool cakeFlicker = false;
    int cakeCounter = 0;
};

// Paints the FVC graph of a model onto any painter: flow-volume,
// volume-time and %TLC graphs as a montage (one cell per effort) or an
// overlay, the single live graph, and the incentive pictures. It keeps the
// cells of the last montage so that clicks can be mapped to efforts.
class QVXFVCRenderer : public QVXGraphRenderer
{
public:
    QVXFVCRenderer(QVXFVCModel& model, const QVXFVCProperties& properties, QVXFVCLiveState& live);

    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override
    {
        Draw(painter, bounds, target.monochrome);
    }

    // Draws into bounds; a monochrome target gets the black-and-white styles.
    void Draw(QPainter& painter, const QRectF& bounds, bool monochrome);

    // The chart set up for the live graph (axes from the live state, only
    // the live sets shown); the caller draws it and appends points.
    void PrepareLiveChart();

    QVXChart& Chart() { return m_chart; }
    // Cells of the last montage in the painter's coordinates; the count is
    // 0 until a montage has been drawn.
    const std::vector<QRectF>& SubgraphRects() const { return m_cells; }
    int LaidOutCount() const { return int(m_cells.size()); }
    // Index of the cell that contains the point, -1 for none.
    int SubgraphAt(const QPointF& point) const;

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
    bool IsLive() const { return m_properties.DrawMode != 0; }
    int CurrentDataId() const;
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
    std::vector<QRectF> LayoutCells(int count, const QRectF& bounds, double targetRatio) const;
    double DataAspectFor(int kind);
    bool MaintainAspect(int kind) const;

    QVXFVCModel& m_model;
    const QVXFVCProperties& m_properties;
    QVXFVCLiveState& m_live;
    QVXChart m_chart;
    int m_axisTitleArea = 0;
    std::vector<QRectF> m_cells;
    std::array<QString, 16> m_footer;
    QString m_subtitle;
    QVXColorRef m_titleColour = 0;
};
