#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXSVCModel;

// Paints the SVC graph of a model onto any painter: one volume-time cell per
// effort with its end-tidal, baseline-IC, switch-in and flow guide lines,
// the first effort alone (single-effort view), the live trace, or the empty
// chart when no effort is held.
class QVXSVCRenderer : public QVXVolumeTimeRenderer
{
public:
    // Draw mode of the single-effort view.
    static constexpr short SingleEffortDrawMode = 1;

    explicit QVXSVCRenderer(QVXSVCModel& model);

    // The lower end of the volume axis the next paint gets.
    double VolumeAxisMin() const;

    static QString TitleText() { return QStringLiteral("SVC"); }
    static QString LiveTitleText() { return QStringLiteral("Testing"); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    QVXSVCModel& m_svc;
};
