#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXMVVModel;

// Paints the MVV graph of a model onto any painter: one cell per effort
// with its volume trace and, on a second axis, its total expired volume;
// all efforts in one graph when an all-selected filter asks for it; the
// live trace; or the empty chart when no effort is held.
class QVXMVVRenderer : public QVXMontageRenderer
{
public:
    explicit QVXMVVRenderer(QVXMVVModel& model);

    // The axes the next paint gets.
    double TimeAxisMax() const;
    double VolumeAxisMax() const;
    double TotalVolumeAxisMax() const;

    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }
    static QString TotalVolumeAxisTitle() { return QStringLiteral("Total Volume (L)"); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override;

private:
    QVXMVVModel& m_mvv;
};
