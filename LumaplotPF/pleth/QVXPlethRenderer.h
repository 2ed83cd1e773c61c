#pragma once

#include "QVXGraphRenderer.h"

#include <QString>
#include <QStringList>

class QVXPlethModel;

// Paints the body-box graph of a model onto any painter: one cell per
// effort with its closed-shutter loop (mouth pressure, left axis) and its
// open-shutter loop (flow, right axis) on one box-pressure axis, each with
// its fitted lines; the first effort alone while the host adjusts its
// lines; the running test; or the empty chart when no effort is held.
class QVXPlethRenderer : public QVXMontageRenderer
{
public:
    // Draw mode of the line adjustment on the first effort.
    static constexpr short LineAdjustmentDrawMode = 1;
    // Box-pressure units across per mouth-pressure unit up while adjusting.
    static constexpr double LineAdjustmentAspect = 3.75;

    explicit QVXPlethRenderer(QVXPlethModel& model);

    static QString BoxPressureTitle() { return QStringLiteral("Box Pressure (cmH2O)"); }
    static QString MouthPressureTitle() { return QStringLiteral("Mouth Pressure (cmH2O)"); }
    static QString FlowTitle() { return QStringLiteral("Flow (ml/sec)"); }
    // The labels of the box-pressure axis at -Bc, 0 and +Bc: the closed
    // data's ends, the open data's or both, after the axes shown.
    QStringList BoxPressureLabels() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    uint32_t SubgraphTitleColor(int i) const override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override;
    double DataAspectRatio() const override;

private:
    QVXPlethModel& m_pleth;
    int m_inspirationMark = -1;
    int m_expirationMark = -1;
};
