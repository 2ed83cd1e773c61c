#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXNICOModel;

// Paints the rebreathing graph of a model onto any painter: per effort the
// CO2 trace with its equilibrium line, its selected breaths and the curve
// fitted through them; the first effort alone in the control's window; the
// live trace; or the empty chart.
class QVXNICORenderer : public QVXMontageRenderer
{
public:
    static constexpr short SingleEffortDrawMode = 1;
    static constexpr double EmptyTimeS = 30.0;
    static constexpr double EmptyCO2 = 10.0;

    explicit QVXNICORenderer(QVXNICOModel& model);

    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString CO2AxisTitle() { return QStringLiteral("CO2 %"); }

    // The time axis the next paint gets.
    double TimeAxisMax() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;

private:
    QVXNICOModel& m_nico;
};
