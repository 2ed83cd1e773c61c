#pragma once

#include "QVXAxisTopTitles.h"
#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXMIPMEPModel;

// Paints the respiratory-pressure graph of a model onto any painter: the
// time graph (one cell per effort with its volume on the left axis and its
// mouth pressure on the right), the pressure-%TLC overlay (every effort's
// pressure at its lung volume with the normal bands, the mean normal curves
// and the predicted values), the live trace of a running effort, or the
// empty chart of either graph type.
class QVXMIPMEPRenderer : public QVXVolumeTimeRenderer
{
public:
    explicit QVXMIPMEPRenderer(QVXMIPMEPModel& model);

    // The axes the next paint gets (cmH2O, % TLC); the pressure axis runs
    // from minus to plus its maximum.
    double PressureAxisMax() const;
    double PercentTLCAxisMax() const;

    static QString PressureAxisTitle() { return QStringLiteral("Pressure (cmH2O)"); }
    static QString PercentTLCAxisTitle() { return QStringLiteral("% TLC"); }
    // The automatic axes of a graph without efforts.
    static constexpr double EmptyTimeAxisS = 10.0;
    static constexpr double EmptyVolumeAxisL = 6.0;
    static constexpr double EmptyPressureAxisCmH2O = 250.0;
    static constexpr double EmptyPercentTLCAxis = 100.0;
    // An automatic overlay axis widened for the normal band ends on a whole
    // step of the pressure spin.
    static constexpr double NormalsAxisStepCmH2O = 25.0;
    // Text areas of the coloured axis titles at the top of the time graph's axes.
    int VolumeTitleArea() const { return m_axisTitles.LeftArea(); }
    int PressureTitleArea() const { return m_axisTitles.RightArea(); }

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    uint32_t SubgraphTitleColor(int i) const override;
    double DataMaximumTime() const override;
    double DataMaximumVolume() const override;

private:
    bool IsOverlay() const;
    // The pressure maximum the efforts and predicted values ask for.
    double AutomaticPressureAxisMax() const;
    void ConfigureTimeGraph();
    void ConfigureOverlayGraph();

    QVXMIPMEPModel& m_mipmep;
    QVXAxisTopTitles m_axisTitles;
};
