#pragma once

#include "QVXGraphRenderer.h"
#include "QVXSBN2Model.h"

#include <QString>

// Paints the single-breath nitrogen graph of a model onto any painter: per
// effort the nitrogen against the volume breathed out (or against the lung
// volume left, inverted) with its phase markers, the dead-space marker and
// the phase-3 line; the first effort alone; the live breath; or the empty
// chart. Every sub-graph shares one scale.
class QVXSBN2Renderer : public QVXMontageRenderer
{
public:
    static constexpr short SingleEffortDrawMode = QVXSBN2Model::SingleEffortDrawMode;
    // The empty chart's axes.
    static constexpr double EmptyN2Max = 30.0;
    static constexpr double EmptyVolumeMax = 4.0;

    explicit QVXSBN2Renderer(QVXSBN2Model& model);

    static QString N2AxisTitle() { return QStringLiteral("N2 %"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }

    // The axes the next paint gets.
    double N2AxisMax() const;
    double VolumeAxisMax() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    uint32_t SubgraphTitleColor(int i) const override;
    float TargetAspectRatio() const override;

private:
    QVXSBN2Model& m_sbn2;
};
