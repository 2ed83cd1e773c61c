#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXFOTCoherenceModel;

// Paints the coherence graph of a model onto any painter: one cell per
// effort with its coherence at each oscillation frequency as a bar and the
// 0.95 reference line; the empty chart without an effort.
class QVXFOTRenderer : public QVXMontageRenderer
{
public:
    explicit QVXFOTRenderer(QVXFOTCoherenceModel& model);

    static QString FrequencyAxisTitle() { return QStringLiteral("Frequency (Hz)"); }
    static QString CoherenceAxisTitle() { return QStringLiteral("Coherance"); }
    static constexpr double FrequencyAxisMinHz = 2.0;
    static constexpr double FrequencyAxisMaxHz = 50.0;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    uint32_t SubgraphTitleColor(int i) const override;
    float TargetAspectRatio() const override;

private:
    QVXFOTCoherenceModel& m_fot;
};
