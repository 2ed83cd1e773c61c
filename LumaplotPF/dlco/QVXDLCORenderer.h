#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXDLCOModel;

// Paints the DLCO graph of a model onto any painter: per effort a
// volume-time cell with its mark-up or a voltage-time cell with the
// analyser trace, its tangent and the pre-analysis trace behind it; all
// traces in one cell when an all-selected filter asks for it; the first
// effort alone; the live trace; or the empty chart.
class QVXDLCORenderer : public QVXMontageRenderer
{
public:
    static constexpr short SingleEffortDrawMode = 1;

    explicit QVXDLCORenderer(QVXDLCOModel& model);

    // The axes the next paint gets.
    double TimeAxisMax() const;
    double VolumeAxisMax() const;

    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }
    static QString VoltageAxisTitle() { return QStringLiteral("Volts"); }

    void SetupVolumeTimeGraph();
    void SetupVoltageTimeGraph();

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    // The single-effort view shows the first effort's sets even when superimposed.
    void ShowSingleSubgraph() override { ShowSlot(0); }
    uint32_t SubgraphTitleColor(int i) const override;
    float TargetAspectRatio() const override;

private:
    void ShowSlot(int i);
    bool IsVolumeTime() const;

    QVXDLCOModel& m_dlco;
};
