#pragma once

#include "QVXGraphRenderer.h"

class QVXBRPTrendModel;

// Paints the dose-response trend of a model onto any painter: a montage of
// one sub-graph per variable (or the sample's), sharing one X range, each
// with its provocative-dose lines, stage markers and footer; the note "No
// variables were selected." when there is nothing to draw.
class QVXBRPTrendRenderer : public QVXMontageRenderer
{
public:
    explicit QVXBRPTrendRenderer(QVXBRPTrendModel& model);

    // The footer line of sub-graph i after its provocative dose was found.
    QString FooterText(int subgraph) const;

protected:
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void ShowSubgraph(int subgraph) override;
    uint32_t SubgraphTitleColor(int) const override { return 0; }
    float TargetAspectRatio() const override;

private:
    void PlaceStageMarkers(double yMax);

    QVXBRPTrendModel& m_brp;
    double m_xMax = 0.0;
};
