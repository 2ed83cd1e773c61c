#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXP100Model;

// Paints the occlusion-pressure graph of a model onto any painter: the
// montage (one cell per effort with its volume on the left axis up to the
// occlusion and its mouth pressure on the right after it), the overlay of
// occlusion pressure against CO2 with the fitted line and its slope, the
// live trace of a running effort, or the empty chart of either.
class QVXP100Renderer : public QVXVolumeTimeRenderer
{
public:
    explicit QVXP100Renderer(QVXP100Model& model);

    // The pressure axis the next paint gets runs from this up to 0 (cmH2O);
    // the CO2 axis of the overlay from 0 to CO2AxisMax (%).
    double PressureAxisMin() const;
    double CO2AxisMax() const;

    static QString PressureAxisTitle() { return QStringLiteral("Pressure (cmH2O)"); }
    static QString CO2AxisTitle() { return QStringLiteral("CO2 %"); }
    static constexpr double EmptyTimeAxisS = 60.0;
    static constexpr double EmptyVolumeAxisL = 10.0;
    int SlopeTextArea() const { return m_slopeArea; }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    bool IsOverlay() const;
    void ConfigureMontage();
    void ConfigureOverlay();

    QVXP100Model& m_p100;
    int m_volumeTitleArea = -1;
    int m_pressureTitleArea = -1;
    int m_slopeArea = -1;
};
