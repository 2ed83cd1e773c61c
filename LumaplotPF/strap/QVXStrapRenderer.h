#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXStrapModel;

// Paints the strap graph of a model onto any painter: one cell per effort
// with its volume trace (left axis) up to the shutter closure, its mouth
// pressure (right axis) from there on and the marks of the test; the live
// trace of a running test; or the empty chart when no effort is held.
class QVXStrapRenderer : public QVXVolumeTimeRenderer
{
public:
    explicit QVXStrapRenderer(QVXStrapModel& model);

    // The pressure axis the next paint gets runs from minus to plus this.
    double PressureAxisMax() const;

    static QString PressureAxisTitle() { return QStringLiteral("Mouth Pressure (cmH2O)"); }
    // The volume axis starts this far below zero.
    static constexpr double VolumeAxisMinL = -0.1;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    QVXStrapModel& m_strap;
};
