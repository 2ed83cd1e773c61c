#pragma once

#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXDeltaCO2Model;

// Paints the delta-CO2 graph of a model onto any painter: per effort the
// volume and CO2 traces against time with the breath dots, or the
// expirogram (CO2 against exhaled volume) with its phase markers and
// slope lines; the first effort alone; the live traces; or the empty chart.
class QVXDeltaCO2Renderer : public QVXVolumeTimeRenderer
{
public:
    static constexpr short SingleEffortDrawMode = 1;

    explicit QVXDeltaCO2Renderer(QVXDeltaCO2Model& model);

    static QString CO2AxisTitle() { return QStringLiteral("CO2 (%)"); }
    static QString ExhaledVolumeAxisTitle() { return QStringLiteral("Total Exhaled Volume (L)"); }

    // The CO2 axis the next paint gets.
    double CO2AxisMax() const;

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    bool MaintainDataAspectRatio() const override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    bool IsExpirogram() const;

    QVXDeltaCO2Model& m_co2;
};
