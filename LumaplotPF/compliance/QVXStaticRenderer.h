#pragma once

#include "QVXChartLayout.h"
#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXStaticModel;

// Paints the static compliance graph of a model onto any painter in one of
// its four graph types: per effort its volume and oesophageal pressure, or
// flow and pressure, against time with the IC lines; or its
// pressure-volume curve (in litres or % of TLC) with the recoil pressures,
// the FRC level and the compliance level. A montage, the first effort alone
// (where the user reads and selects points), or the running test.
class QVXStaticRenderer : public QVXVolumeTimeRenderer
{
public:
    static constexpr short InWindowDrawMode = 1;
    // Text of the compliance-level mark.
    static QString ComplianceMarkText() { return QStringLiteral("_ _ _ _ _ _ _ _ _ _"); }
    static QString PressureAxisTitle() { return QStringLiteral("Pressure (cmH2O)"); }
    static QString FlowAxisTitle() { return QStringLiteral("Flow (L / Sec)"); }

    explicit QVXStaticRenderer(QVXStaticModel& model);

    double PressureAxisMax() const;
    double FlowAxisMax() const;
    double PercentTLCAxisMax() const;
    // Lowest end of the volume axis of the time graph.
    double VolumeAxisMin() const;
    // The largest value of an axis over the held traces (0 pressure, 1
    // volume, 2 flow, 3 time), rounded up; the defaults without efforts.
    double GetDataMax(int axis) const;

    // The layout of the first effort drawn alone, for picking points.
    const QVXChartLayout& WindowLayout() const { return m_windowLayout; }
    int PointLabel() const { return m_pointLabel; }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    void ShowSingleSubgraph() override;
    uint32_t SubgraphTitleColor(int i) const override;
    bool MaintainDataAspectRatio() const override { return false; }
    double DataMaximumTime() const override { return GetDataMax(3); }
    double DataMaximumVolume() const override { return GetDataMax(1); }

private:
    // Shows slot i's sets of the graph type and puts its FRC and compliance marks.
    void ShowSlot(int i);
    void PlaceMarks(double frcLevel, double complianceLevel);

    QVXStaticModel& m_static;
    int m_complianceMark = -1;
    int m_pointLabel = -1;
    QVXChartLayout m_windowLayout;
};
