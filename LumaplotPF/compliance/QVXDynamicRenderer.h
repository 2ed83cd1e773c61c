#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXDynamicModel;

// Paints the dynamic compliance graph of a model onto any painter: per
// effort volume (or flow) and oesophageal pressure against time, or the
// pressure-volume loop; as a montage or the running test.
class QVXDynamicRenderer : public QVXVolumeTimeRenderer
{
public:
    static QString PressureAxisTitle() { return QStringLiteral("Pressure (cmH2O)"); }
    static QString FlowAxisTitle() { return QStringLiteral("Flow (L / Sec)"); }

    explicit QVXDynamicRenderer(QVXDynamicModel& model);

    double PressureAxisMax() const;
    double FlowAxisMax() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    uint32_t SubgraphTitleColor(int i) const override;
    bool MaintainDataAspectRatio() const override { return false; }
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    // The automatic maximum of a quantity (0 time .. 3 flow) or its default without efforts.
    double DataMax(int quantity, double empty) const;

    QVXDynamicModel& m_dynamic;
};
