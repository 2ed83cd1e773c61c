#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXSVCModel;

// Paints the SVC graph of a model onto any painter: one volume-time cell per
// effort with its end-tidal, baseline-IC, switch-in and flow guide lines,
// the first effort alone (single-effort view), the live trace, or the empty
// chart when no effort is held.
class QVXSVCRenderer : public QVXMontageRenderer
{
public:
    // Draw mode of the single-effort view.
    static constexpr short SingleEffortDrawMode = 1;

    explicit QVXSVCRenderer(QVXSVCModel& model);

    // The axes the next paint gets (time, volume maximum and minimum).
    double TimeAxisMax() const;
    double VolumeAxisMax() const;
    double VolumeAxisMin() const;

    static QString TitleText() { return QStringLiteral("SVC"); }
    static QString LiveTitleText() { return QStringLiteral("Testing"); }
    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override;

private:
    void ShowEffortSets(int i);

    QVXSVCModel& m_svc;
};
