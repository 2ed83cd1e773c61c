#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXMVVModel;

// Paints the MVV graph of a model onto any painter: one cell per effort
// with its volume trace and, on a second axis, its total expired volume;
// all efforts in one graph when an all-selected filter asks for it; the
// live trace; or the empty chart when no effort is held.
class QVXMVVRenderer : public QVXVolumeTimeRenderer
{
public:
    explicit QVXMVVRenderer(QVXMVVModel& model);

    // The total-volume axis the next paint gets.
    double TotalVolumeAxisMax() const;

    static QString TotalVolumeAxisTitle() { return QStringLiteral("Total Volume (L)"); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    QVXMVVModel& m_mvv;
};
