#pragma once

#include "QVXGraphRenderer.h"

#include <QString>

class QVXFRCModel;

// Paints the washout graph of a model onto any painter: per effort the
// %N2 of each breath against time as bars, or against the expired volume
// on a logarithmic %N2 axis with the predicted FRC marked; the live
// washout; or the empty chart.
class QVXFRCRenderer : public QVXMontageRenderer
{
public:
    // The plot keeps 0.008 x the X maximum across per % of N2 up.
    static constexpr double DataAspectPerXUnit = 0.008;
    static constexpr double N2AxisMax = 100.0;
    static constexpr double LogN2AxisMin = 1.0;
    static constexpr double EmptyXMax = 4.0;

    explicit QVXFRCRenderer(QVXFRCModel& model);

    static QString TimeAxisTitle() { return QStringLiteral("Time (min)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }
    static QString N2AxisTitle() { return QStringLiteral("N2 %"); }

    // The X axis the next paint gets.
    double XAxisMax() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override { return true; }
    double DataAspectRatio() const override { return m_dataAspect; }

private:
    bool IsVolumeGraph() const;

    QVXFRCModel& m_frc;
    double m_dataAspect = 0.0;
};
